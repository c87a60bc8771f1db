/*
 * Exercises the timed boosts: welfare's income doubling and gate acceleration, and supervision's
 * acceleration. The tests write remaining seconds straight into the player data, then move time
 * on, either by updating the two systems alone or by running frames of a whole game. They read the
 * results back from the same data, from the raised events, from the crossing time and fee, and
 * from the popup's texts and buttons. Several checks sit on a boundary, such as one second per
 * tick or 3000 seconds left, so the starting values and frame lengths must change together.
 */
#include <string>

#include "app/common_manager.h"
#include "config/config_service.h"
#include "economy/ad_system.h"
#include "economy/main_manager.h"
#include "economy/supervision_system.h"
#include "economy/welfare_popup.h"
#include "economy/welfare_system.h"
#include "engine/log.h"
#include "engine/time.h"
#include "progress_fixture.h"
#include "tutorial/guide_system.h"

using econ_test::Player;
using econ_test::Res;
using game::Events;
using game::MainManager;
using game::SupervisionSystem;
using game::WelfarePopup;
using game::WelfareSystem;
using progress_test::EventLog;
using progress_test::ProgressGameTest;
using progress_test::ProgressTest;

namespace {

game::WelfarePopupData& Welfare() { return *Player().welfarePopupData; }
game::SupervisionPopupData& Supervision() { return *Player().supervisionPopupData; }
const game::config::SupervisionConfigData& SupervisionRow() {
  return game::ConfigService::Instance().supervisionConfig->GetDataList().front();
}

// Runs the two boost systems alone for n frames of dt.
void Tick(int n, float dt) {
  // Both systems update after a single Step, so they see the same frame length.
  for (int i = 0; i < n; ++i) {
    eng::Application::Get().Step(dt);  // sets the frame time
    WelfareSystem::Instance().OnUpdate();
    SupervisionSystem::Instance().OnUpdate();
  }
}

// Reports failure before PlayAd returns and ignores the success callback, so a test can check the
// outcome right after the press.
class FailingAd : public game::IAdInterface {
 public:
  void Init() override {}
  void PlayAd(game::AdType, std::function<void()>, std::function<void()> failed) override {
    // Calling an empty std::function would throw, hence the check.
    if (failed) failed();
  }
};

}  // namespace

// The 0.25 s frames add up exactly in binary floating point. A step such as 0.1 would blur the
// difference between "above 1 s" and "reaches 1 s".
TEST_F(ProgressTest, WelfareTicksAboveOneSecondAndSupervisionAtOneSecond) {
  WelfareSystem::Instance().InitSystem();
  SupervisionSystem::Instance().InitSystem();
  Welfare().incomeDoubleSecond = 100;
  Welfare().gateAccelerateSecond = 100;
  Supervision().accelerationSecond = 100;
  Tick(4, 0.25f);
  EXPECT_EQ(Welfare().incomeDoubleSecond, 100) << "1.0 s is not above 1 s";
  EXPECT_EQ(Supervision().accelerationSecond, 99) << "1.0 s reaches 1 s";
  Tick(1, 0.25f);
  EXPECT_EQ(Welfare().incomeDoubleSecond, 99);
  EXPECT_EQ(Welfare().gateAccelerateSecond, 99);
  // Twenty frames make 5.0 s. Supervision ticks at 1.0 s and fits in five ticks, while the strict
  // comparison holds welfare to four.
  Tick(15, 0.25f);  // 20 frames: welfare 4 ticks, supervision 5
  EXPECT_EQ(Welfare().incomeDoubleSecond, 96);
  EXPECT_EQ(Supervision().accelerationSecond, 95);
  // A single long frame takes off one second, not five, so a hitch or a pause does not eat the
  // boost.
  Tick(1, 5.0f);
  EXPECT_EQ(Welfare().incomeDoubleSecond, 95) << "one tick per frame, the rest dropped";
  EXPECT_EQ(Supervision().accelerationSecond, 94);
}

