/*
 * Plays sounds by id from the rows given to InitSystem, which builds the sources, counters and
 * lookup tables; a request made before it finds no row and plays nothing. Play sends a row by its
 * type to the music source, the shared effect source or the id's own pool. Those paths wait for
 * the clip, which is cached once loaded, and then check that the AudioObject still exists.
 * OnUpdate advances the counters that space out pooled starts, and the open and close calls switch
 * music and effects.
 */
#include "app/audio_service.h"

#include "app/asset_service.h"
#include "app/game_hooks.h"
#include "engine/time.h"

namespace game {

void AudioService::InitSystem(std::vector<AudioRow> rows) {
  owner = eng::GameObject::FindAny("AudioObject");
  if (!owner) throw std::runtime_error("the start scene has no AudioObject");
  owner->AddComponent<eng::AudioListener>();
  audioSources.clear();
  audioClipDic.clear();
  intervalCounterDic.clear();
  rowCounters_.clear();
  mulitAudioDic.clear();
  // The keys are views into the id strings held by rows_, so the map is emptied before those
  // strings are replaced. For the same reason rows_ must not change once the map is refilled.
  rowById_.clear();
  rows_ = std::move(rows);
  for (const AudioRow& row : rows_) rowById_.insert_or_assign(row.id, &row);
  // Set before the two calls below, which return at once while it is null.
  configList = &rows_;
  InitIntervalCounterDic();
  InitMulitAudio();
  bgmAudioSource = owner->AddComponent<eng::AudioSource>();
  bgmAudioSource->loop = true;
  singleAudioSource = owner->AddComponent<eng::AudioSource>();
  InitMusicAndEffectIsWork();
}

void AudioService::InitIntervalCounterDic() {
  if (!configList) return;
  // Starting at the interval lets the first pooled start through at once.
  for (auto& row : *configList) intervalCounterDic[row.id] = row.Interval;
  rowCounters_.clear();
  // Addresses of std::map values stay valid when other keys are added, but not when their own
  // entry is erased. Whoever clears intervalCounterDic must clear this list too, as InitSystem
  // does.
  for (auto& row : *configList) rowCounters_.push_back(&intervalCounterDic[row.id]);
}

void AudioService::InitMulitAudio() {
  if (!configList) return;
  for (auto& row : *configList) {
    auto& pool = mulitAudioDic[row.id];
    pool.clear();
    // A MaxNum of 3 lets three copies of the sound overlap; with 0 the pool is empty and no pooled
    // start succeeds. The pool serves to find a free source, the flat list to stop them all.
    for (int i = 0; i < row.MaxNum; ++i) {
      auto* src = owner->AddComponent<eng::AudioSource>();
      pool.push_back(src);
      audioSources.push_back(src);
    }
  }
}

void AudioService::InitMusicAndEffectIsWork() {
  int music = 0, sound = 0;
  // Without stored settings both flags keep their values, which are false at first.
  if (!GameHooks::SoundSettings(music, sound)) return;
  // Both 0 and 1 count as on; another value, such as 2, counts as off.
  musicIsWork = music == 1 || music == 0;
  effectIsWork = sound == 1 || sound == 0;
}

const AudioRow* AudioService::Row(const std::string& id) const {
  auto it = rowById_.find(id);
  return it == rowById_.end() ? nullptr : it->second;
}

eng::Task<eng::AudioSource*> AudioService::Play(std::string id) {
  const auto* row = Row(id);
  if (!row || !Alive()) co_return nullptr;
  switch (static_cast<AudioType>(row->type)) {
    case AudioType::BGM: co_return co_await PlayBGM(id);
    case AudioType::SingleAudio: co_return co_await PlaySingleAudio(id);
    case AudioType::MulitAduio: co_return co_await PlayMulitAudio(id);
  }
  // Reached when the type is none of the three, for example 3.
  co_return nullptr;
}

// The id is a parameter of the wrapper and not a capture, because the coroutine can outlive both
// this call and the lambda object; a by-value parameter lives in the coroutine frame.
void AudioService::PlayDetached(const std::string& id) {
  // Play's own faults end only that sound.
  auto wrapper = [](std::string sound) -> eng::Task<void> {
    try {
      co_await AudioService::Instance().Play(std::move(sound));
    } catch (const std::exception&) {
    }
  };
  eng::FireAndForget(wrapper(id), "AudioService.Play " + id);
}

eng::Task<std::shared_ptr<eng::AudioClip>> AudioService::GetAudioClip(std::string id) {
  if (auto it = audioClipDic.find(id); it != audioClipDic.end()) co_return it->second;
  const auto* row = Row(id);
  if (!row) co_return nullptr;
  auto clip = co_await AssetService::Instance().GetAsset<eng::AudioClip>(row->path);
  // A clip that did not load is not kept, so the next request tries again.
  if (clip) audioClipDic[id] = clip;
  co_return clip;
}

eng::Task<eng::AudioSource*> AudioService::PlayBGM(std::string id) {
  // Stopped before the load, so the old music does not play on while the new clip is fetched.
  StopBGM();
  const auto* row = Row(id);
  auto clip = co_await GetAudioClip(id);
  // The AudioObject may have been destroyed during the wait and its sources with it, so the raw
  // source pointers must not be touched then.
  if (!Alive()) co_return nullptr;
  bgmAudioSource->clip = clip;
  bgmAudioSource->SetVolume(static_cast<float>(row->volume) / 100.0f);
  // Kept before the mute below: a row volume of 80 gives 0.8 here, which SetBGMOpen puts back
  // later.
  lastBgmAudioNum = bgmAudioSource->volume();
  // Music switched off still runs, silently, until SetBGMClose stops it.
  if (!musicIsWork) bgmAudioSource->SetVolume(0);
  bgmAudioSource->Play();
  co_return bgmAudioSource;
}

eng::Task<eng::AudioSource*> AudioService::PlaySingleAudio(std::string id) {
  // A request that comes while the shared source is playing is dropped, not queued.
  if (!effectIsWork || singleAudioSource->isPlaying()) co_return nullptr;
  const auto* row = Row(id);
  auto clip = co_await GetAudioClip(id);
  if (!Alive()) co_return nullptr;
  singleAudioSource->clip = clip;
  singleAudioSource->loop = false;
  singleAudioSource->SetVolume(static_cast<float>(row->volume) / 100.0f);
  singleAudioSource->Play();
  co_return singleAudioSource;
}

eng::AudioSource* AudioService::GetMulitAudioById(const std::string& id) {
  auto it = mulitAudioDic.find(id);
  if (it == mulitAudioDic.end()) return nullptr;
  for (auto* src : it->second)
    if (!src->isPlaying()) return src;
  return nullptr;
}

eng::Task<eng::AudioSource*> AudioService::PlayMulitAudio(std::string id) {
  if (!effectIsWork) co_return nullptr;
  const auto* row = Row(id);
  // With an Interval of 0.5 the counter starts at 0.5 and passes, then drops to 0. At 0.125 s a
  // frame, requests are refused until the fourth update brings it back to 0.5.
  if (intervalCounterDic[id] < row->Interval) co_return nullptr;
  eng::AudioSource* src = GetMulitAudioById(id);
  // Returning before the reset means a fully busy pool does not start a new interval.
  if (!src) co_return nullptr;
  // Reset before the clip wait, so a second request in the same frame is refused.
  intervalCounterDic[id] = 0;
  src->loop = row->isLoop != 0;
  auto clip = co_await GetAudioClip(id);
  if (!Alive()) co_return nullptr;
  src->clip = clip;
  src->SetVolume(static_cast<float>(row->volume) / 100.0f);
  src->Play();
  co_return src;
}

void AudioService::OnUpdate() {
  if (intervalCounterDic.empty() || !configList) return;
  const float dt = eng::Time::deltaTime();
  for (float* counter : rowCounters_) *counter += dt;
}

void AudioService::StopBGM() {
  if (Alive() && bgmAudioSource) bgmAudioSource->Stop();
}

void AudioService::StopMulitAudio() {
  if (!Alive()) return;
  // This list holds pooled sources only, so the music and the shared effect source play on.
  for (auto* src : audioSources)
    if (src->isPlaying()) src->Stop();
}

void AudioService::SetBGMOpen() {
  musicIsWork = true;
  if (!Alive()) return;
  bgmAudioSource->SetVolume(lastBgmAudioNum);
  bgmAudioSource->Play();
}

void AudioService::SetBGMClose() {
  musicIsWork = false;
  StopBGM();
}

void AudioService::SetEffectOpen() {
  effectIsWork = true;
  // Plays again the clip last given to the shared source; before the first such effect there is
  // none.
  if (Alive() && singleAudioSource->clip) singleAudioSource->Play();
}

void AudioService::SetEffectClose() {
  effectIsWork = false;
  if (!Alive()) return;
  singleAudioSource->Stop();
  StopMulitAudio();
}

}  // namespace game
