/*
 * Checks missions from loading through progress and claim to the end of the chain, first on the
 * player record and then through the mission popup. The tests and the managers work on one shared
 * record, so a test loads a row, edits the record, then raises the matching event or calls a check
 * directly. The check writes the progress texts and the finished flag into the current mission,
 * and a claim pays the reward and moves on to the next row. The mission events have to be bound
 * before a raised event can count, which MissionTest does in SetUp and the first popup test does
 * itself.
 */
#include <functional>
#include <string>

#include "app/game_setting.h"
#include "config/config_service.h"
#include "economy/main_manager.h"
#include "economy/mission_popup.h"
#include "economy/mission_system.h"
#include "economy/sponsor_popup.h"
#include "park/touris_system.h"
#include "progress_fixture.h"

using econ_test::Player;
using econ_test::Res;
using game::Events;
using game::MainManager;
using game::MissionData;
using game::MissionSystem;
using progress_test::EventLog;
using progress_test::ProgressGameTest;
using progress_test::ProgressTest;

namespace {

MainManager& MM() { return MainManager::Instance(); }
// Looks the mission up in the record at each call, so it follows a replaced missionData. A
// reference kept from before LoadRow would not.
MissionData& Mission() { return *Player().missionData; }
void Raise(const char* name) { game::EventService::Instance().CallEvent(name); }

// Makes the table row the current mission, as a claim of its predecessor would.
void LoadRow(int id) {
  // A fresh object keeps the finished flag and counts of an earlier mission out of this one.
  // SetNextMission moves one id on, so row 1006 is reached by starting from "1005". A failed
  // ASSERT here leaves only LoadRow, not the calling test.
  Player().missionData = std::make_shared<MissionData>();
  Mission().currentID = std::to_string(id - 1);
  ASSERT_TRUE(MissionSystem::Instance().SetNextMission(Mission())) << id;
  ASSERT_EQ(Mission().currentID, std::to_string(id));
}

// An item id other than "1000" and "1001" is taken as score.
int32_t Balance(const std::string& item) {
  if (item == "1000") return Res().bankNoteNum;
  if (item == "1001") return Res().diamondNum;
  return Res().scoreNum;
}

// Map indexes count from 1 and the list from 0. An index of 0 or past the end makes at() throw
// instead of reading outside the list.
game::MapData& Map(int32_t index) { return *Player().mapDatas.at(static_cast<size_t>(index - 1)); }

class MissionTest : public ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    MM().BoundMissionEventsAndInitCheckMission();
  }
};

}  // namespace

