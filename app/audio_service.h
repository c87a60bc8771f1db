#pragma once
// Plays the game's sounds by audio id: music on one looping source, one-shot effects on a shared
// source, and throttled effects on a pool of sources per id.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/singleton.h"
#include "engine/audio.h"
#include "engine/task.h"

namespace game {

enum class AudioType : int32_t { BGM = 0, SingleAudio = 1, MulitAduio = 2 };

// One row of the sound table, as the start-up hands it over (the audio table's columns).
struct AudioRow {
  std::string id;
  std::string path;
  int32_t volume = 0;  // percent
  int32_t type = 0;    // AudioType
  int32_t isLoop = 0;
  int32_t MaxNum = 0;   // pooled sources
  float Interval = 0;   // seconds between two pooled starts
};

class AudioService : public Singleton<AudioService> {
 public:
  // The sound table's rows come from the start-up; no rows (no table) plays nothing.
  void InitSystem(std::vector<AudioRow> rows);
  // The source that started, or null when nothing did.
  eng::Task<eng::AudioSource*> Play(std::string id);
  // Starts a sound without waiting for it.
  void PlayDetached(const std::string& id);
  void OnUpdate();
  void InitMusicAndEffectIsWork();
  void SetBGMOpen();
  void SetBGMClose();
  void SetEffectOpen();
  void SetEffectClose();

  eng::Ref<eng::GameObject> owner;
  eng::AudioSource* bgmAudioSource = nullptr;
  eng::AudioSource* singleAudioSource = nullptr;
  std::vector<eng::AudioSource*> audioSources;
  std::map<std::string, std::shared_ptr<eng::AudioClip>> audioClipDic;
  std::map<std::string, float> intervalCounterDic;
  std::map<std::string, std::vector<eng::AudioSource*>> mulitAudioDic;
  const std::vector<AudioRow>* configList = nullptr;  // the rows handed over at start-up
  float lastBgmAudioNum = 0;
  bool effectIsWork = false;
  bool musicIsWork = false;

 private:
  // Each table row's counter in intervalCounterDic, in row order: the frame's count finds no key.
  std::vector<float*> rowCounters_;
  std::vector<AudioRow> rows_;
  // Row by id; a repeated id finds its last row, as the table's lookup does.
  std::unordered_map<std::string_view, const AudioRow*> rowById_;
  const AudioRow* Row(const std::string& id) const;
  eng::Task<std::shared_ptr<eng::AudioClip>> GetAudioClip(std::string id);
  eng::Task<eng::AudioSource*> PlayBGM(std::string id);
  eng::Task<eng::AudioSource*> PlaySingleAudio(std::string id);
  eng::Task<eng::AudioSource*> PlayMulitAudio(std::string id);
  eng::AudioSource* GetMulitAudioById(const std::string& id);
  void StopBGM();
  void StopMulitAudio();
  void InitIntervalCounterDic();
  void InitMulitAudio();
  // Sources are components of "AudioObject"; they go with it.
  bool Alive() const { return static_cast<bool>(owner); }
};

}  // namespace game
