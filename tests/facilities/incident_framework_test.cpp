// What all incidents share: the registry, the tap and its reward, the reward popup after every
// second settled incident, and the ends a map change forces.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "economy/prop_item_system.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "facilities/game_event_five.h"
#include "facilities/game_event_four.h"
#include "facilities/game_event_one.h"
#include "incident_fixture.h"

using namespace game;
using namespace inctest;

namespace {

// The tests stage tourists on map 1, start an incident by id and wait for canCount, which turns
// true once its marker and effect stand. Then they tap it, let it run out or change the map, and
// check what is left behind.
class IncidentFrameworkTest : public IncidentTest {
 protected:
  // Puts the park camera (the follow camera and the one it drives) onto a world point.
  static void LookAt(eng::Vec3 p) {
    // Both cameras are moved so that the view is right at once and the next update does not pull
    // the main camera back. Only x and y of the point are used. The two frames let the marker
    // notice that it is in view.
    eng::GameObject::Find("VirtualCamera")->transform()->SetPosition({p.x, p.y, -10});
    eng::Camera::main()->transform()->SetPosition({p.x, p.y, -10});
    Steps(2);
  }
  // A finger tap on the marker's button as the player makes it.
  static void TapMarker(const GameEventBase& e) {
    // A failed ASSERT here leaves only this helper, so the calling test goes on and its own checks
    // fail as well.
    MapGameEvent* marker = Marker(e);
    ASSERT_NE(marker, nullptr);
    LookAt(marker->transform()->position());
    ASSERT_TRUE(marker->flag) << "the marker is in view";
    // The screen point is taken after LookAt, since the projection depends on where the camera
    // stands.
    const eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(marker->GameEventButton->transform()->position());
    eng::Input::Tap({s.x, s.y});
    Steps(3);
  }
  // Counts the flying icons parented under the diamond counter. Without a counter the answer is 0.
  static size_t DiamondIcons() {
    eng::Transform* counter = PropItemSystem::GetTargetPropItemParent(PropItemType::Diamond);
    if (!counter) return 0;
    std::vector<PropFlyItem*> found;
    counter->gameObject()->GetComponentsInChildren(found);
    return found.size();
  }
  // A line of four on gate 1 for the queue incidents.
  static void FourInLine() {
    // With the gate stopped nobody is taken from the head of the line, so it still has four
    // tourists when the incident searches it.
    Line(1).canWork = false;
    for (int slot = 0; slot < 4; ++slot) Queue(Line(1), slot);
  }
  static void TwoAtThePoint() {
    Walker({-0.1f, 0});
    Walker({0.1f, 0});
  }
  // Each incident with a park it finds its target in.
  struct Setup {
    // The effect is the root name of the incident's effect object, as LiveObjects counts it. An
    // empty stage means that the plain park already offers a target.
    const char* id;
    std::function<void()> stage;
    const char* effect;
  };
  static std::vector<Setup> AllSix() {
    return {{"1001", FourInLine, "EventOneQuarrelEffect"}, {"1002", TwoAtThePoint, "EventTwoWellLidEffect"},
            {"1003", FourInLine, "EventThreeThiefEffect"}, {"1004", TwoAtThePoint, "EventFourFightEffect"},
            {"1005", [] {}, "EventFiveBreakDownEffect"},    {"1006", FourInLine, "EventSixCryEffect"}};
  }
  // Entering the first map again stands for any map change, since it tears down the old scene
  // content in the same way. Returns false if the entry takes more than 400 frames. Quiet is
  // applied again because the entry sets the park up anew.
  static bool Reenter() {
    eng::Task<void> entry = MapController::Instance().EnterMap(Player().mapDatas[0]);
    if (!RunUntil([&] { return entry.IsDone(); }, 400)) return false;
    Quiet();
    return true;
  }
};

TEST_F(IncidentFrameworkTest, StartUpRegistersTheSixIncidentsAndRecordsStartLocked) {
  ASSERT_TRUE(StartGame());
  auto& ges = GameEventSystem::Instance();
  EXPECT_TRUE(ges.flag);
  EXPECT_EQ(ges.gameEventConfigDatas.size(), ConfigService::Instance().gameEventConfig->GetDataList().size());
  for (const char* id : {"1001", "1002", "1003", "1004", "1005", "1006"}) {
    auto logic = ges.GetGameEventLogicByID(id);
    ASSERT_NE(logic, nullptr) << id;
    EXPECT_EQ(logic, GameEventLogics::Instance().GetGameEventLogicByID(id)) << "the scheduler finds the same";
  }
  EXPECT_NE(dynamic_cast<GameEventOne*>(ges.GetGameEventLogicByID("1001").get()), nullptr);
  EXPECT_NE(dynamic_cast<GameEventFive*>(ges.GetGameEventLogicByID("1005").get()), nullptr);
  // An id without an incident gives null, not an error.
  EXPECT_EQ(ges.GetGameEventLogicByID("1007"), nullptr);
  // Records are made one for each config row and in the same order, so the two lists can be
  // compared by index.
  const auto records = ges.CreateOriGameEventData();
  ASSERT_EQ(records.size(), ges.gameEventConfigDatas.size());
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i]->id, ges.gameEventConfigDatas[i].id);
    EXPECT_EQ(records[i]->eventType, ges.gameEventConfigDatas[i].eventType);
    EXPECT_FALSE(records[i]->isUnlock);
  }
}