// Each kind: open at first, finished once its goal is met through its own event, then the claim
// pays the row's reward and loads the next row.
TEST_F(MissionTest, EveryKindCountsCompletesPaysAndAdvances) {
  // meet gets the live mission and takes its goal from the loaded row, so the table may change a
  // target without a change here, as long as the open texts still hold.
  struct Case {
    int rowId;
    int kind;
    std::string openFinished, openTarget;  // the texts while the goal is open
    std::function<void(const MissionData&)> meet;  // makes the goal true and raises the event
  };
  const std::vector<Case> cases = {
      {1006, 1, "0", "500", [](const MissionData& m) { MM().AddBankNoteNum(m.targetNum); }},
      {1001, 2, "0", "1",
       [](const MissionData& m) {
         // A gate target packs gate and level into one number, eight levels to a gate. Target 4
         // gives position (4 - 1) / 8 = 0 and level 3 % 8 + 1 = 4.
         Map(m.targetMapIndex).gateDatas.at(static_cast<size_t>((m.targetNum - 1) / 8))->SetLevel((m.targetNum - 1) % 8 + 1);
         Raise(Events::mOnGateChange);
       }},
      {1008, 3, "0", "1",
       [](const MissionData& m) {
         Player().totalAdNum = m.targetNum;
         Raise(Events::mOnAdvertisingChange);
       }},
      {1005, 4, "0", "2",
       [](const MissionData& m) {
         auto& e = *Map(m.targetMapIndex).employeeDatas.at(static_cast<size_t>(m.targetIndex - 1));
         e.isUnlock = true;
         e.level = m.targetNum;
         Raise(Events::mOnEmployeeChange);
       }},
      {1087, 5, "0", "1",
       [](const MissionData& m) {
         // This kind counts employees whose cultivateStatus is 2, so as many of them are set as
         // the target asks for.
         for (int i = 0; i < m.targetNum; ++i) Map(1).employeeDatas.at(static_cast<size_t>(i))->cultivateStatus = 2;
         Raise(Events::mOnEmployeeChange);
       }},
      {1002, 6, "0", "1",
       [](const MissionData& m) {
         Player().tourisDatas.push_back(game::TourisSystem::Instance().UnlockTourisData(std::to_string(m.targetNum)));
         Raise(Events::mOnTouristUnlock);
       }},
      {1011, 7, "0", "5",
       [](const MissionData& m) {
         auto& a = *Map(m.targetMapIndex).ambienceDatas.at(static_cast<size_t>(m.targetIndex - 1));
         a.isUnlock = true;
         a.level = m.targetNum;
         Raise(Events::mOnAmbienceLvUp);
       }},
      {1003, 8, "0", "1",
       [](const MissionData& m) {
         Player().tourisDatas.front()->level = m.targetNum;
         Raise(Events::mOnTouristLvUp);
       }},
  };
  // LoadRow replaces only the mission, so what one case changes in the player record is still
  // there for the cases after it.
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    LoadRow(c.rowId);
    ASSERT_EQ(Mission().type, c.kind);
    // Created after LoadRow, so that events raised while loading are not part of the count.
    EventLog events;
    MM().CheckAllMission();
    EXPECT_FALSE(Mission().isFinish);
    EXPECT_EQ(Mission().finishedStr, c.openFinished);
    EXPECT_EQ(Mission().targetStr, c.openTarget);
    EXPECT_EQ(events.Count(Events::onCurrentMissionChange), 1) << "only the mission's own kind reports";

    c.meet(Mission());
    EXPECT_TRUE(Mission().isFinish);
    // Once finished, both texts show targetNum, even for kinds that read 0/1 while open.
    EXPECT_EQ(Mission().finishedStr, std::to_string(Mission().targetNum));
    EXPECT_EQ(Mission().targetStr, Mission().finishedStr);

    // The reward is read before the claim, because Mission() shows the next row afterwards. The
    // balance is read after meet, since the banknote case earns notes to reach its goal.
    const std::string item = Mission().rewardID;
    const int32_t before = Balance(item);
    const int32_t reward = Mission().rewardNum;
    MM().GetMissionRewardAndSetNextMission();
    EXPECT_EQ(Balance(item), before + reward);
    EXPECT_EQ(Mission().currentID, std::to_string(c.rowId + 1));
  }
}

TEST_F(MissionTest, BanknotesCountOnlyWhileTheMissionRunsAndPaymentsDoNotLowerIt) {
  MM().AddBankNoteNum(1000);  // earned before the mission is current
  LoadRow(1006);
  // A small target keeps the sums short: 30 + 30 = 60, the payment of 40 takes nothing off, and 50
  // more makes 110.
  Mission().targetNum = 100;
  EventLog events;
  MM().AddBankNoteNum(30);
  EXPECT_EQ(Mission().finishedStr + "/" + Mission().targetStr, "30/100");
  MM().AddBankNoteNum(30);
  ASSERT_TRUE(MM().ReduceBankNoteNum(40));
  EXPECT_EQ(Mission().finishedStr + "/" + Mission().targetStr, "60/100");
  MM().AddBankNoteNum(50);
  // The text stops at the target while finishedNum keeps the full 110, as the last line of this
  // test shows.
  EXPECT_EQ(Mission().finishedStr + "/" + Mission().targetStr, "100/100");
  EXPECT_TRUE(Mission().isFinish);
  // One change for each of the three earnings; the payment raises none.
  EXPECT_EQ(events.Count(Events::onCurrentMissionChange), 3);
  MM().AddBankNoteNum(5);
  EXPECT_EQ(Mission().finishedNum, 110) << "a finished mission counts no more";
}

