#pragma once
// Audio, headless: a source "plays" its clip over the clip's length in game time and nothing
// sounds. Every start is recorded in AudioLog so tests can see what was played.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/asset.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace eng {

struct AudioPlay {
  std::string clip;  // project path of the clip; empty when the source had none
  float volume = 1;  // the source's volume (times the scale of a one-shot)
  bool loop = false;
  bool oneShot = false;
  bool mute = false;
  double time = 0;     // game time of the start
  std::string source;  // scene path of the source's object
};

// What was played since the last Clear (engine reset clears it too). A game that runs for hours
// must not grow it without end: past kLimit starts the older half is dropped.
class AudioLog {
 public:
  static constexpr size_t kLimit = 1024;
  static const std::vector<AudioPlay>& Entries();
  static void Clear();
  // Starts of the clip with that project path.
  static int Count(std::string_view clipPath);
  static void Record(AudioPlay play);
};

class AudioListener : public Component {
 public:
  ENG_COMPONENT(AudioListener)
};

class AudioSource : public Component {
 public:
  ENG_COMPONENT(AudioSource)
  AudioSource();

  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool mute = false;
  bool playOnAwake = false;  // plays when enabled

  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1

  // Starts the clip from its beginning. An inactive source does not play.
  void Play();
  // Stops the clip and any one-shots.
  void Stop();
  void Pause();
  void UnPause();
  bool isPaused() const { return state_ == State::Paused; }
  // Plays a clip beside the source's own without changing it, at volume * volumeScale.
  void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

  // True while the clip (or a one-shot) has time left; a looping clip plays until stopped.
  bool isPlaying() const;
  // Position in the clip in seconds (0 when stopped).
  float time() const;
  void SetTime(float seconds);

  void Load(const nlohmann::json& fields, LoadContext& ctx) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  std::string Describe() const override;

 private:
  enum class State { Stopped, Playing, Paused };
  float ClipLength() const;
  bool MainPlaying(double now) const;

  State state_ = State::Stopped;
  float volume_ = 1;
  double start_ = 0;          // game time at which the clip was at position 0
  double pausedAt_ = 0;       // position while paused
  double oneShotEnd_ = 0;     // game time when the last one-shot ends
  double oneShotLeft_ = 0;    // one-shot time left while paused
  bool pausedMain_ = false;   // the clip itself was playing when paused
};

void RegisterAudioComponents();

}  // namespace eng
