/*
 * Simulates playback by arithmetic on game time: a source stores the moment its clip stood at
 * position 0, and whether it plays, and where, is worked out from the current time when asked.
 * One-shots run beside the clip and share one end time per source. Play and PlayOneShot append to
 * a single shared record, which the frame system empties on engine reset. Pause turns absolute
 * times into held amounts, and UnPause turns them back against the time at which it is called.
 */
#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "engine/serialize.h"
#include "engine/time.h"

namespace eng {
namespace {
// Float frame times add up to a hair under or over the clip's end; the end counts as reached.
constexpr double kEndSlack = 1e-6;

// Holds the play record and clears it with the engine reset.
class AudioSystem : public FrameSystem {
 public:
  // The first call also registers the instance with the application. The AudioSource constructor
  // makes such a call, so Reset reaches the record once a source exists.
  static AudioSystem& Get() {
    static AudioSystem s;
    static bool registered = false;
    if (!registered) {
      registered = true;
      Application::Get().Register(&s);
    }
    return s;
  }
  int Order() const override { return 60; }
  void Reset() override { plays.clear(); }
  std::vector<AudioPlay> plays;
};

// The frame's game time, also inside a physics step, so every source measures on one clock.
double Now() { return Time::state().time; }
}  // namespace

const std::vector<AudioPlay>& AudioLog::Entries() { return AudioSystem::Get().plays; }
void AudioLog::Clear() { AudioSystem::Get().plays.clear(); }
int AudioLog::Count(std::string_view clipPath) {
  int n = 0;
  for (auto& p : AudioSystem::Get().plays)
    if (p.clip == clipPath) ++n;
  return n;
}
void AudioLog::Record(AudioPlay play) {
  auto& plays = AudioSystem::Get().plays;
  // Dropping half at once keeps the shifting of entries rare: at 1024 entries the oldest 512 go,
  // and the next erase comes 512 starts later.
  if (plays.size() >= kLimit) plays.erase(plays.begin(), plays.begin() + static_cast<std::ptrdiff_t>(kLimit / 2));
  plays.push_back(std::move(play));
}

AudioSource::AudioSource() { AudioSystem::Get(); }

// NaN is tested first because clamp would pass it through: comparisons with NaN are false.
void AudioSource::SetVolume(float v) { volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

float AudioSource::ClipLength() const { return clip ? std::max(clip->length, 0.0f) : 0.0f; }

// A non-looping 2 s clip started at 10 has ended by 11.9999995, since 1.9999995 plus the slack
// reaches 2. A missing clip or zero length does not count as playing, even with loop set.
bool AudioSource::MainPlaying(double now) const {
  if (state_ != State::Playing) return false;
  const float len = ClipLength();
  if (len <= 0) return false;
  return loop || now - start_ + kEndSlack < len;
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("cannot play a disabled audio source: " + (gameObject() ? gameObject()->transform()->Path() : ""));
    return;
  }
  // One-shot time held by a pause is dropped on a restart. One-shots running beside an unpaused
  // clip go on, because oneShotEnd_ is left alone.
  if (state_ == State::Paused) oneShotLeft_ = 0;
  state_ = State::Playing;
  start_ = Now();
  AudioLog::Record({clip ? clip->path : std::string(), volume_, loop, false, mute, start_,
                    gameObject()->transform()->Path()});
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  oneShotEnd_ = 0;
  oneShotLeft_ = 0;
}

void AudioSource::Pause() {
  if (state_ == State::Paused) return;
  const double now = Now();
  oneShotLeft_ = std::max(0.0, oneShotEnd_ - now);
  oneShotEnd_ = 0;
  // MainPlaying needs state_ to be still Playing, so it is asked before the state changes below.
  pausedMain_ = MainPlaying(now);
  pausedAt_ = pausedMain_ ? now - start_ : 0;
  // Keeps only the place within the current pass: a 3 s loop paused 7.5 s after its start is held
  // at 1.5.
  if (pausedMain_ && loop) pausedAt_ = std::fmod(pausedAt_, static_cast<double>(ClipLength()));
  // With no time left in the clip or a one-shot there is nothing to resume, so the source ends up
  // stopped.
  state_ = (pausedMain_ || oneShotLeft_ > 0) ? State::Paused : State::Stopped;
}

void AudioSource::UnPause() {
  if (state_ != State::Paused) return;
  const double now = Now();
  oneShotEnd_ = oneShotLeft_ > 0 ? now + oneShotLeft_ : 0;
  oneShotLeft_ = 0;
  // Shifts the start so that now - start_ equals the held position: held at 1.5 and resumed at 20,
  // start_ becomes 18.5.
  start_ = now - pausedAt_;
  // If just a one-shot was held, the clip stays stopped and isPlaying answers from oneShotEnd_.
  state_ = pausedMain_ ? State::Playing : State::Stopped;
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("PlayOneShot without a clip");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("cannot play a disabled audio source: " + (gameObject() ? gameObject()->transform()->Path() : ""));
    return;
  }
  const double now = Now();
  // The later end wins, so a 1 s sound started while another has 3 s left does not cut the
  // reported time short.
  oneShotEnd_ = std::max(oneShotEnd_, now + std::max(oneShot->length, 0.0f));
  AudioLog::Record({oneShot->path, volume_ * std::max(volumeScale, 0.0f), false, true, mute, now,
                    gameObject()->transform()->Path()});
}