TEST_F(MissionTest, GateMissionsDecodeTheGateAndTheDevice) {
  struct Case {
    int32_t t;
    size_t gate;
    int32_t level;
  };
  const auto& devices = *game::ConfigService::Instance().gateDeviceConfig;
  // The edges of the packing: 9 is the first level of the second gate, 16 its last, and 8 the last
  // level of the first gate.
  for (const Case& c : {Case{9, 1, 1}, Case{16, 1, 8}, Case{8, 0, 8}}) {
    SCOPED_TRACE(c.t);
    LoadRow(1001);
    Mission().targetNum = c.t;
    // The name was built from the row's own target when it was loaded, so it has to be rebuilt
    // after targetNum is changed by hand.
    MissionSystem::Instance().ReSetMissionName(Mission());
    EXPECT_EQ(Mission().name, "解锁[" + devices.GetDataByID(std::to_string((c.t - 1) % 8 + 1))->Map1GatePartName + "]");
    // Clears what the previous case left behind, as a gate still at level 8 could meet the next
    // target at once.
    for (auto& g : Map(1).gateDatas) g->level = 0;
    // One level short of the goal. The text stays 0/1 even at level 7 of 8, so a gate mission
    // shows no partial progress.
    Map(1).gateDatas[c.gate]->level = c.level - 1;
    MM().CheckIfMissionIsTypeTwo();
    EXPECT_FALSE(Mission().isFinish);
    EXPECT_EQ(Mission().finishedStr + "/" + Mission().targetStr, "0/1");
    Map(1).gateDatas[c.gate == 0 ? 1 : 0]->level = 8;  // another gate never counts
    MM().CheckIfMissionIsTypeTwo();
    EXPECT_FALSE(Mission().isFinish);
    Map(1).gateDatas[c.gate]->level = c.level;
    MM().CheckIfMissionIsTypeTwo();
    EXPECT_TRUE(Mission().isFinish);
  }
}

TEST_F(MissionTest, LevelMissionsTestTheLevelAloneAndShowZeroUntilHired) {
  LoadRow(1005);  // employee 1 of map 1 to level 2
  auto& e = *Map(1).employeeDatas[0];
  // An employee not yet hired has level 1 in the record, but the text must show 0 for it.
  e.isUnlock = false;
  e.level = 1;
  MM().CheckIfMissionIsTypeFour();
  EXPECT_EQ(Mission().finishedStr + "/" + Mission().targetStr, "0/2");
  e.level = 2;
  MM().CheckIfMissionIsTypeFour();
  EXPECT_TRUE(Mission().isFinish) << "not hired, but at the level";

  LoadRow(1011);  // environment item 1 of map 1 to level 5
  auto& a = *Map(1).ambienceDatas[0];
  a.isUnlock = true;
  a.level = 3;
  MM().CheckIfMissionIsTypeSeven();
  EXPECT_EQ(Mission().finishedStr + "/" + Mission().targetStr, "3/5");
  a.level = 5;
  MM().CheckIfMissionIsTypeSeven();
  EXPECT_EQ(Mission().finishedStr + "/" + Mission().targetStr, "5/5");
  EXPECT_TRUE(Mission().isFinish);
}

TEST_F(MissionTest, AMiniGameTouristMissionFinishesAtOnceWhileTheMiniGameIsOff) {
  LoadRow(1023);
  ASSERT_EQ(Mission().targetIndex, 10);
  MM().CheckIfMissionIsTypeSix();
  EXPECT_FALSE(Mission().isFinish);
  // The flag is the only thing that changes between the two checks, so it alone finishes the
  // mission with targetIndex 10.
  game::GameSetting::openLevel = false;
  MM().CheckIfMissionIsTypeSix();
  EXPECT_TRUE(Mission().isFinish);
}

TEST_F(MissionTest, ASuccessorAlreadyMetShowsFinishedRightAfterTheClaim) {
  LoadRow(1007);
  // Set by hand to make row 1007 claimable without playing it through.
  Mission().isFinish = true;
  // Changed without raising an event, so the finished state of row 1008 has to come from the claim
  // itself.
  Player().totalAdNum = 1;  // row 1008: one contract
  const int32_t notes = Res().bankNoteNum;
  MM().GetMissionRewardAndSetNextMission();
  EXPECT_EQ(Res().bankNoteNum, notes + 200);
  EXPECT_EQ(Mission().currentID, "1008");
  EXPECT_EQ(Mission().name, "广告招商满1次");
  EXPECT_TRUE(Mission().isFinish);
  EXPECT_EQ(Mission().finishedStr + "/" + Mission().targetStr, "1/1");
}

