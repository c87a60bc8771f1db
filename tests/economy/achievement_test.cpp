/*
 * Checks the four achievement chains, from measuring the player's progress to claiming a reward in
 * the popup. A check reads the player data, writes the progress texts and the finish flag into the
 * record of its type and raises the red dot event. SetNextAchievement moves a record to the next
 * row of its chain or marks the chain as exhausted. The popup draws these records, and a claim
 * adds the row's reward to offlineMaxTime, advances the record and checks it again.
 */
#include <functional>
#include <string>

#include "app/common_manager.h"
#include "economy/achievement_popup.h"
#include "economy/achievement_system.h"
#include "economy/main_manager.h"
#include "park/touris_system.h"
#include "progress_fixture.h"

using econ_test::Player;
using game::AchievementData;
using game::AchievementSystem;
using game::Events;
using game::MainManager;
using progress_test::EventLog;
using progress_test::ProgressGameTest;
using progress_test::ProgressTest;

namespace {

MainManager& MM() { return MainManager::Instance(); }
// Types and map indexes count from 1 and the vectors from 0, so type 3 is element 2. at() throws
// on a bad index instead of reading past the end.
AchievementData& Step(int type) { return *Player().achievementDatas.at(static_cast<size_t>(type - 1)); }
game::MapData& Map(int32_t index) { return *Player().mapDatas.at(static_cast<size_t>(index - 1)); }

void Check(int type) {
  switch (type) {
    case 1:
      return MM().CheckIfAchievementIsTypeOne();
    case 2:
      return MM().CheckIfAchievementIsTypeTwo();
    case 3:
      return MM().CheckIfAchievementIsTypeThree();
    // Any number outside 1 to 3 lands here, so callers have to keep to types 1 to 4.
    default:
      return MM().CheckIfAchievementIsTypeFour();
  }
}

// The type three measure needs both an open gate and its first device bought, so the two are set
// apart. The gate must have at least one device.
void OpenGate(game::GateData& g, bool firstDeviceBought) {
  g.status = 1;
  g.deviceItemDatas.front()->status = firstDeviceBought ? 1 : 0;
}

}  // namespace

