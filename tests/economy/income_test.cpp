/*
 * Covers three sources of bank notes besides the gates on the current map: the sponsor popup with
 * its cooling time, the offer for time spent offline, and the income of other unlocked maps. Popup
 * tests open the panel in a whole game, press its buttons and compare the balance before and
 * after. The rules for cooling and for amounts are also checked directly, without a popup. Config
 * rows are overwritten in the fixtures where a test needs round numbers, and time moves by setting
 * the clock or running frames.
 */
#include <limits>
#include <string>

#include "app/common_manager.h"
#include "config/config_service.h"
#include "economy/ad_system.h"
#include "economy/notice_system.h"
#include "economy/offline_revenue_popup.h"
#include "economy/offline_revenue_system.h"
#include "economy/sponsor_popup.h"
#include "economy/sponsor_system.h"
#include "host/startup/game_controller.h"
#include "park/touris_system.h"
#include "progress_fixture.h"

using econ_test::Player;
using econ_test::Res;
using game::Events;
using game::OfflineRevenuePopup;
using game::SponsorPopup;
using game::SponsorPopupParameter;
using game::SponsorSystem;
using progress_test::EventLog;
using progress_test::ProgressGameTest;
using progress_test::ProgressTest;

namespace {

game::SponsorData& Sponsor() { return *Player().sponsorData; }

// Fails at once, inside PlayAd, and drops the success callback, so no reward can arrive later.
class FailingAd : public game::IAdInterface {
 public:
  void Init() override {}
  void PlayAd(game::AdType, std::function<void()>, std::function<void()> failed) override {
    if (failed) failed();
  }
};

// True stands for an opening from the sponsor button, which starts the cooling afterwards; false
// for an opening from a shortage of bank notes, which does not.
std::shared_ptr<SponsorPopupParameter> Param(bool cooling) {
  auto p = std::make_shared<SponsorPopupParameter>();
  p->isCoolingTime = cooling;
  return p;
}

}  // namespace

// ------------------------------------------------------------------ sponsor