TEST_F(IncidentFrameworkTest, ATapOnTheMarkerPaysThreeDiamondsOnceAndFliesIconsOnlyWithTheMainScreenShown) {
  ASSERT_TRUE(QuietPark());
  // Both rounds run in one park. The shown case has to come first, because the second round closes
  // the main screen and nothing reopens it.
  for (bool mainShown : {true, false}) {
    SCOPED_TRACE(mainShown ? "main screen shown" : "main screen hidden");
    if (!mainShown) UISystem::Instance().ClosePanel(PanelType::MainPanel);
    FourInLine();
    GameEventBase& e = Start("1001");
    ASSERT_TRUE(Staged(e));
    auto& one = dynamic_cast<GameEventOne&>(e);
    // The tourist is remembered before the tap, since the incident may drop its own reference when
    // it ends.
    TourisObjBase* held = one.tourisObjOne.get();
    const int32_t before = Diamonds();
    TapMarker(e);
    EXPECT_FALSE(Current(e));
    EXPECT_TRUE(MM().canCountGameEvent);
    // The diamonds are credited at the tap, before any icon has landed. The six icons are only for
    // show and do not match the amount of three.
    EXPECT_EQ(Diamonds(), before + 3);
    if (mainShown) {
      EXPECT_TRUE(RunUntil([] { return DiamondIcons() == 6; }, 30)) << "six icons fly from the marker";
      EXPECT_TRUE(RunUntil([] { return DiamondIcons() == 0; }, 300)) << "and land";
    } else {
      // These are the same 30 frames in which the icons would have appeared with the main screen
      // shown.
      Steps(30);
      EXPECT_EQ(DiamondIcons(), 0u);
    }
    EXPECT_TRUE(held->canReSetLinePosition) << "the tap releases like a time-out";
    EXPECT_EQ(Line(1).eventIndex, -1);
    EXPECT_EQ(LiveObjects("MapGameEvent"), 0);
    // Finishing and ending are called once more on the settled incident. Neither may pay again.
    e.OnGameEventFinish();
    e.OnGameEventEnd();
    EXPECT_EQ(Diamonds(), before + 3) << "an ended incident ends once";
    ReturnAll(Map());
  }
}

TEST_F(IncidentFrameworkTest, ATapOverAScreenElementIsIgnored) {
  ASSERT_TRUE(QuietPark());
  FourInLine();
  GameEventBase& e = Start("1006");
  ASSERT_TRUE(Staged(e));
  eng::Task<void> open = UISystem::Instance().OpenPanel(PanelType::HugeDiamondsPopup, nullptr);
  ASSERT_TRUE(RunUntil([&] { return open.IsDone(); }));
  const int32_t before = Diamonds();
  // TapMarker itself checks that the marker is in view, so what stops the tap is the open popup
  // and not a miss.
  TapMarker(e);
  EXPECT_TRUE(Current(e));
  EXPECT_EQ(Diamonds(), before);
}

