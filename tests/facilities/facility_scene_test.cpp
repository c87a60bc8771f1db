// The facilities in a running park on the simulated clock: crossings shortened by a hired,
// upgraded and trained employee, stall bubbles and the background stall income, the scene posts
// and stalls bound to their records, and the refusals' popups.
#include <gtest/gtest.h>

#include "app/pool_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/notice_system.h"
#include "engine/random.h"
#include "facilities/ambience_system.h"
#include "facilities/employee_system.h"
#include "facilities/facility_components.h"
#include "facilities/hospitality_system.h"
#include "facilities/stall_system.h"
#include "incident_fixture.h"

using namespace game;
using inctest::kSecond;

namespace {

class FacilitySceneTest : public inctest::IncidentTest {
 protected:
  // The crossing time the line sets for a tourist that reaches gate p's head.
  static float NextCrossing(int p) {
    ALineObjectBase& line = Line(p);
    Queue(line, 0);
    EXPECT_TRUE(RunUntil([&] { return line.currentGoingTourisObj.get() != nullptr; }, 200));
    const float t = line.crossTime;
    ReturnAll(Map());
    Steps(2);
    return t;
  }
  static float TypeTime() { return static_cast<float>(Player().tourisDatas.at(0)->crossTime); }
  static BaseResourceData& Res() { return *Player().ResouceData; }
  static bool Shown(PanelType t) { return UISystem::Instance().CachedShown(t) != nullptr; }
};

TEST_F(FacilitySceneTest, HiringUpgradingAndTrainingShortenGateOnesCrossings) {
  ASSERT_TRUE(QuietPark());
  EmployeeData& e = *MapData(1).employeeDatas.at(0);
  const auto& row = *ConfigService::Instance().employeeConfig->GetDataByID(e.id);
  const float base = TypeTime();
  EXPECT_FLOAT_EQ(NextCrossing(1), base);

  Res().scoreNum = row.unlockNeedScore;
  ASSERT_TRUE(EmployeeSystem::Instance().Hire(e));
  EXPECT_TRUE(Gate(1).npcPosition->activeSelf()) << "the gate shows its employee";
  EXPECT_FLOAT_EQ(NextCrossing(1), (1.0f - row.crossSpeedGain[0] / 100.0f) * base);

  const size_t top = row.crossSpeedGain.size();
  for (size_t level = 1; level < top; ++level) {
    Res().diamondNum = row.upgradePrice[level];
    ASSERT_TRUE(EmployeeSystem::Instance().Upgrade(e));
    EXPECT_FLOAT_EQ(NextCrossing(1), (1.0f - row.crossSpeedGain[level] / 100.0f) * base) << level;
  }

  eng::Random::Seed(11);
  Res().diamondNum = EmployeeSystem::kTrainingPrice;
  ASSERT_TRUE(EmployeeSystem::Instance().Cultivate(e));
  float gain = static_cast<float>(row.crossSpeedGain.back());
  for (const auto& entry : e.entryList)
    gain += static_cast<float>(EmployeeSystem::Instance().GetEntryAddition(entry.id, entry.entryLevel));
  EXPECT_FLOAT_EQ(NextCrossing(1), (1.0f - gain / 100.0f) * base);
}

TEST_F(FacilitySceneTest, RefusalsOpenTheirOffersAndChangeNothing) {
  ASSERT_TRUE(QuietPark());
  EmployeeData& e = *MapData(1).employeeDatas.at(0);
  e.isUnlock = true;
  Res().diamondNum = 0;
  EXPECT_FALSE(EmployeeSystem::Instance().Upgrade(e));
  ASSERT_TRUE(RunUntil([&] { return Shown(PanelType::DiamondGainPopup); }));
  EXPECT_EQ(e.level, 1);
  UISystem::Instance().ClosePanel(PanelType::DiamondGainPopup);

  AmbienceData& a = *MapData(1).ambienceDatas.at(0);
  Res().scoreNum = 100000;
  ASSERT_TRUE(AmbienceSystem::Instance().Unlock(a));
  Res().bankNoteNum = 0;
  EXPECT_FALSE(AmbienceSystem::Instance().Upgrade(a));
  ASSERT_TRUE(RunUntil([&] { return Shown(PanelType::SponsorPopup); }));
  EXPECT_EQ(a.level, 1);
}

TEST_F(FacilitySceneTest, AnUnlockedStallRaisesABubbleAfterSixtySecondsAndCollectsItFiveSecondsAndAPulseLater) {
  ASSERT_TRUE(QuietPark());
  auto stall = MapData(1).stallDatas.at(0);
  Res().scoreNum = 100000;
  ASSERT_TRUE(StallSystem::Instance().Unlock(*stall));
  auto* scene = Map().stallObjectDic.at(1);
  EXPECT_TRUE(scene->stallImage->activeSelf());
  EXPECT_FALSE(scene->bubbleAnimation->activeSelf());
  const int32_t earning = StallSystem::Instance().Earnings(*stall).value();

  // kStep is 1/64 s, so 64 frames count one second exactly.
  Steps(60 * kSecond - 2);
  EXPECT_EQ(stall->bubbleStatus, 0);
  ASSERT_TRUE(RunUntil([&] { return stall->bubbleStatus == 1; }, 4));
  EXPECT_TRUE(scene->bubbleAnimation->activeSelf());
  const int32_t before = Banknotes();
  // 5 s of waiting, then the 0.2-s pulse (about 13 frames) before the payment.
  Steps(5 * kSecond + 13 - 4);
  EXPECT_EQ(stall->bubbleStatus, 1);
  ASSERT_TRUE(RunUntil([&] { return stall->bubbleStatus == 0; }, 8));
  EXPECT_FALSE(scene->bubbleAnimation->activeSelf());
  EXPECT_EQ(Banknotes(), before + earning);
}

TEST_F(FacilitySceneTest, ABubbleThatWaitedWhileUnboundIsShownAndCollectedOnBinding) {
  ASSERT_TRUE(QuietPark());
  auto stall = MapData(1).stallDatas.at(0);
  auto* scene = Map().stallObjectDic.at(1);
  scene->OnExitMap();
  Res().scoreNum = 100000;
  ASSERT_TRUE(StallSystem::Instance().Unlock(*stall));
  stall->SetBubbleStatus(1);  // came due while unbound: nobody showed it
  EXPECT_FALSE(scene->bubbleAnimation->activeSelf());
  scene->SetData(stall);
  EXPECT_TRUE(scene->bubbleAnimation->activeSelf());
  const int32_t before = Banknotes();
  Steps(5 * kSecond + 13 + 4);
  EXPECT_EQ(stall->bubbleStatus, 0);
  EXPECT_EQ(Banknotes(), before + StallSystem::Instance().Earnings(*stall).value());
  // Bound again and again, the record keeps one listener of each kind.
  scene->SetData(stall);
  scene->SetData(stall);
  EXPECT_EQ(stall->onChanged.Count(), 1u);
  EXPECT_EQ(stall->onBubbleChanged.Count(), 1u);
  scene->OnExitMap();
  EXPECT_EQ(stall->onChanged.Count(), 0u);
}

TEST_F(FacilitySceneTest, StallsOfMapsNotOnShowPayEverySixtyFiveSeconds) {
  ASSERT_TRUE(QuietPark());
  // Two stalls of map 2 unlocked; map 1, on show, has one too and gets no background credit.
  auto& m2 = MapData(2);
  if (m2.stallDatas.empty()) m2.stallDatas = StallSystem::Instance().CreateStallDataList(2);
  int32_t sum = 0;
  for (int i = 0; i < 2; ++i) {
    auto& s = *m2.stallDatas.at(static_cast<size_t>(i));
    s.isUnlock = true;
    s.status = 2;
    s.level = i + 2;
    sum += StallSystem::Instance().Earnings(s).value();
  }
  MapData(1).stallDatas.at(0)->isUnlock = true;
  MapData(1).stallDatas.at(0)->status = 2;
  // Bubbles are paid apart from the background income: keep them out of the count.
  for (auto* map : {&MapData(1), &m2})
    for (auto& s : map->stallDatas) s->countdown = -1000000;
  auto& notices = NoticeSystem::Instance().contentList;
  const std::string notice = "[" + m2.name + "]摊位总收入" + std::to_string(sum);
  // The task runs from the start of the game; wait for its next step, then time the one after.
  int32_t start = Banknotes();
  ASSERT_TRUE(RunUntil([&] { return Banknotes() != start; }, 66 * kSecond));
  EXPECT_EQ(Banknotes() - start, sum);
  ASSERT_FALSE(notices.empty());
  EXPECT_EQ(notices.back(), notice);
  start = Banknotes();
  Steps(65 * kSecond - 8);
  EXPECT_EQ(Banknotes(), start);
  ASSERT_TRUE(RunUntil([&] { return Banknotes() != start; }, 16));
  EXPECT_EQ(Banknotes() - start, sum);
  EXPECT_EQ(notices.back(), notice);
  for (const auto& n : notices) EXPECT_EQ(n.find("[" + MapData(1).name + "]"), std::string::npos) << n;
}

TEST_F(FacilitySceneTest, ThePostsGreeterFollowsItsStatus) {
  ASSERT_TRUE(QuietPark());
  auto post = MapData(1).hospitalityDatas.at(0);
  HospitalityObject* scene = Map().hospitalityObjectDic.at(1);
  ASSERT_NE(scene->skeletonAnimation, nullptr);
  eng::GameObject* greeter = scene->skeletonAnimation->gameObject();
  EXPECT_FALSE(greeter->activeSelf());
  Res().scoreNum = 100000;
  ASSERT_TRUE(HospitalitySystem::Instance().SetUp(*post));
  EXPECT_TRUE(greeter->activeSelf());
  EXPECT_FALSE(HospitalitySystem::Instance().virtualCameraMove) << "the post flew the camera to itself";
  HospitalitySystem::Instance().Accelerate(post);
  HospitalitySystem::Instance().Accelerate(post);
  ASSERT_EQ(post->status, 3);
  ASSERT_TRUE(HospitalitySystem::Instance().Completed(*post));
  auto track = scene->skeletonAnimation->animationState().GetCurrent(0);
  ASSERT_NE(track, nullptr);
  EXPECT_TRUE(track->loop);
  // A restored completed post loops its greeter when bound; bindings never pile up listeners.
  scene->SetData(post);
  scene->SetData(post);
  EXPECT_EQ(post->onStatusChange.Count(), 1u);
  scene->OnExitMap();
  EXPECT_EQ(post->onStatusChange.Count(), 0u);
}

TEST_F(FacilitySceneTest, PostsCountDownOnEveryMapAndShortenTheirMapsCrossings) {
  ASSERT_TRUE(QuietPark());
  const float base = TypeTime();
  auto post = MapData(1).hospitalityDatas.at(0);
  Res().scoreNum = 100000;
  ASSERT_TRUE(HospitalitySystem::Instance().SetUp(*post));
  EXPECT_FLOAT_EQ(NextCrossing(1), (1.0f - post->accelerate / 100.0f) * base);
  // A post of a map not on show counts down on the frame loop too: 3 s left, ready in the frame after 0.
  auto& m2 = MapData(2);
  if (m2.hospitalityDatas.empty()) m2.hospitalityDatas = HospitalitySystem::Instance().CreateHospitalityDataList(2);
  auto other = m2.hospitalityDatas.at(0);
  other->SetIsUnlock(true);
  other->SetStatus(2);
  other->countdown = 3;
  const int32_t before = post->countdown;
  Steps(3 * kSecond);
  EXPECT_EQ(other->countdown, 0);
  EXPECT_EQ(other->status, 2);
  Steps(1);
  EXPECT_EQ(other->status, 3);
  EXPECT_EQ(post->countdown, before - 3);
  // The other map's post does not touch map 1's crossings.
  EXPECT_FLOAT_EQ(NextCrossing(1), (1.0f - post->accelerate / 100.0f) * base);
}

TEST_F(FacilitySceneTest, EveryShownPanelIsCountedUntilItHides) {
  ASSERT_TRUE(QuietPark());
  MainManager& mm = MM();
  const int32_t before = mm.followFlagCount;
  UISystem::Instance().OpenPanelDetached(PanelType::DiamondGainPopup);
  ASSERT_TRUE(RunUntil([&] { return Shown(PanelType::DiamondGainPopup); }));
  EXPECT_EQ(mm.followFlagCount, before + 1);
  UISystem::Instance().ClosePanel(PanelType::DiamondGainPopup);
  EXPECT_EQ(mm.followFlagCount, before);
  UISystem::Instance().ClosePanel(PanelType::DiamondGainPopup);  // hidden already
  EXPECT_EQ(mm.followFlagCount, before);
}

}  // namespace
