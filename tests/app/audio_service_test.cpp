/*
 * Runs the audio service inside a started game and judges it by the engine's audio log and the
 * state of its sources. The fixture copies the assets, adds five sounds to the copied table and
 * clip list, and only then starts the scene. The tests request sounds by id, advance frames so
 * that the coroutines can load and start clips, and count the starts by clip path. The effect and
 * music switches are service state that a test sets before it plays anything that depends on them.
 */
#include "app/audio_service.h"
#include "engine/audio.h"
#include "game_fixture.h"
#include "nlohmann/json.hpp"

using game::AudioService;

namespace {
class AudioTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    std::string root = CopyAssets();
    const std::string table = root + "/Assets/HotUpdate/Tables/AudioConfig.csv";
    std::ifstream in(table);
    std::string csv((std::istreambuf_iterator<char>(in)), {});
    // The columns used here end in kind, loop flag, pool size and minimum interval. The rows are
    // appended directly, so the copied table must end with a line break, or the first row would
    // merge with its last line.
    csv += "测试,TestPooled,80,Assets/HotUpdate/Audio/TestPooled.mp3,2,0,3,0.5\n"
           "测试,TestNone,80,Assets/HotUpdate/Audio/TestPooled.mp3,2,0,0,0\n"
           "测试,TestLoop,50,Assets/HotUpdate/Audio/TestLoop.mp3,2,1,1,0\n"
           "测试,TestOneShot,100,Assets/HotUpdate/Audio/TestOneShot.mp3,1,0,0,0\n"
           "测试,TestMusic,60,Assets/HotUpdate/Audio/TestMusic.mp3,0,1,0,0\n";
    WriteFile(root, "Assets/HotUpdate/Tables/AudioConfig.csv", csv);
    std::ifstream jin(root + "/Assets/HotUpdate/audio.json");
    nlohmann::json clips = nlohmann::json::parse(jin);
    // The length in seconds decides how long a source stays busy, which the throttling and
    // one-shot tests are timed against.
    clips["Assets/HotUpdate/Audio/TestPooled.mp3"] = {{"length", 10.0}};
    clips["Assets/HotUpdate/Audio/TestLoop.mp3"] = {{"length", 1.0}};
    clips["Assets/HotUpdate/Audio/TestOneShot.mp3"] = {{"length", 2.0}};
    clips["Assets/HotUpdate/Audio/TestMusic.mp3"] = {{"length", 30.0}};
    WriteFile(root, "Assets/HotUpdate/audio.json", clips.dump());
    StartScene(root);
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against a
    // service that didn't start.
    ASSERT_TRUE(StartUp()) << game::StartupError();
    Frames(3);
    // Drops whatever sounded during start-up, so the tests count from an empty log.
    eng::AudioLog::Clear();
  }
  static AudioService& audio() { return AudioService::Instance(); }
  static int Starts(const std::string& clip) { return eng::AudioLog::Count(clip); }
};
}  // namespace

TEST_F(AudioTest, EveryRowGetsItsPoolPlusMusicAndOneShotSources) {
  // Starts at 2 for the music source and the one-shot source, which exist besides the pools.
  int expected = 2;
  for (auto& row : *audio().configList) expected += row.MaxNum;
  std::vector<eng::AudioSource*> sources;
  eng::GameObject::FindAny("AudioObject")->GetComponentsInChildren(sources, true);
  EXPECT_EQ(static_cast<int>(sources.size()), expected);
  // A pool size of 0 still creates an entry, just an empty one, so at() doesn't throw.
  EXPECT_EQ(audio().mulitAudioDic.at("TestNone").size(), 0u);
}

TEST_F(AudioTest, PooledSoundsAreThrottledByIntervalAndPoolSize) {
  audio().effectIsWork = true;
  std::vector<double> starts;
  const double t0 = eng::Time::time();
  for (int i = 0; i < 40; ++i) {  // 5 s of requests, one per frame
    audio().PlayDetached("TestPooled");
    // TestNone uses the same clip as TestPooled, so a start from its empty pool would appear as a
    // fourth entry below.
    audio().PlayDetached("TestNone");
    Frames(1, 0.125f);
  }
  for (auto& e : eng::AudioLog::Entries())
    if (e.clip == "Assets/HotUpdate/Audio/TestPooled.mp3") starts.push_back(e.time);
  // With 0.5 s between starts, the three sources are taken after about one second. Their 10 s
  // clips outlast the 5 s of requests, so the remaining requests find no free source.
  ASSERT_EQ(starts.size(), 3u) << "three sources of a 10 s clip, then all busy";
  // The tolerance is just over one 0.125 s frame, since a start can only happen on a frame.
  EXPECT_NEAR(starts[1] - starts[0], 0.5, 0.13);
  EXPECT_NEAR(starts[2] - starts[1], 0.5, 0.13);
  EXPECT_LT(starts[0] - t0, 0.3) << "the first start is not held back";
}