TEST_F(ProgressTest, BoostsAnnounceCrossingFiftyMinutesAndTheirEndOnce) {
  WelfareSystem::Instance().InitSystem();
  SupervisionSystem::Instance().InitSystem();
  // Fifty minutes are 3000 s. Starting at 3001 makes the first tick land on the limit, which must
  // stay silent, and the second go below it.
  Welfare().incomeDoubleSecond = 3001;
  EventLog events;
  // Two frames of 0.6 s give 1.2 s, which is one tick for either system.
  Tick(2, 0.6f);  // 3000
  EXPECT_EQ(events.Count(Events::CallWelfareRedDotUpdate), 0);
  Tick(2, 0.6f);  // 2999
  EXPECT_EQ(Welfare().incomeDoubleSecond, 2999);
  EXPECT_EQ(events.Count(Events::CallWelfareRedDotUpdate), 1);
  // About ten more ticks below the limit: the event belongs to the crossing, not to being below.
  Tick(20, 0.6f);
  EXPECT_EQ(events.Count(Events::CallWelfareRedDotUpdate), 1);

  Welfare().incomeDoubleSecond = 2;
  Supervision().accelerationSecond = 2;
  eng::Log::StartCapture();
  events.Clear();
  // Four frames use up the 2 s. The other 36 run on zero, to show that the counters stop there and
  // nothing is raised again.
  Tick(40, 0.6f);
  EXPECT_EQ(Welfare().incomeDoubleSecond, 0);
  EXPECT_EQ(Supervision().accelerationSecond, 0);
  EXPECT_EQ(events.Count(Events::onWelfareInfoChange), 1) << "an idle boost raises nothing";
  EXPECT_EQ(events.Count(Events::onSuperviseInfoChange), 1);
  // Counts the stop message over the whole capture, so a second one, from either system, would
  // fail the test.
  int stops = 0;
  for (const auto& e : eng::Log::Entries()) stops += e.text == "停止加速";
  EXPECT_EQ(stops, 1);
  eng::Log::StopCapture();
}

TEST_F(ProgressTest, BoostsChangeTheCrossingOnlyWhileTheyRun) {
  auto& mm = MainManager::Instance();
  game::MapData& map = *Player().mapDatas[0];
  auto& e = *map.employeeDatas[0];
  e.isUnlock = true;
  e.crossSpeedGain = 10;
  e.entryList.clear();
  // Posts that are set up shorten the crossing too, so they are switched off to leave the employee
  // as the sole base.
  for (auto& h : map.hospitalityDatas) h->isUnlock = false;
  // A gain of 10 takes 10% off the 10 s: 9.0.
  EXPECT_FLOAT_EQ(mm.GetCrossTime(map, 1, 10), 9.0f);
  Supervision().accelerationSecond = 1;
  // Supervision adds half of the employee's gain, 0.5 s here.
  EXPECT_FLOAT_EQ(mm.GetCrossTime(map, 1, 10), 8.5f);
  Welfare().gateAccelerateSecond = 1;
  // Welfare takes 30% of the base time, not of what is left: 8.5 - 3.0 = 5.5.
  EXPECT_FLOAT_EQ(mm.GetCrossTime(map, 1, 10), 5.5f);
  Welfare().incomeDoubleSecond = 1;
  EXPECT_EQ(mm.GetCrossFee(7, false), 14);

  // One tick of each boost runs them out and the crossing is back to the employee alone.
  WelfareSystem::Instance().InitSystem();
  SupervisionSystem::Instance().InitSystem();
  // One frame of 1.5 s passes both tick thresholds, taking the counters from 1 to 0.
  Tick(1, 1.5f);
  EXPECT_FLOAT_EQ(mm.GetCrossTime(map, 1, 10), 9.0f);
  EXPECT_EQ(mm.GetCrossFee(7, false), 7);
}

