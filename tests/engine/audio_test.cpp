/*
 * Plays clips on an AudioSource in simulated game time and checks whether it is playing, its
 * position in the clip and the starts recorded in AudioLog. The fixture resets the engine, then
 * builds one object with a source holding a 2 s clip, so log counts and times can be tested as
 * absolute values. Tests alternate control calls with Run, which moves the game clock on; without
 * it no clip progresses. The last test gets its clip through AssetStore and a JSON template
 * instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/engine.h"

using namespace eng;

namespace {
std::shared_ptr<AudioClip> Clip(std::string path, float length) {
  auto c = std::make_shared<AudioClip>();
  c->path = std::move(path);
  c->length = length;
  return c;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    ResetEngine();
    owner = GameObject::Create("AudioObject");
    src = owner->AddComponent<AudioSource>();
    src->clip = Clip("Assets/HotUpdate/Audio/Two.mp3", 2.0f);
  }
  void TearDown() override { ResetEngine(); }
  // Frames of 0.1 s of game time.
  static void Run(double seconds) { Application::Get().Advance(seconds, 0.1f); }

  GameObject* owner = nullptr;
  AudioSource* src = nullptr;
};
}  // namespace

TEST_F(AudioTest, NonLoopingClipPlaysForItsLength) {
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  Run(1.0);
  // Ten steps of 0.1f do not add up to exactly 1, hence the tolerance.
  EXPECT_NEAR(src->time(), 1.0f, 1e-4);
  Run(0.9);
  EXPECT_TRUE(src->isPlaying()) << "at 1.9 s of a 2 s clip";
  Run(0.1);
  EXPECT_FALSE(src->isPlaying()) << "at 2.0 s";
  // A finished clip reads as position 0, not as its length of 2.
  EXPECT_EQ(src->time(), 0.0f);
  Run(1.0);
  EXPECT_FALSE(src->isPlaying());

  src->Play();  // from the start again
  Run(1.5);
  src->Play();
  // Had the second Play been ignored, the clip would have ended 0.5 s into this run; restarted, it
  // stands at 1.5 s.
  Run(1.5);
  EXPECT_TRUE(src->isPlaying()) << "the second Play restarted the clip";
}

TEST_F(AudioTest, LoopingClipPlaysUntilStopped) {
  src->loop = true;
  src->Play();
  Run(5.0);
  EXPECT_TRUE(src->isPlaying());
  // Position wraps at the clip's length: 5.0 s is two full passes of 2 s plus 1.0 s.
  EXPECT_NEAR(src->time(), 1.0f, 1e-4);
  // Turning the loop off lets the current pass end.
  src->loop = false;
  // The pass goes on from 1.0 s, so it reaches 1.9 s here and ends with the next 0.1 s.
  Run(0.9);
  EXPECT_TRUE(src->isPlaying());
  Run(0.1);
  EXPECT_FALSE(src->isPlaying());

  src->loop = true;
  src->Play();
  Run(3.0);
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, AnInactiveSourceStopsAndDoesNotStart) {
  // Looping rules out the clip's natural end as the reason for the silence below.
  src->loop = true;
  src->Play();
  Run(0.5);
  owner->SetActive(false);
  EXPECT_FALSE(src->isPlaying());
  owner->SetActive(true);
  Run(0.5);
  EXPECT_FALSE(src->isPlaying()) << "reactivation does not resume";

  owner->SetActive(false);
  Log::StartCapture();
  src->Play();
  Log::StopCapture();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(AudioLog::Count(src->clip->path), 1) << "only the first, active start is recorded";
}

TEST_F(AudioTest, PauseHoldsThePosition) {
  src->Play();
  Run(0.5);
  src->Pause();
  EXPECT_TRUE(src->isPaused());
  EXPECT_FALSE(src->isPlaying());
  // Game time keeps running during the pause, but the position must stay at 0.5 s.
  Run(1.0);
  EXPECT_NEAR(src->time(), 0.5f, 1e-4);
  src->UnPause();
  // 0.5 s before the pause and 1.4 s after it make 1.9 s, one frame short of the end.
  Run(1.4);
  EXPECT_TRUE(src->isPlaying());
  Run(0.1);
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, OneShotsPlayBesideTheClipAndEveryStartIsLogged) {
  src->SetVolume(0.5f);
  Run(1.0);
  auto shot = Clip("Assets/HotUpdate/Audio/Shot.wav", 0.5f);
  src->PlayOneShot(shot, 0.5f);
  EXPECT_EQ(src->clip->path, "Assets/HotUpdate/Audio/Two.mp3") << "a one-shot leaves the clip alone";
  // The main clip was never started, so the one-shot alone makes the source count as playing, for
  // its 0.5 s.
  EXPECT_TRUE(src->isPlaying());
  Run(0.5);
  EXPECT_FALSE(src->isPlaying());

  src->loop = true;
  src->mute = true;
  src->Play();
  // ASSERT rather than EXPECT, because the lines below index both entries.
  ASSERT_EQ(AudioLog::Entries().size(), 2u);
  const AudioPlay& a = AudioLog::Entries()[0];
  EXPECT_EQ(a.clip, "Assets/HotUpdate/Audio/Shot.wav");
  EXPECT_TRUE(a.oneShot);
  // The logged volume is the product of the source's 0.5 and the one-shot's own 0.5.
  EXPECT_FLOAT_EQ(a.volume, 0.25f);
  EXPECT_NEAR(a.time, 1.0, 1e-4);
  EXPECT_EQ(a.source, "AudioObject");
  const AudioPlay& b = AudioLog::Entries()[1];
  EXPECT_EQ(b.clip, "Assets/HotUpdate/Audio/Two.mp3");
  EXPECT_TRUE(b.loop);
  EXPECT_TRUE(b.mute);
  EXPECT_FALSE(b.oneShot);
  EXPECT_NEAR(b.time, 1.5, 1e-4);

  ResetEngine();
  EXPECT_TRUE(AudioLog::Entries().empty());
}

TEST_F(AudioTest, TheRecordOfAnHoursLongGameStaysBoundedAndKeepsTheLatestStarts) {
  const size_t plays = AudioLog::kLimit * 2 + 7;
  for (size_t i = 0; i < plays; ++i) {
    // The volume serves as a tag telling the starts apart: start 257 is recorded with 0.57.
    src->SetVolume(static_cast<float>(i % 100) / 100.0f);
    src->Play();
  }
  const auto& entries = AudioLog::Entries();
  ASSERT_LE(entries.size(), AudioLog::kLimit);
  // The lower bound leaves room for dropping old entries in bulk, as long as half the limit
  // survives.
  ASSERT_GE(entries.size(), AudioLog::kLimit / 2);
  // The newest starts are the ones kept, in order.
  for (size_t k = 0; k < entries.size(); ++k) {
    // Maps a kept entry to the start that made it: the last one, k = size - 1, must be start plays
    // - 1.
    const size_t i = plays - entries.size() + k;
    ASSERT_FLOAT_EQ(entries[k].volume, static_cast<float>(i % 100) / 100.0f) << k;
  }
}

TEST_F(AudioTest, VolumeStaysWithinZeroAndOne) {
  const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {1.5f, 1.0f}, {-0.2f, 0.0f}, {1.0f, 1.0f}};
  for (auto [in, out] : cases) {
    src->SetVolume(in);
    EXPECT_FLOAT_EQ(src->volume(), out) << in;
  }
}

TEST_F(AudioTest, ASourceWithoutAClipPlaysSilence) {
  src->clip = nullptr;
  src->Play();
  EXPECT_FALSE(src->isPlaying());
  // The start is recorded even with no clip, under an empty name.
  ASSERT_EQ(AudioLog::Entries().size(), 1u);
  EXPECT_EQ(AudioLog::Entries()[0].clip, "");
}

TEST_F(AudioTest, TemplateFieldsLoadTheClipThroughTheStore) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folder.
  const fs::path root = fs::temp_directory_path() / ("idle_audio_" + std::to_string(getpid()));
  fs::create_directories(root / "Assets/HotUpdate");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // store is pointed at it.
  std::ofstream(root / "Assets/HotUpdate/audio.json") << R"({"Assets/HotUpdate/Audio/Bgm.mp3": {"length": 3}})";
  AssetStore::Get().SetRoot(root);
  nlohmann::json node = {
      {"name", "Music"},
      {"components",
       {{{"type", "AudioSource"}, {"clip", "Assets/HotUpdate/Audio/Bgm.mp3"}, {"loop", true}, {"volume", 0.4},
         {"playOnAwake", true}}}}};
  GameObject* go = InstantiateJson(node, nullptr);
  auto* s = go->GetComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->clip, nullptr);
  // The node names no length; the 3 s can only come from audio.json.
  EXPECT_FLOAT_EQ(s->clip->length, 3.0f);
  EXPECT_TRUE(s->loop);
  EXPECT_FLOAT_EQ(s->volume(), 0.4f);
  EXPECT_TRUE(s->isPlaying()) << "plays when enabled";
  fs::remove_all(root);
}