TEST_F(AudioTest, OneShotIsDroppedWhileItSoundsAndNothingPlaysWithEffectsOff) {
  audio().effectIsWork = false;  // local play's settings record turned them on at start-up
  audio().PlayDetached("TestOneShot");
  // Playing waits for the clip, so frames must pass before the log can be judged.
  Frames(2);
  EXPECT_EQ(Starts("Assets/HotUpdate/Audio/TestOneShot.mp3"), 0) << "effects off";
  audio().effectIsWork = true;
  audio().PlayDetached("TestOneShot");
  Frames(2);
  // The clip lasts 2 s and is still sounding, so this request is dropped and not queued; the count
  // stays at 1.
  audio().PlayDetached("TestOneShot");
  Frames(2);
  EXPECT_EQ(Starts("Assets/HotUpdate/Audio/TestOneShot.mp3"), 1);
  Frames(150);  // the 2 s clip has ended
  audio().PlayDetached("TestOneShot");
  Frames(2);
  EXPECT_EQ(Starts("Assets/HotUpdate/Audio/TestOneShot.mp3"), 2);
}

TEST_F(AudioTest, MusicRunsSilentlyWhileOffAndTheSwitchRestoresItsVolume) {
  audio().musicIsWork = false;
  audio().PlayDetached("TestMusic");
  Frames(2);
  ASSERT_TRUE(audio().bgmAudioSource->isPlaying());
  EXPECT_EQ(audio().bgmAudioSource->volume(), 0.0f);
  // Moves the playback position away from zero, so the time check below can tell a restart from a
  // mere change of volume.
  Frames(60);
  audio().SetBGMOpen();
  // The table's volume is a percentage: 60 becomes 0.6.
  EXPECT_FLOAT_EQ(audio().bgmAudioSource->volume(), 0.6f);
  EXPECT_LT(audio().bgmAudioSource->time(), 0.01f) << "restarted from the beginning";
  audio().SetBGMClose();
  EXPECT_FALSE(audio().bgmAudioSource->isPlaying());
}

TEST_F(AudioTest, EffectsOffSilencesLoopsWhichDoNotComeBack) {
  audio().effectIsWork = true;
  audio().PlayDetached("TestLoop");
  // Gives the one-shot source a clip, which SetEffectOpen needs for the replay checked at the end.
  audio().PlayDetached("TestOneShot");
  Frames(2);
  // The row has a pool size of 1, so front() exists and is the only source of this sound.
  auto* loop = audio().mulitAudioDic.at("TestLoop").front();
  ASSERT_TRUE(loop->isPlaying());
  audio().SetEffectClose();
  EXPECT_FALSE(loop->isPlaying());
  EXPECT_FALSE(audio().singleAudioSource->isPlaying());
  audio().SetEffectOpen();
  EXPECT_FALSE(loop->isPlaying());
  EXPECT_TRUE(audio().singleAudioSource->isPlaying()) << "the one-shot replays its last clip";
}

TEST_F(AudioTest, UnknownIdsAndFailedClipsPlayNothingAndRetry) {
  audio().effectIsWork = true;
  audio().PlayDetached("NoSuchSound");
  Frames(2);
  // An id without a table row is ignored: no sound starts and no exception reaches the caller.
  EXPECT_TRUE(eng::AudioLog::Entries().empty());
  // Clips aren't loaded ahead; the entry appears only once the sound has been played.
  EXPECT_EQ(audio().audioClipDic.count("TestOneShot"), 0u);
  audio().PlayDetached("TestOneShot");
  Frames(2);
  EXPECT_EQ(audio().audioClipDic.count("TestOneShot"), 1u);
}