TEST_F(ProgressTest, TheSupervisionOfferComesAfterItsCoolingAndNotDuringABoost) {
  auto& sys = SupervisionSystem::Instance();
  sys.InitSystem();
  // The table holds minutes; the LL factor makes the product 64-bit.
  const int64_t cooling = SupervisionRow().coolingTime * 60000LL;
  // A new player's start is exactly one cooling ago: due only once the clock moves on.
  EXPECT_FALSE(sys.IsOfferDue());
  eng::Clock::AdvanceMs(1);
  EXPECT_TRUE(sys.IsOfferDue());

  Supervision().coolingStartTime = eng::Clock::Format(eng::Clock::LocalNow());
  Supervision().accelerationSecond = 600;
  // The cooling is over by now, so the running boost alone holds the offer back. Clearing it below
  // flips the answer with no further time passing.
  eng::Clock::AdvanceMs(cooling + 1000);
  EXPECT_FALSE(sys.IsOfferDue()) << "the boost still runs";
  Supervision().accelerationSecond = 0;
  EXPECT_TRUE(sys.IsOfferDue());

  Supervision().coolingStartTime = "garbage";
  EXPECT_FALSE(sys.IsOfferDue()) << "an unreadable start counts as now";
}

// ------------------------------------------------------------------ the popups

namespace {
class WelfarePopupTest : public ProgressGameTest {
 protected:
  WelfarePopup* Popup() { return Panel<WelfarePopup>(game::PanelType::WelfarePopup); }
};
}  // namespace

TEST_F(WelfarePopupTest, AnAdAddsTenMinutesAndTheButtonHidesFromFiftyMinutesLeft) {
  // One second under the 3000 s limit, the last value at which the ad is still offered.
  Welfare().incomeDoubleSecond = 2999;
  Open(game::PanelType::WelfarePopup);
  WelfarePopup* p = Popup();
  EXPECT_EQ(p->doubleRemainingTimeText->text, "49:59");
  EXPECT_TRUE(Shown(p->incomeDoubleAdsBtn));
  EXPECT_FALSE(Shown(p->accelerateRemainingTimeText));
  EXPECT_TRUE(Shown(p->gateAccelerateAdsBtn));

  EventLog events;
  // The reward is already in the data when Press returns: 2999 + 600 = 3599.
  ASSERT_TRUE(p->incomeDoubleAdsBtn->Press());
  EXPECT_EQ(Welfare().incomeDoubleSecond, 3599);
  EXPECT_EQ(Welfare().adsRewardCount, 1);
  EXPECT_EQ(p->doubleRemainingTimeText->text, "59:59");
  EXPECT_FALSE(Shown(p->incomeDoubleAdsBtn));
  EXPECT_EQ(game::CommonManager::Instance().tipsPanelParam->message, "所有游客过闸费用+100%, 累计时间59:59");
  // Comparing the whole log fixes the order as well as the number of events.
  EXPECT_EQ(events.log, (std::vector<std::string>{Events::onWelfareInfoChange, Events::CallWelfareRedDotUpdate}));
  EXPECT_TRUE(p->isShow);
  // The button is hidden by now, so the handler is called directly to show that it checks the
  // limit itself.
  p->OnIncomeDoubleAdsBtnBeClick();
  EXPECT_EQ(Welfare().incomeDoubleSecond, 3599) << "no ad from fifty minutes up";

  ASSERT_TRUE(p->gateAccelerateAdsBtn->Press());
  EXPECT_EQ(Welfare().gateAccelerateSecond, 600);
  EXPECT_EQ(game::CommonManager::Instance().tipsPanelParam->message, "所有游客过闸速度+30%, 累计时间10:00");

  // The open popup follows the count-down.
  Frames(130, 1.0f / 60.0f);
  // 130 frames are about 2.17 s, enough for two ticks above one second: 600 becomes 598.
  EXPECT_EQ(p->accelerateRemainingTimeText->text, "09:58");

  game::AdSystem::Instance()._ad = std::make_unique<FailingAd>();
  ASSERT_TRUE(p->gateAccelerateAdsBtn->Press());
  EXPECT_EQ(game::CommonManager::Instance().tipsParam->message, "请看完广告领取奖励");
  // Still the two ads watched before; a failed one does not count towards the milestones.
  EXPECT_EQ(Welfare().adsRewardCount, 2);
}