TEST_F(IncidentFrameworkTest, TheSecondSettledIncidentOpensTheHugeDiamondsOfferAndTimeOutsDoNotCount) {
  ASSERT_TRUE(QuietPark());
  // Runs one whole incident, ended by a finish or by its time-out, and returns whether it is over.
  // The tourists go back afterwards so that the next round starts with an empty line, and the five
  // frames give the popup time to open.
  auto settle = [](bool tap) {
    FourInLine();
    GameEventBase& e = Start("1001");
    if (!Staged(e)) return false;
    if (tap)
      e.OnGameEventFinish();
    else
      RunOut();
    ReturnAll(Map());
    Steps(5);
    return !Current(e);
  };
  auto offered = [] { return UISystem::Instance().CachedShown(PanelType::HugeDiamondsPopup) != nullptr; };
  ASSERT_TRUE(settle(true));
  EXPECT_FALSE(offered());
  // If time-outs counted, this round would be the second and the offer would already show.
  ASSERT_TRUE(settle(false));
  EXPECT_FALSE(offered());
  ASSERT_TRUE(settle(true));
  EXPECT_TRUE(offered());
}

TEST_F(IncidentFrameworkTest, LeavingTheMapWhileAnyIncidentCountsEndsItAndLeavesNothingBehind) {
  ASSERT_TRUE(QuietPark());
  for (const Setup& s : AllSix()) {
    SCOPED_TRACE(s.id);
    s.stage();
    GameEventBase& e = Start(s.id);
    ASSERT_TRUE(Staged(e));
    // Seeing the effect alive first gives the later zero its meaning: a misspelt name would fail
    // here.
    ASSERT_GE(LiveObjects(s.effect), 1);
    const int32_t diamonds = Diamonds();
    // The map is left in mid-count, and the forced end pays nothing.
    ASSERT_TRUE(Reenter());
    EXPECT_FALSE(Current(e));
    EXPECT_EQ(MM().currentGameEvent, nullptr);
    EXPECT_TRUE(MM().canCountGameEvent);
    EXPECT_EQ(Diamonds(), diamonds);
    EXPECT_EQ(LiveObjects("MapGameEvent"), 0);
    EXPECT_EQ(LiveObjects(s.effect), 0) << "no effect rides on a pooled tourist";
    EXPECT_FALSE(Map().gameEventTwoMove || Map().gameEventFourMove);
    // Only gate 1 is checked, because staging a line stops that gate. The other gates pass through
    // the first half of the condition.
    for (auto& [p, line] : Map().lineDic) EXPECT_TRUE(p != 1 || line->canWork) << "the new map's gate works";
  }
}

TEST_F(IncidentFrameworkTest, LeavingTheMapWhileSearchingOrStagingFreesTheSchedulerAndTheLateSearchShowsNothing) {
  ASSERT_TRUE(QuietPark());
  // Searching: a line too short.
  for (int slot = 0; slot < 3; ++slot) Queue(Line(1), slot);
  // Three tourists are one too few, so the incident stays current but keeps searching.
  GameEventBase& searching = Start("1001");
  Steps(kSecond);
  ASSERT_TRUE(Reenter());
  EXPECT_EQ(MM().currentGameEvent, nullptr);
  EXPECT_TRUE(MM().canCountGameEvent);
  // Now the line would satisfy the old search, so five quiet seconds show that it has really
  // stopped.
  FourInLine();
  Steps(5 * kSecond);
  EXPECT_FALSE(searching.canCount) << "an incident no longer current searches no more";
  EXPECT_EQ(Line(1).eventIndex, -1);
  ReturnAll(Map());

  // Staging: the templates are still loading when the map is left.
  for (const Setup& s : AllSix()) {
    SCOPED_TRACE(s.id);
    s.stage();
    GameEventBase& e = Start(s.id);
    ASSERT_FALSE(e.canCount) << "staging takes frames";
    ASSERT_TRUE(Reenter());
    EXPECT_EQ(MM().currentGameEvent, nullptr);
    // The extra frames let loads that were still under way finish, so a late result would show up
    // in the checks below.
    Steps(10);
    EXPECT_FALSE(e.canCount);
    EXPECT_EQ(LiveObjects("MapGameEvent"), 0);
    EXPECT_EQ(LiveObjects(s.effect), 0);
    EXPECT_FALSE(Map().gameEventTwoMove || Map().gameEventFourMove) << "the new map is not pushed";
  }
}