TEST_F(ProgressTest, TheSponsorCoolsForMoreThanTwoMinutes) {
  struct Case {
    std::string start;
    // Where a row expects a change, the status starts at the opposite value, so a call that does
    // nothing cannot pass.
    int32_t before, after;
  };
  // The rows at the limit differ by one millisecond, so they rely on HandleData reading this same
  // time.
  const int64_t now = SponsorSystem::GetTimestamp();
  // Exactly 120000 ms still cools and 120001 is over; a start in the future cools as well. Text
  // that is not a usable number leaves the status as it was: "12ab" is not read as 12, which would
  // be long past and give 1, and the overlong number keeps its 1.
  const std::vector<Case> cases = {
      {"0", 0, 0},
      {"", 1, 1},
      {std::to_string(now - 120000), 1, 0},
      {std::to_string(now - 120001), 0, 1},
      {std::to_string(now + 5000), 1, 0},
      {"12ab", 0, 0},
      {"99999999999999999999999", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    Sponsor().status = c.before;
    SponsorSystem::Instance().HandleData(c.start);
    EXPECT_EQ(Sponsor().status, c.after);
  }
}

namespace {
class SponsorPopupTest : public ProgressGameTest {
 protected:
  SponsorPopup* Popup() { return Panel<SponsorPopup>(game::PanelType::SponsorPopup); }
};
}  // namespace

TEST_F(SponsorPopupTest, FromTheButtonItPaysByScoreThenCoolsAndFromAShortageItOnlyPays) {
  const auto& rows = game::ConfigService::Instance().sponsorConfig->GetDataList();
  // This score has its own row in the table, the one with ID "10" read below.
  Res().scoreNum = 10;
  Open(game::PanelType::SponsorPopup, Param(true));
  SponsorPopup* p = Popup();
  const int32_t addNum = game::ConfigService::Instance().sponsorConfig->GetDataByID("10")->addNum;
  EXPECT_EQ(p->numText->text, "+" + std::to_string(addNum));

  EventLog events;
  const int32_t notes = Res().bankNoteNum;
  ASSERT_TRUE(p->getButton->Press());
  EXPECT_EQ(Res().bankNoteNum, notes + addNum);
  // The start is kept as a timestamp in milliseconds written as text, the form that HandleData
  // reads back.
  EXPECT_EQ(Sponsor().coolingStartTime, std::to_string(SponsorSystem::GetTimestamp()));
  EXPECT_EQ(Sponsor().status, 0);
  EXPECT_EQ(events.Count(Events::onSponsorInfoChange), 1);
  EXPECT_FALSE(p->isShow);
  ASSERT_TRUE(RunUntil([] { return IconsOn(game::PropItemSystem::kBankNoteIcon) == 6; }));

  // A score without its own row offers the last row; a shortage opening pays without cooling.
  Res().scoreNum = 1000000;
  // Known values that a shortage opening must leave alone; they are checked again after the loop.
  Sponsor().coolingStartTime = "0";
  Sponsor().status = 1;
  events.Clear();
  // Repeated because shortage openings are not limited: all three pay in full with no cooling in
  // between.
  for (int i = 0; i < 3; ++i) {
    Open(game::PanelType::SponsorPopup, Param(false));
    EXPECT_EQ(p->numText->text, "+" + std::to_string(rows.back().addNum));
    ASSERT_TRUE(p->getButton->Press());
  }
  EXPECT_EQ(Res().bankNoteNum, notes + addNum + 3 * rows.back().addNum);
  Open(game::PanelType::SponsorPopup, Param(false));
  // Closing this kind of opening without the ad does not cool either.
  ASSERT_TRUE(p->closeButton->Press());
  EXPECT_EQ(Sponsor().coolingStartTime, "0");
  EXPECT_EQ(Sponsor().status, 1);
  EXPECT_EQ(events.Count(Events::onSponsorInfoChange), 0);

  // Any other parameter keeps the last kind of opening; none at all shows nothing.
  Open(game::PanelType::SponsorPopup, std::make_shared<game::PanelParameter>());
  // Still false from the shortage opening before, since a plain PanelParameter carries no such
  // flag.
  EXPECT_FALSE(p->isCoolingTime);
  p->HidePanel();
  p->ShowPanel(nullptr);
  EXPECT_FALSE(p->isShow);

  // Closing a button opening cools as well.
  Open(game::PanelType::SponsorPopup, Param(true));
  ASSERT_TRUE(p->closeButton->Press());
  EXPECT_EQ(Sponsor().status, 0);
  EXPECT_EQ(events.Count(Events::onSponsorInfoChange), 1);
  // Lands exactly on the limit, where the sponsor still cools; one more millisecond frees it.
  eng::Clock::AdvanceMs(120000);
  SponsorSystem::Instance().HandleData(Sponsor().coolingStartTime);
  EXPECT_EQ(Sponsor().status, 0);
  eng::Clock::AdvanceMs(1);
  SponsorSystem::Instance().HandleData(Sponsor().coolingStartTime);
  EXPECT_EQ(Sponsor().status, 1);
}

TEST_F(SponsorPopupTest, AFailedAdClosesSilently) {
  game::AdSystem::Instance()._ad = std::make_unique<FailingAd>();
  Open(game::PanelType::SponsorPopup, Param(true));
  const int32_t notes = Res().bankNoteNum;
  ASSERT_TRUE(Popup()->getButton->Press());
  EXPECT_FALSE(Popup()->isShow);
  EXPECT_EQ(Res().bankNoteNum, notes);
  // This was a button opening, which cools when paid or closed by hand. A failed ad does neither,
  // so the sponsor stays available.
  EXPECT_EQ(Sponsor().status, 1);
  EXPECT_EQ(Sponsor().coolingStartTime, "0");
}

// ------------------------------------------------------------------ offline revenue

TEST_F(ProgressTest, OfflineAmountsRoundHalvesToEvenAndWriteTenThousands) {
  struct Case {
    float raw;
    int32_t num;
    const char* shown;
  };
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Negative amounts become 0 and
  // huge ones stop at 2147483647. From 100000 the text is in units of 10000 with about seven
  // significant digits, so that maximum reads 214748.4 and not 214748.3647.
  for (const Case& c : {Case{2.5f, 2, "+2"}, Case{3.5f, 4, "+4"}, Case{99999.0f, 99999, "+99999"},
                        Case{100000.0f, 100000, "+10万"}, Case{123456.0f, 123456, "+12.3456万"},
                        Case{-7.0f, 0, "+0"}, Case{1e12f, std::numeric_limits<int32_t>::max(), "+214748.4万"}}) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(OfflineRevenuePopup::RoundAmount(c.raw), c.num);
    // Formats the rounded number, not the raw one, so the text agrees with what is paid.
    EXPECT_EQ(OfflineRevenuePopup::FormatAmount(c.num), c.shown);
  }
}

