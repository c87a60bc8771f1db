/*
 * Drives an AnimationState by hand with Update steps of chosen length and compares what its Start,
 * Complete and End listeners recorded with the lengths of two short animations. The fixture loads
 * the skeleton data, gives the state a pointer to it and logs each event as text, so a test can
 * check both counts and order. One test goes through InstantiateJson and Application steps
 * instead, to cover the component, time scale and inactive objects.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/skeleton.h"

using namespace eng;

namespace {
const nlohmann::json kFields = {{"type", "SkeletonAnimation"},
                                {"animations", {{"animation", 1.0}, {"eff_up", 0.5}}},
                                {"skins", {"default", "1", "2"}},
                                {"skin", "default"}};

class SkeletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    ResetEngine();
    data = SkeletonData::FromJson(kFields);
    state.SetData(&data);
    state.Start.Add([this](TrackEntry& e) { events.push_back("start " + e.name); });
    state.Complete.Add([this](TrackEntry& e) { events.push_back("complete " + e.name); });
    state.End.Add([this](TrackEntry& e) { events.push_back("end " + e.name); });
  }
  void TearDown() override { ResetEngine(); }
  int Count(const std::string& ev) const { return static_cast<int>(std::count(events.begin(), events.end(), ev)); }

  // Declared before state, which holds a pointer to it, so that it is destroyed after state.
  SkeletonData data;
  AnimationState state;
  std::vector<std::string> events;
};
}  // namespace

TEST_F(SkeletonTest, NonLoopingAnimationCompletesOnceAtItsLength) {
  auto e = state.SetAnimation(0, "animation", false);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "animation");
  EXPECT_FALSE(e->loop);
  state.Update(0);
  // Steps of 0.25 are exact in float, so three give 0.75 and the fourth lands on 1.0 exactly.
  for (int i = 0; i < 3; ++i) state.Update(0.25f);
  EXPECT_EQ(Count("complete animation"), 0);
  state.Update(0.25f);
  EXPECT_EQ(Count("complete animation"), 1);
  // Running 2 s past the end must not complete the entry again, and animationTime stays clamped to
  // the length, 1.0.
  state.Update(2.0f);
  EXPECT_EQ(Count("complete animation"), 1);
  EXPECT_EQ(state.GetCurrent(0), e) << "a finished entry holds its last pose";
  EXPECT_FLOAT_EQ(e->animationTime(), 1.0f);
}

TEST_F(SkeletonTest, LoopingAnimationCompletesOncePerLoop) {
  auto e = state.SetAnimation(0, "eff_up", true);
  for (int i = 0; i < 4; ++i) state.Update(0.1f);
  EXPECT_EQ(Count("complete eff_up"), 0);
  state.Update(0.1f);
  EXPECT_EQ(Count("complete eff_up"), 1);
  // Twenty more steps bring the total to 2.5 s, five loops of 0.5 s.
  for (int i = 0; i < 20; ++i) state.Update(0.1f);
  EXPECT_EQ(Count("complete eff_up"), 5);
  state.Update(1.0f);  // two loops in one step
  EXPECT_EQ(Count("complete eff_up"), 7);
  // The entry's own count agrees with the events: 3.5 s in total is seven loops. Looping raises no
  // End, since the entry never leaves the track.
  EXPECT_EQ(e->completeCount(), 7);
  EXPECT_EQ(Count("end eff_up"), 0);
}

TEST_F(SkeletonTest, ComponentAdvancesInScaledGameTime) {
  nlohmann::json node = {{"name", "Npc"}, {"components", {kFields}}};
  // The component starts this animation and applies this skin by itself while being instantiated;
  // the test calls neither setter.
  node["components"][0]["startingAnimation"] = "animation";
  node["components"][0]["skin"] = "2";
  GameObject* go = InstantiateJson(node, nullptr);
  auto* sk = go->GetComponent<SkeletonAnimation>();
  ASSERT_NE(sk, nullptr);
  EXPECT_EQ(sk->skeleton().skinName(), "2");
  auto e = sk->animationState().GetCurrent(0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->name, "animation");

  std::vector<std::string> names;
  sk->animationState().Complete.Add([&](TrackEntry& t) { names.push_back(t.name); });
  // Ten frames of 0.1 s sum to a hair off 1.0 in float; the tenth frame still completes it.
  for (int i = 0; i < 9; ++i) Application::Get().Step(0.1f);
  EXPECT_TRUE(names.empty());
  Application::Get().Step(0.1f);
  EXPECT_EQ(names, std::vector<std::string>{"animation"});

  auto fast = sk->animationState().SetAnimation(0, "eff_up", false);
  // Doubling the time scale turns a 0.1 s step into 0.2 s of track time.
  Time::SetTimeScale(2.0f);
  Application::Get().Step(0.1f);
  EXPECT_NEAR(fast->trackTime, 0.2f, 1e-5);
  go->SetActive(false);
  Application::Get().Step(0.1f);
  EXPECT_NEAR(fast->trackTime, 0.2f, 1e-5) << "an inactive skeleton does not advance";
  EXPECT_NE(sk->Describe().find("skin=2"), std::string::npos);
  EXPECT_NE(sk->Describe().find("eff_up"), std::string::npos);
}

TEST_F(SkeletonTest, QueuedEntryFollowsAndEventsComeInOrder) {
  state.SetAnimation(0, "eff_up", false);
  // With a delay of 0 the queued entry waits for the current one to complete.
  auto next = state.AddAnimation(0, "animation", true, 0);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(state.GetCurrent(0)->name, "eff_up");
  state.Update(0.4f);
  state.Update(0.2f);  // 0.1 s past the end of eff_up
  EXPECT_EQ(state.GetCurrent(0), next);
  // Time left over is carried into the next entry: 0.4 + 0.2 - 0.5 = 0.1.
  EXPECT_NEAR(next->trackTime, 0.1f, 1e-5);
  // The old entry completes and ends before the new one starts.
  EXPECT_EQ(events, (std::vector<std::string>{"start eff_up", "complete eff_up", "end eff_up", "start animation"}));

  events.clear();
  // Clearing raises End for the playing entry, and nothing starts in its place.
  state.ClearTrack(0);
  EXPECT_EQ(state.GetCurrent(0), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"end animation"});
}

TEST_F(SkeletonTest, ListenerMaySetTheNextAnimation) {
  state.Complete.Add([this](TrackEntry& e) {
    // Replaces the track from inside Update, while the state is still reporting the completion.
    // The name check keeps the new animation's own completion from starting it again.
    if (e.name == "eff_up") state.SetAnimation(0, "animation", false);
  });
  state.SetAnimation(0, "eff_up", false);
  state.Update(0.5f);
  ASSERT_NE(state.GetCurrent(0), nullptr);
  EXPECT_EQ(state.GetCurrent(0)->name, "animation");
  EXPECT_EQ(Count("end eff_up"), 1);
  state.Update(1.0f);
  EXPECT_EQ(Count("complete animation"), 1);
}

TEST_F(SkeletonTest, EmptyAnimationClearsTheTrackAfterItsMix) {
  state.SetAnimation(0, "animation", true);
  auto empty = state.SetEmptyAnimation(0, 0.2f);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isEmpty);
  EXPECT_FLOAT_EQ(empty->mixDuration, 0.2f);
  // Half of the 0.2 s mix leaves the empty entry current; the second half removes it.
  state.Update(0.1f);
  EXPECT_EQ(state.GetCurrent(0), empty);
  state.Update(0.1f);
  EXPECT_EQ(state.GetCurrent(0), nullptr);
  EXPECT_EQ(Count(std::string("end ") + TrackEntry::kEmptyName), 1);
  // An empty entry leaves with End alone, so Complete listeners never see it.
  EXPECT_EQ(Count(std::string("complete ") + TrackEntry::kEmptyName), 0);
}

TEST_F(SkeletonTest, UnknownNamesWarnAndChangeNothing) {
  Skeleton skeleton(&data);
  EXPECT_EQ(skeleton.skinName(), "default");
  EXPECT_TRUE(skeleton.SetSkin("1"));
  auto e = state.SetAnimation(0, "animation", false);

  Log::StartCapture();
  EXPECT_FALSE(skeleton.SetSkin("9"));
  // A refused name returns null and leaves the playing entry in place, as the check against e
  // shows.
  EXPECT_EQ(state.SetAnimation(0, "walk", true), nullptr);
  EXPECT_EQ(state.AddAnimation(0, "walk", true, 0), nullptr);
  Log::StopCapture();
  EXPECT_EQ(skeleton.skinName(), "1");
  EXPECT_EQ(state.GetCurrent(0), e);
  int warnings = 0;
  for (auto& entry : Log::Entries()) warnings += entry.level == LogLevel::Warning;
  // One warning for each refused call: the skin, the set and the add.
  EXPECT_EQ(warnings, 3);
  EXPECT_TRUE(Log::Contains("'9'"));
  EXPECT_TRUE(Log::Contains("walk"));
}

TEST_F(SkeletonTest, AddAnimationOnAnEmptyTrackWaitsItsDelay) {
  auto e = state.AddAnimation(1, "eff_up", false, 0.3f);
  // The entry is current at once, even though its delay has not run out.
  ASSERT_EQ(state.GetCurrent(1), e);
  state.Update(0.5f);
  // The delay is taken off first: 0.5 - 0.3 = 0.2. Another 0.3 then reaches the 0.5 s length.
  EXPECT_NEAR(e->trackTime, 0.2f, 1e-5);
  EXPECT_EQ(Count("complete eff_up"), 0);
  state.Update(0.3f);
  EXPECT_EQ(Count("complete eff_up"), 1);
}