TEST_F(IncidentFrameworkTest, AnIncidentThatOutlivesItsMapTouchesNoTouristOfTheNextOne) {
  ASSERT_TRUE(QuietPark());
  TwoAtThePoint();
  GameEventBase& e = Start("1004");
  ASSERT_TRUE(Staged(e));
  auto& four = dynamic_cast<GameEventFour&>(e);
  const std::vector<TourisObjBase*> fighters = {four.tourisObjOne.get(), four.tourisObjTwo.get()};
  // A level of the mini-game closed meanwhile: the map change does not end the incident.
  MM().canCountGameEvent = true;
  // The flag set above makes the map change pass over the incident, so it stays current although
  // its fighters have gone back to the pool.
  ASSERT_TRUE(Reenter());
  ASSERT_TRUE(Current(e));
  // New tourists come from the same pool the fighters went back to.
  std::vector<TourisObjBase*> fresh = {Walker({-3, 0}), Walker({3, 0})};
  // Unless a former fighter is handed out again, the checks below would prove nothing.
  ASSERT_TRUE(std::find(fighters.begin(), fighters.end(), fresh[0]) != fighters.end() ||
              std::find(fighters.begin(), fighters.end(), fresh[1]) != fighters.end())
      << "the pool hands out a former fighter";
  RunOut();
  EXPECT_FALSE(Current(e));
  for (auto* t : fresh) {
    EXPECT_FALSE(t->inPool()) << "not sent away as a fighter";
    EXPECT_NE(t->myRigidbody->bodyType(), eng::RigidbodyType2D::Static);
  }
  EXPECT_FALSE(Map().gameEventFourMove);
}

}  // namespace

TEST_F(IncidentFrameworkTest, OverAnHourEachIncidentComesOneHundredEightySecondsAfterThePreviousEnded) {
  ASSERT_TRUE(QuietPark());
  // One incident unlocked, whose target (a gate with a device) is always there.
  auto record = Record("1005");
  record->isUnlock = true;
  // The type-one list is emptied and the type-two list holds just this record, so every draw has
  // to give incident 1005.
  MM().unlockedTypeOneGameEventDatas.clear();
  MM().unlockedTypeTwoGameEventDatas = {record};
  MM().haveUnlockGameEvent = true;
  MM().canCountGameEvent = true;
  // The counter starts full, so the first incident is due after 180 s like the later ones.
  MM().gameEventCounter = MM().gameEventInterval;
  ASSERT_EQ(MM().gameEventInterval, 180.0f);
  // An hour in frames of 1/8 s; every other incident is tapped 10 s after its marker shows.
  constexpr float kFrame = 0.125f;
  struct Occurrence {
    // Times are in seconds of simulated time, and -1 means that the moment has not come yet.
    double begun = -1, staged = -1, ended = -1;
  };
  std::vector<Occurrence> seen;
  double now = 0;
  // That makes 28800 frames. An eighth of a second is exact in binary, so adding it up brings no
  // rounding drift.
  for (int frame = 0; frame < static_cast<int>(3600 / kFrame); ++frame) {
    eng::Application::Get().Step(kFrame);
    now += kFrame;
    const GameEventBase* current = MM().currentGameEvent.get();
    // A new entry opens only when the previous one is closed, and it sets begun alone.
    if (current && (seen.empty() || seen.back().ended >= 0)) seen.push_back({now});
    if (seen.empty() || seen.back().ended >= 0) continue;
    Occurrence& o = seen.back();
    if (!current) {
      o.ended = now;
      continue;
    }
    if (o.staged < 0 && current->canCount) o.staged = now;
    // An even size means the newest entry has an odd index, so incidents 1, 3, 5 and so on are
    // tapped. The check on the durations below uses the same rule.
    if (o.staged >= 0 && seen.size() % 2 == 0 && now - o.staged >= 10) MM().currentGameEvent->OnGameEventFinish();
  }
  // A pair takes about 180 + 30 + 180 + 10 = 400 s. The 17th incident begins near 180 + 8 * 400 =
  // 3380 s; the 18th would begin near 3590 s, and the staging delays can push it past the hour.
  ASSERT_GE(seen.size(), 17u);
  EXPECT_NEAR(seen[0].begun, 180, kFrame);
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    const Occurrence& o = seen[i];
    if (i > 0) {
      EXPECT_NEAR(o.begun - seen[i - 1].ended, 180, kFrame) << "counted only while none runs";
    }
    // Only the last incident can still be running when the hour is over.
    if (o.ended < 0) break;
    ASSERT_GE(o.staged, o.begun);
    EXPECT_LT(o.staged - o.begun, 1.0) << "the gate is found at once";
    EXPECT_NEAR(o.ended - o.staged, i % 2 == 1 ? 10 : 30, 2 * kFrame) << (i % 2 == 1 ? "tapped" : "its ring ran full");
  }
}