TEST_F(WelfarePopupTest, MilestonesCountTheAdsAndPayOnce) {
  const auto& row = *WelfareSystem::Instance().FirstRow();
  // Set before the popup opens, because the buttons are checked as opening left them.
  Welfare().adsRewardCount = row.firstFullNum;
  Open(game::PanelType::WelfarePopup);
  auto& m = Popup()->milestones;
  EXPECT_TRUE(Shown(m[0].receiveBtn));
  EXPECT_FALSE(Shown(m[1].receiveBtn));
  EXPECT_EQ(m[1].needText->text,
            "满" + std::to_string(row.firstFullNum) + "/" + std::to_string(row.secondFullNum) + "次");
  EventLog events;
  const int32_t diamonds = Res().diamondNum;
  ASSERT_TRUE(m[0].receiveBtn->Press());
  EXPECT_EQ(Res().diamondNum, diamonds + row.firstRewardNum);
  EXPECT_EQ(Welfare().firstRewardReceiveStatus, 1);
  EXPECT_EQ(events.Count(Events::onWelfareInfoChange), 1);
  EXPECT_EQ(events.Count(Events::CallWelfareRedDotUpdate), 1);
  EXPECT_FALSE(Popup()->isShow);
  // The first milestone is already received and the second not reached, so neither direct call may
  // pay.
  Popup()->OnReceiveOneBtnBeClick();
  Popup()->OnReceiveTwoBtnBeClick();
  EXPECT_EQ(Res().diamondNum, diamonds + row.firstRewardNum);
  ASSERT_TRUE(RunUntil([] { return IconsOn(game::PropItemSystem::kDiamondIcon) == 6; }));
}

TEST_F(WelfarePopupTest, TheTutorialGrantsTheGateBoostWithoutAnAd) {
  // The guide step and the flag below are both in place before the popup opens; together they set
  // up the tutorial case.
  Player().guideData->welfareSystemGuide = 2;
  auto& guide = game::GuideSystem::Instance();
  guide.welfareGuideFlag = true;
  guide.guideMask = eng::GameObject::Create("GuideMask");
  game::AdSystem::Instance()._ad = std::make_unique<FailingAd>();  // no ad may be asked for
  Open(game::PanelType::WelfarePopup);
  EventLog events;
  eng::Log::StartCapture();
  ASSERT_TRUE(Popup()->gateAccelerateAdsBtn->Press());
  EXPECT_EQ(Welfare().gateAccelerateSecond, 600);
  // The free grant still counts towards the milestones like a watched ad.
  EXPECT_EQ(Welfare().adsRewardCount, 1);
  EXPECT_FALSE(guide.welfareGuideFlag);
  EXPECT_FALSE(Popup()->isShow);
  EXPECT_EQ(events.log, std::vector<std::string>{Events::onWelfareInfoChange}) << "no red dot, no bubble";
  Frames(5);
  EXPECT_FALSE(guide.guideMask) << "the mask goes even when the step's template is missing";
  eng::Log::StopCapture();
}

TEST_F(ProgressTest, TheWelfareRedDotShowsWhileABoostCanBeBoughtOrAMilestoneWaits) {
  const auto& row = *WelfareSystem::Instance().FirstRow();
  auto& w = Welfare();
  EXPECT_TRUE(WelfareSystem::Instance().RedDotShown()) << "both boosts off";
  // Exactly 3000 counts as full, while 2999 on one boost is enough to bring the dot back.
  w.incomeDoubleSecond = w.gateAccelerateSecond = 3000;
  EXPECT_FALSE(WelfareSystem::Instance().RedDotShown());
  w.gateAccelerateSecond = 2999;
  EXPECT_TRUE(WelfareSystem::Instance().RedDotShown());
  w.gateAccelerateSecond = 3000;
  // With both boosts full, the waiting milestone is the one reason left for the dot, and receiving
  // it clears the dot.
  w.adsRewardCount = row.firstFullNum;
  EXPECT_TRUE(WelfareSystem::Instance().RedDotShown());
  w.firstRewardReceiveStatus = 1;
  EXPECT_FALSE(WelfareSystem::Instance().RedDotShown());
}