TEST_F(ProgressTest, EachAchievementMeasureCountsWhatItShould) {
  struct Case {
    int type;
    std::function<void()> arrange;
    int32_t measure;
  };
  // The cases share one player and their changes pile up, which works because each type measures
  // different data. Type one adds a single tourist type and expects 3, as a new player already
  // owns two.
  const std::vector<Case> cases = {
      {1,
       [] { Player().tourisDatas.push_back(game::TourisSystem::Instance().UnlockTourisData("1003")); },
       3},
      {2,
       [] {
         // Levels of unlocked items add up across maps: 3 + 2 = 5, without the locked 4.
         Map(1).ambienceDatas[0]->isUnlock = true;
         Map(1).ambienceDatas[0]->level = 3;
         Map(1).ambienceDatas[1]->level = 4;  // locked: not counted
         Map(2).ambienceDatas[0]->isUnlock = true;
         Map(2).ambienceDatas[0]->level = 2;
       },
       5},
      {3,
       [] {
         // Gates 0 to 2 count. The open gate behind the stop and the one on map 2 are not added,
         // so the measure is 3.
         for (size_t g = 0; g < 3; ++g) OpenGate(*Map(1).gateDatas[g], true);
         OpenGate(*Map(1).gateDatas[3], false);  // opened, first device not bought: the count stops
         OpenGate(*Map(1).gateDatas[4], true);
         OpenGate(*Map(2).gateDatas[0], true);
       },
       3},
      {4,
       [] {
         // Levels of hired employees add up across maps: 4 + 2 = 6, without the 7 of the one not
         // hired.
         Map(1).employeeDatas[0]->isUnlock = true;
         Map(1).employeeDatas[0]->level = 4;
         Map(1).employeeDatas[1]->level = 7;  // not hired: not counted
         Map(2).employeeDatas[2]->isUnlock = true;
         Map(2).employeeDatas[2]->level = 2;
       },
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    c.arrange();
    // 1000 lies above all four measures, which keeps the step unfinished for the first check.
    Step(c.type).targetNum = 1000;
    EventLog events;
    Check(c.type);
    EXPECT_EQ(Step(c.type).finishedStr, std::to_string(c.measure));
    EXPECT_EQ(Step(c.type).targetStr, "1000");
    EXPECT_FALSE(Step(c.type).isFinish);
    EXPECT_EQ(events.Count(Events::CallAchievementRedDotUpdate), 1);

    // The target now equals the measure: reaching it exactly is enough to finish.
    Step(c.type).targetNum = c.measure;
    Check(c.type);
    EXPECT_TRUE(Step(c.type).isFinish);
    EXPECT_EQ(Step(c.type).finishedStr, std::to_string(c.measure));
    events.Clear();
    Check(c.type);
    EXPECT_TRUE(events.log.empty()) << "a finished, unclaimed step raises nothing";
  }
}

TEST_F(ProgressTest, EveryChainAdvancesRowByRowAndEndsExhausted) {
  auto& sys = AchievementSystem::Instance();
  sys.InitSystem();
  for (int type = 1; type <= 4; ++type) {
    SCOPED_TRACE(type);
    const auto& chain = *sys.GetChain(type);
    AchievementData& a = Step(type);
    ASSERT_EQ(a.currentID, chain.front()->id);
    // The record starts on row 0, so the first advance has to land on row 1.
    for (size_t i = 1; i < chain.size(); ++i) {
      a.isFinish = true;
      // The marker shows whether advancing touches the texts; it must still be there afterwards.
      a.finishedStr = "x";
      ASSERT_TRUE(sys.SetNextAchievement(a));
      EXPECT_EQ(a.currentID, chain[i]->id);
      EXPECT_EQ(a.targetNum, chain[i]->targetNum);
      EXPECT_EQ(a.rewardTime, chain[i]->rewardTime);
      EXPECT_FALSE(a.isFinish);
      EXPECT_EQ(a.finishedStr, "x") << "the texts wait for the next check";
    }
    // With no row left the call returns false and marks the record: id "10000", type 0 and the
    // finish flag set.
    EXPECT_FALSE(sys.SetNextAchievement(a));
    EXPECT_EQ(a.currentID, "10000");
    EXPECT_EQ(a.type, 0);
    EXPECT_TRUE(a.isFinish);
    const std::string shown = a.finishedStr;
    EventLog events;
    Check(type);
    // An exhausted record still raises the red dot event, unlike a step that is finished but
    // unclaimed, and its texts stay as they were.
    EXPECT_EQ(events.log, std::vector<std::string>{Events::CallAchievementRedDotUpdate});
    EXPECT_EQ(a.finishedStr, shown);
  }
}

TEST_F(ProgressTest, AnIdOutsideItsChainContinuesAtTheChainsSecondRow) {
  auto& sys = AchievementSystem::Instance();
  AchievementData& a = Step(2);
  // An id found nowhere in the chain is treated as if the record stood on the first row, so the
  // next one is at index 1.
  a.currentID = "2999";
  ASSERT_TRUE(sys.SetNextAchievement(a));
  EXPECT_EQ(a.currentID, sys.GetChain(2)->at(1)->id);
}

// ------------------------------------------------------------------ the popup

namespace {
class AchievementPopupTest : public ProgressGameTest {
 protected:
  game::AchievementPopup* Popup() { return Panel<game::AchievementPopup>(game::PanelType::AchievementPopup); }
};
}  // namespace

TEST_F(AchievementPopupTest, AClaimRaisesTheCapMovesOnAndReChecks) {
  MM().BoundAchievementEventsAndInitCheckAchievement();
  // Five types owned: step 1 (3 types) is met, and so is step 2 (4 types) behind it.
  for (const char* id : {"1003", "1004", "1005"})
    Player().tourisDatas.push_back(game::TourisSystem::Instance().UnlockTourisData(id));
  // Pushing into the vector raises no event, so the checks are run by hand before the popup reads
  // the records.
  MM().CheckAllAchievement();
  Open(game::PanelType::AchievementPopup);
  game::AchievementPopup* p = Popup();
  auto& tourist = p->lines[0];
  auto& gate = p->lines[2];
  EXPECT_EQ(p->tipText->text, "已累计0分钟离线收益时长");
  EXPECT_EQ(tourist.profitDes->text, "离线收益上限 +30分钟");
  // Five types are owned but the progress is capped at the target, hence 3/3. The number's colour
  // changes with whether the target is met.
  EXPECT_EQ(tourist.pogressText->text, "<color=#6D5252>3</color>/3");
  EXPECT_TRUE(Shown(tourist.reachBtn));
  EXPECT_FALSE(Shown(tourist.reachGrey));
  EXPECT_EQ(gate.pogressText->text, "<color=#B93434>1</color>/2");
  EXPECT_FALSE(Shown(gate.reachBtn));
  EXPECT_TRUE(Shown(gate.reachGrey));

  EventLog events;
  ASSERT_FALSE(gate.reachBtn->Press()) << "hidden";
  p->OnGateReachBtnBeClick();  // and a claim reaching the handler anyway pays nothing
  EXPECT_EQ(Player().offlineMaxTime, 0);
  EXPECT_EQ(Step(3).currentID, "3001");

  ASSERT_TRUE(tourist.reachBtn->Press());
  EXPECT_EQ(Player().offlineMaxTime, 30);
  EXPECT_EQ(Step(1).currentID, "1002");
  EXPECT_TRUE(Step(1).isFinish) << "five types meet the next step at once";
  // The tip names the reward of the row just claimed, although the record has already moved on.
  EXPECT_EQ(game::CommonManager::Instance().tipsPanelParam->message, "离线收益上限 +30分钟");
  EXPECT_EQ(p->tipText->text, "已累计30分钟离线收益时长");
  EXPECT_EQ(tourist.pogressText->text, "<color=#6D5252>4</color>/4");
  EXPECT_EQ(events.Count(Events::onAchieveInfoChange), 1);

  ASSERT_TRUE(tourist.reachBtn->Press());  // row 1002: +30, then 1003 needs exactly 5
  ASSERT_TRUE(tourist.reachBtn->Press());  // row 1003: +60, then 1004 needs 6
  // The rewards of three rows add up: 30 + 30 + 60 = 120.
  EXPECT_EQ(Player().offlineMaxTime, 120);
  EXPECT_EQ(game::CommonManager::Instance().tipsPanelParam->message, "离线收益上限 +60分钟");
  EXPECT_EQ(tourist.pogressText->text, "<color=#B93434>5</color>/6");
  EXPECT_FALSE(Shown(tourist.reachBtn));
  EXPECT_TRUE(Shown(tourist.reachGrey));
}

TEST_F(AchievementPopupTest, AnExhaustedChainShowsNeitherRewardButtonNorProgress) {
  // Sets by hand the state that SetNextAchievement leaves at the end of a chain.
  AchievementData& a = Step(4);
  a.isFinish = true;
  a.type = 0;
  a.currentID = "10000";
  Open(game::PanelType::AchievementPopup);
  auto& line = Popup()->lines[3];
  EXPECT_FALSE(Shown(line.profitDes));
  EXPECT_FALSE(Shown(line.reachBtn));
  EXPECT_FALSE(Shown(line.pogressText));
  EXPECT_FALSE(Shown(line.reachGrey));
  // The finish flag is set here as well, so the handler cannot pay on that flag alone.
  Popup()->OnEmployeeReachBtnBeClick();
  EXPECT_EQ(Player().offlineMaxTime, 0);
}