TEST_F(MissionTest, TheChainEndsCleanlyAndThenClaimsNothing) {
  const auto& rows = game::ConfigService::Instance().missionConfig->GetDataList();
  const int last = std::stoi(rows.back().id);
  LoadRow(last);
  Mission().isFinish = true;
  MM().GetMissionRewardAndSetNextMission();
  // The id moves one past the last row while type 0 marks the ended chain.
  EXPECT_EQ(Mission().currentID, std::to_string(last + 1));
  EXPECT_EQ(Mission().type, 0);
  EXPECT_EQ(Mission().name, "全部完成");
  EXPECT_TRUE(Mission().isFinish);

  // A copy of the values, not of the pointer, so later changes to the record cannot alter what is
  // compared.
  const auto paid = *Player().ResouceData;
  EventLog events;
  MM().GetMissionRewardAndSetNextMission();
  // Adding 0 goes through the earning path without moving the balance, so the comparisons below
  // stay valid.
  MM().AddBankNoteNum(0);
  EXPECT_EQ(Res().bankNoteNum, paid.bankNoteNum);
  EXPECT_EQ(Res().diamondNum, paid.diamondNum);
  EXPECT_EQ(Res().scoreNum, paid.scoreNum);
  EXPECT_EQ(Mission().currentID, std::to_string(last + 1));
  EXPECT_EQ(events.Count(Events::onCurrentMissionChange), 0) << "the checks of an ended chain stay silent";
  MM().CheckAllMission();
  EXPECT_EQ(events.Count(Events::onCurrentMissionChange), 1);
}

TEST_F(MissionTest, IdsFromOutsideThatAreNotNumbersOrRowsNeverRunTheChecks) {
  for (const char* id : {"abc", "", "99999", "1003x"}) {
    SCOPED_TRACE(id);
    LoadRow(1008);
    // Only the id is spoilt; kind and target stay those of row 1008, and five contracts would meet
    // them. "1003x" must not pass as 1003 on the strength of its leading digits.
    Mission().currentID = id;
    Player().totalAdNum = 5;
    EventLog events;
    EXPECT_NO_THROW(MM().CheckAllMission());
    EXPECT_FALSE(Mission().isFinish);
    // CheckAllMission still reports its one change although no check ran.
    EXPECT_EQ(events.Count(Events::onCurrentMissionChange), 1);
    Raise(Events::mOnAdvertisingChange);
    EXPECT_FALSE(Mission().isFinish);
  }
  // A number written with a leading zero is read as the number.
  LoadRow(1008);
  Mission().currentID = "01008";
  Player().totalAdNum = 1;
  MM().CheckAllMission();
  EXPECT_TRUE(Mission().isFinish);
  // A bad id has no successor: the chain ends with the id kept.
  Mission().currentID = "abc";
  // Unlike the end of the table, where the id moves one on, a bad id has no number to count from
  // and is kept.
  EXPECT_FALSE(MissionSystem::Instance().SetNextMission(Mission()));
  EXPECT_EQ(Mission().currentID, "abc");
  EXPECT_EQ(Mission().type, 0);
}

TEST_F(MissionTest, MissionsOnMapsOrPositionsTheRecordLacksStayOpen) {
  LoadRow(1005);
  Mission().targetMapIndex = 9;
  EXPECT_NO_THROW(MM().CheckIfMissionIsTypeFour());
  EXPECT_EQ(Mission().finishedStr, "0");
  Mission().targetMapIndex = 1;
  Mission().targetIndex = 99;
  EXPECT_NO_THROW(MM().CheckIfMissionIsTypeFour());
  LoadRow(1001);
  // 320 unpacks to position 319 / 8 = 39, far beyond the gates of the map.
  Mission().targetNum = 8 * 40;  // gate 40
  EXPECT_NO_THROW(MM().CheckIfMissionIsTypeTwo());
  // By the same formula 0 would give position 0 and level 0, which a closed gate already has, so
  // the mission must be refused rather than counted as met.
  Mission().targetNum = 0;
  EXPECT_NO_THROW(MM().CheckIfMissionIsTypeTwo());
  EXPECT_FALSE(Mission().isFinish);
}

// ------------------------------------------------------------------ the popup

namespace {
class MissionPopupTest : public ProgressGameTest {
 protected:
  game::MissionPopup* Popup() { return Panel<game::MissionPopup>(game::PanelType::MissionPopup); }
};
}  // namespace