namespace {
class OfflineRevenueTest : public ProgressGameTest {
 protected:
  void SetUp() override {
    ProgressGameTest::SetUp();
    auto& table = *game::ConfigService::Instance().offlineRevenueConfig;
    // A rate of 2.5 per second for the score set below. The tables are loaded by the base SetUp,
    // so this has to come after it.
    for (auto& row : table.dataList)
      if (row.id == "50") row.addNum = 2.5f;
    Res().scoreNum = 50;
    // The cap, in minutes.
    Player().offlineMaxTime = 120;
  }
  OfflineRevenuePopup* Popup() { return Panel<OfflineRevenuePopup>(game::PanelType::OfflineRevenuePopup); }
  // Makes the absence end now and begin the given minutes earlier. Subtracting in UTC milliseconds
  // carries over hours and days correctly.
  static void Away(int64_t minutes) {
    const eng::DateTime now = eng::Clock::LocalNow();
    game::GameController::Instance()->loginTime = now;
    Player().offlineStartTime = eng::Clock::Format(eng::Clock::FromUtcMs(eng::Clock::ToUtcMs(now) - minutes * 60000));
  }
};
}  // namespace

TEST_F(OfflineRevenueTest, TheOfferFollowsTheTimeAwayUpToTheCapAndIsPaidOnce) {
  Away(30);
  Open(game::PanelType::OfflineRevenuePopup);
  OfflineRevenuePopup* p = Popup();
  EXPECT_EQ(p->time, 30);
  EXPECT_EQ(p->timeSecond, 1800);
  // 30 minutes are 1800 s, and 1800 x 2.5 = 4500.
  EXPECT_EQ(p->num, 4500);
  EXPECT_EQ(p->limitTimeText->text, "上限120分钟");
  EXPECT_EQ(p->offlineTimeText->text, "已离线时长30分钟");
  EXPECT_EQ(p->offlineRevenueText->text, "+4500");

  const int32_t notes = Res().bankNoteNum;
  ASSERT_TRUE(p->doubleReceiveBtn->Press());
  EXPECT_EQ(Res().bankNoteNum, notes + 9000);
  EXPECT_FALSE(p->isShow);
  // Both ways of taking the money are called on the closed popup, as a late ad callback or a
  // second tap might do.
  p->Finish();
  p->OnReceiveBtnBeClick();
  EXPECT_EQ(Res().bankNoteNum, notes + 9000) << "one payout per showing";
  ASSERT_TRUE(RunUntil([] { return IconsOn(game::PropItemSystem::kBankNoteIcon) == 6; }));

  // The absence just paid is not offered again.
  Open(game::PanelType::OfflineRevenuePopup);
  EXPECT_EQ(p->num, 0);

  Away(300);
  Open(game::PanelType::OfflineRevenuePopup);
  EXPECT_EQ(p->offlineTimeText->text, "已离线时长120分钟");
  // 300 minutes are cut to 120: 7200 s x 2.5 = 18000. The text shows the capped time too.
  EXPECT_EQ(p->num, 18000);
  EXPECT_EQ(p->offlineRevenueText->text, "+18000");
  ASSERT_TRUE(p->receiveBtn->Press());
  EXPECT_EQ(Res().bankNoteNum, notes + 9000 + 18000);
}

TEST_F(OfflineRevenueTest, ClosingForfeitsAndAFailedDoubleKeepsTheOffer) {
  Away(30);
  game::AdSystem::Instance()._ad = std::make_unique<FailingAd>();
  Open(game::PanelType::OfflineRevenuePopup);
  const int32_t notes = Res().bankNoteNum;
  ASSERT_TRUE(Popup()->doubleReceiveBtn->Press());
  // The failed ad only costs the doubling; the popup stays open so that the single amount can
  // still be taken.
  EXPECT_TRUE(Popup()->isShow);
  EXPECT_EQ(game::CommonManager::Instance().tipsParam->message, "请先看完广告");
  ASSERT_TRUE(Popup()->closeBtn->Press());
  EXPECT_FALSE(Popup()->isShow);
  EXPECT_EQ(Res().bankNoteNum, notes);
}

// ------------------------------------------------------------------ background map income