bool AudioSource::isPlaying() const {
  const double now = Now();
  if (state_ == State::Paused) return false;
  return MainPlaying(now) || now + kEndSlack < oneShotEnd_;
}

float AudioSource::time() const {
  if (state_ == State::Paused) return static_cast<float>(pausedAt_);
  const double now = Now();
  if (!MainPlaying(now)) return 0;
  const double pos = now - start_;
  const float len = ClipLength();
  return static_cast<float>(loop ? std::fmod(pos, static_cast<double>(len)) : pos);
}

// While playing, a seek moves start_: at time 20, seeking to 4 sets it to 16. A stopped source
// ignores the call.
void AudioSource::SetTime(float seconds) {
  const double pos = std::clamp(static_cast<double>(seconds), 0.0, static_cast<double>(ClipLength()));
  if (state_ == State::Paused) {
    pausedAt_ = pos;
  } else if (state_ == State::Playing) {
    start_ = Now() - pos;
  }
}

void AudioSource::Load(const nlohmann::json& fields, LoadContext&) {
  loop = ser::Bool(fields, "loop", loop);
  mute = ser::Bool(fields, "mute", mute);
  playOnAwake = ser::Bool(fields, "playOnAwake", playOnAwake);
  SetVolume(ser::Float(fields, "volume", volume_));
  const std::string path = ser::Str(fields, "clip");
  if (!path.empty()) {
    clip = AssetStore::Get().LoadSync<AudioClip>(path);
    if (!clip) Log::Warning("audio source: no clip at " + path);
  }
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

// A source that goes inactive stops.
void AudioSource::OnDisable() { Stop(); }

// isPlaying already answers from the time, so this just brings state_ in line once the clip has
// ended.
void AudioSource::Update() {
  if (state_ != State::Playing) return;
  const double now = Now();
  const float len = ClipLength();
  if (len <= 0) return;
  const double pos = now - start_;
  // A 2 s loop started at 10 and seen at 15 gets start_ 14, and its position stays 1.
  if (loop) {
    // Fold finished loops in, so turning the loop off lets the current pass end.
    if (pos >= len) start_ += std::floor(pos / len) * len;
  } else if (pos + kEndSlack >= len) {
    state_ = State::Stopped;
  }
}

std::string AudioSource::Describe() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, " t=%.2f vol=%.2f", time(), volume_);
  std::string s = "clip=" + (clip ? clip->path : std::string("none"));
  s += isPlaying() ? " playing" : (isPaused() ? " paused" : " stopped");
  s += buf;
  if (loop) s += " loop";
  if (mute) s += " mute";
  return s;
}

void RegisterAudioComponents() {
  ComponentRegistry::Register<AudioListener>("AudioListener");
  ComponentRegistry::Register<AudioSource>("AudioSource");
}

}  // namespace eng