TEST_F(MissionPopupTest, ShowsTheMissionAndItsStateAndClaimsTheRecordAtTheClick) {
  MM().BoundMissionEventsAndInitCheckMission();
  Open(game::PanelType::MissionPopup);
  game::MissionPopup* p = Popup();
  EXPECT_EQ(p->missionNameText->text, Mission().name);
  EXPECT_EQ(p->finishedNumText->text, "<color=#C85D5D>0</color>");
  EXPECT_EQ(p->targetNumText->text, "/1");
  EXPECT_EQ(p->rewardText->text, "x100");
  EXPECT_TRUE(Shown(p->goToBtn));
  EXPECT_FALSE(Shown(p->finishBtn));
  // The icon's sprite is not there at once, so frames are run until it arrives.
  ASSERT_TRUE(RunUntil([p] { return p->icon->sprite() != nullptr; }));
  EXPECT_EQ(p->icon->spritePath(), MissionSystem::kBigBankNoteSprite);

  // The mission finishes while the popup is open: it redraws on the change.
  Map(1).gateDatas[0]->SetLevel(4);
  Raise(Events::mOnGateChange);
  // Row 1001 has target 4, the fourth level of the first gate. The open text 0/1 turns into 4/4,
  // and the colour changes with the state.
  EXPECT_EQ(p->finishedNumText->text, "<color=#63AD3A>4</color>");
  EXPECT_EQ(p->targetNumText->text, "/4");
  EXPECT_TRUE(Shown(p->finishBtn));
  EXPECT_FALSE(Shown(p->goToBtn));

  // The server stores an unmet mission: the open popup must not pay for the old one.
  auto replaced = std::make_shared<MissionData>(Mission());
  replaced->isFinish = false;
  // Swapped in without an event, so the popup still offers the finish button of the old mission.
  // The press has to consult the record, pay nothing and close.
  Player().missionData = replaced;
  const int32_t notes = Res().bankNoteNum;
  ASSERT_TRUE(p->finishBtn->Press());
  EXPECT_EQ(Res().bankNoteNum, notes);
  EXPECT_EQ(Mission().currentID, "1001");
  EXPECT_FALSE(p->isShow);

  replaced->isFinish = true;
  Open(game::PanelType::MissionPopup);
  ASSERT_TRUE(p->finishBtn->Press());
  EXPECT_EQ(Res().bankNoteNum, notes + 100);
  EXPECT_EQ(Mission().currentID, "1002");
  EXPECT_EQ(p->missionNameText->text, Mission().name) << "redrawn on the change even while hidden";
  ASSERT_TRUE(RunUntil([] { return IconsOn(game::PropItemSystem::kBankNoteIcon) == 6; }));
}

TEST_F(MissionPopupTest, GoToOpensTheScreenOfTheKind) {
  struct Case {
    int kind;
    int32_t map;
    int32_t targetIndex;
    game::PanelType expected;
  };
  // With map 2 locked, a gate mission there leads to the map popup, while one on the open map 1
  // leads to the device popup.
  Map(2).isUnlock = false;
  for (const Case& c : {Case{1, 0, 0, game::PanelType::SponsorPopup}, Case{2, 2, 0, game::PanelType::MapPopup},
                        Case{2, 1, 0, game::PanelType::DevicePopup}, Case{6, 0, 10, game::PanelType::LevelSelectPopup},
                        Case{8, 0, 0, game::PanelType::TouristChartPopup}}) {
    SCOPED_TRACE(c.kind);
    // Row 1001 only supplies a valid mission; the fields that choose the screen are overwritten
    // below.
    LoadRow(1001);
    Mission().type = c.kind;
    Mission().targetMapIndex = c.map;
    Mission().targetIndex = c.targetIndex;
    Open(game::PanelType::MissionPopup);
    ASSERT_TRUE(Popup()->goToBtn->Press());
    ASSERT_TRUE(RunUntil([&] { return game::UISystem::Instance().CachedShown(c.expected) != nullptr; }));
    EXPECT_TRUE(Popup()->isShow) << "the mission popup stays beneath";
    if (c.expected == game::PanelType::DevicePopup) {
      EXPECT_EQ(Popup()->sceneParameter->mapIndex, 1);
    }
    if (c.expected == game::PanelType::SponsorPopup) {
      EXPECT_FALSE(Panel<game::SponsorPopup>(game::PanelType::SponsorPopup)->isCoolingTime);
    }
    // Closes the opened screen so that the next case does not start with it on top of the mission
    // popup.
    game::UISystem::Instance().ClosePanel(c.expected);
  }
}