namespace {
class MapIncomeTest : public ProgressGameTest {
 protected:
  void SetUp() override {
    ProgressGameTest::SetUp();
    // The row's ID is the number of tourist types counted, four with this setup. Per round that
    // gives 3 open gates x 10 plus employee levels (2 + 5) x 1.5, which is 40.5, paid as 40.
    for (auto& row : game::ConfigService::Instance().mapIncomeConfig->dataList)
      if (row.id == "4") {
        row.touristBaseValue = 10;
        row.employeeBaseValue = 1.5;
      }
    auto& pd = Player();
    for (const char* id : {"1003", "1004"}) pd.tourisDatas.push_back(game::TourisSystem::Instance().UnlockTourisData(id));
    auto won = game::TourisSystem::Instance().UnlockTourisData("1005");
    won->notShowList = 1;  // a mini-game type does not count
    pd.tourisDatas.push_back(won);
    auto& map2 = *pd.mapDatas[1];
    map2.isUnlock = true;
    for (size_t g = 0; g < 3; ++g) map2.gateDatas[g]->status = 1;
    map2.employeeDatas[0]->isUnlock = true;
    map2.employeeDatas[0]->level = 2;
    map2.employeeDatas[1]->isUnlock = true;
    map2.employeeDatas[1]->level = 5;
    map2.employeeDatas[2]->level = 9;  // not hired
    // Open gates on a map that is still locked must add nothing to the total.
    for (auto& g : pd.mapDatas[2]->gateDatas) g->status = 1;  // locked map
  }
};
}  // namespace

TEST_F(MapIncomeTest, OtherUnlockedMapsEarnAtOnceAndThenEverySixtySeconds) {
  // The start scene's own task is replaced by one this test starts at a known time.
  eng::Object::DestroyImmediate(eng::GameObject::FindAny("GameController/MapIncomeTask"));
  // Read after the old task is gone, so its payments cannot shift the starting balance.
  const int32_t notes = Res().bankNoteNum;
  auto* go = eng::GameObject::Create("MapIncomeTask");
  go->AddComponent<game::MapIncomeTask>();
  // The first frame already pays, without waiting for a full period.
  Frames(1, 0.5f);
  EXPECT_EQ(Res().bankNoteNum, notes + 40);
  ASSERT_FALSE(game::NoticeSystem::Instance().contentList.empty());
  EXPECT_EQ(game::NoticeSystem::Instance().contentList.back(), "[" + Player().mapDatas[1]->name + "]游客过闸收入40");
  // 119 frames of 0.5 s stop just short of the period and the next one reaches 60.0 s exactly, as
  // halves add up without rounding error.
  Frames(119, 0.5f);  // 59.5 s later
  EXPECT_EQ(Res().bankNoteNum, notes + 40);
  Frames(1, 0.5f);
  EXPECT_EQ(Res().bankNoteNum, notes + 80);

  // No type counted: only the employees earn; below one banknote nothing is paid or noticed.
  Player().tourisDatas.clear();
  // With no types the row "0" applies: 0.1 x 7 levels = 0.7, which is cut to nothing rather than
  // rounded up to 1.
  for (auto& row : game::ConfigService::Instance().mapIncomeConfig->dataList)
    if (row.id == "0") row.employeeBaseValue = 0.1;
  const size_t notices = game::NoticeSystem::Instance().contentList.size();
  // Called directly, to test one payout without running another minute of frames.
  go->GetComponent<game::MapIncomeTask>()->PerMinute();
  EXPECT_EQ(Res().bankNoteNum, notes + 80);
  EXPECT_EQ(game::NoticeSystem::Instance().contentList.size(), notices);
}

TEST_F(MapIncomeTest, NothingIsScheduledWhenTheGameStartsInTheBackground) {
  // The start scene's own task is replaced by one this test starts at a known time.
  eng::Object::DestroyImmediate(eng::GameObject::FindAny("GameController/MapIncomeTask"));
  const int32_t notes = Res().bankNoteNum;
  // Set before the component exists, because the task looks at it when it starts.
  eng::Application::Get().runInBackground = true;
  auto* go = eng::GameObject::Create("MapIncomeTask");
  go->AddComponent<game::MapIncomeTask>();
  Frames(1);
  // Cleared again after the start, to show that the task does not make up for the schedule it
  // skipped.
  eng::Application::Get().runInBackground = false;
  // 100 s, well past one full period, so a scheduled payout would have shown.
  Frames(200, 0.5f);
  EXPECT_EQ(Res().bankNoteNum, notes);
}
