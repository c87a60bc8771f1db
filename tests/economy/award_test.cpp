/*
 * Checks the ladder of timed prizes and the milestone rewards beside it. receiveCount is both the
 * number of rungs taken and the index of the next one; currentStatus is 0 while that rung counts
 * down from startTime and 1 once it is due. Running frames turns 0 into 1, and claiming a rung
 * pays diamonds, raises the events and starts the next countdown. Milestones open when
 * receiveCount reaches their number and pay once. The popup and the red dot are both derived from
 * this record.
 */
#include <string>

#include "app/common_manager.h"
#include "config/config_service.h"
#include "economy/ad_system.h"
#include "economy/award_popup.h"
#include "economy/award_system.h"
#include "engine/log.h"
#include "progress_fixture.h"

using econ_test::Player;
using econ_test::Res;
using game::AwardDetail;
using game::AwardPopup;
using game::AwardSystem;
using game::Events;
using progress_test::EventLog;
using progress_test::ProgressGameTest;
using progress_test::ProgressTest;

namespace {

game::AwardPopupData& Prize() { return *Player().awardPopupData; }
// Expected amounts, waits and thresholds are read from the loaded table, so most checks follow a
// change of its values.
const std::vector<game::config::AwardConfigData>& Rows() {
  return game::ConfigService::Instance().awardConfig->GetDataList();
}

class FailingAd : public game::IAdInterface {
 public:
  void Init() override {}
  // Drops the reward callback and fails before returning, so the result can be checked right after
  // the press.
  void PlayAd(game::AdType, std::function<void()>, std::function<void()> failed) override {
    if (failed) failed();
  }
};

class AwardTest : public ProgressGameTest {
 protected:
  AwardPopup* Popup() { return Panel<AwardPopup>(game::PanelType::AwardPopup); }
  // The rows under the scroll content once all are built, in table order.
  std::vector<AwardDetail*> Details() {
    std::vector<AwardDetail*> out;
    // Rows and their sprites arrive over several frames. The list is rebuilt on each pass, and the
    // size is compared first so that back() is not reached on an empty list. EXPECT is used
    // because ASSERT cannot return from a function with a result.
    EXPECT_TRUE(RunUntil([&] {
      out.clear();
      eng::Transform* c = Popup()->content;
      for (int i = 0; i < c->childCount(); ++i)
        if (auto* d = c->GetChild(i)->gameObject()->GetComponent<AwardDetail>()) out.push_back(d);
      return out.size() == Rows().size() && out.back()->receiveBtn->gameObject()->GetComponent<eng::Image>()->sprite();
    }));
    return out;
  }
  // receive button / taken mark / countdown of a row, as "btn", "taken", "count" or "".
  static std::string State(const AwardDetail* d) {
    // The marks are joined, so two shown at once give a text such as "btncount" and fail the
    // comparison instead of hiding each other.
    std::string s;
    if (Shown(d->receiveBtn)) s += "btn";
    if (Shown(d->receivedAlready)) s += "taken";
    if (Shown(d->receiveCountDown)) s += "count";
    return s;
  }
  static void AdvanceClock(int64_t ms) { eng::Clock::AdvanceMs(ms); }
};

}  // namespace

TEST_F(AwardTest, TheLadderRunsFromTheFreeRungThroughTheCountdownsToTheEnd) {
  Open(game::PanelType::AwardPopup);
  auto rows = Details();
  EXPECT_EQ(State(rows[0]), "btn");
  // Rungs behind the current one show nothing, not even a countdown.
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(State(rows[i]), "") << i;
  // The first rung is free and has its own sprite; the next one shows the ad sprite.
  EXPECT_EQ(rows[0]->receiveBtn->gameObject()->GetComponent<eng::Image>()->spritePath(), AwardSystem::kReceiveSprite);
  EXPECT_EQ(rows[1]->receiveBtn->gameObject()->GetComponent<eng::Image>()->spritePath(), AwardSystem::kAdsReceiveSprite);

  EventLog events;
  const int32_t diamonds = Res().diamondNum;
  ASSERT_TRUE(rows[0]->receiveBtn->Press());
  EXPECT_EQ(Res().diamondNum, diamonds + Rows()[0].getNum);
  EXPECT_EQ(Prize().receiveCount, 1);
  // Claiming puts the status back to 0 and stores the present time, which starts the countdown of
  // rung 1.
  EXPECT_EQ(Prize().currentStatus, 0);
  EXPECT_EQ(Prize().startTime, eng::Clock::Format(eng::Clock::LocalNow()));
  EXPECT_EQ(events.Count(Events::onReceivePrizeInfoChange), 1);
  EXPECT_EQ(events.Count(Events::CallAwardRedDotUpdate), 1);
  EXPECT_FALSE(Popup()->isShow);
  ASSERT_TRUE(RunUntil([] { return IconsOn(game::PropItemSystem::kDiamondIcon) == 6; }));

  // Hidden but created: the popup rebuilds when the rung comes due.
  for (size_t rung = 1; rung < Rows().size(); ++rung) {
    SCOPED_TRACE(rung);
    // countDown is in minutes, so 60000 turns it into milliseconds; the cast makes the product
    // 64-bit.
    const int64_t wait = static_cast<int64_t>(Rows()[rung].countDown) * 60000;
    // The clock is set from the stored start and not advanced, so whatever the frames before did
    // to it drops out. It lands one second before the rung is due.
    eng::Clock::SetUtcNowMs(eng::Clock::ToUtcMs(AwardSystem::ConvertStringToDateTime(Prize().startTime)) + wait - 1000);
    events.Clear();
    Frames(1);
    EXPECT_EQ(Prize().currentStatus, 0) << "one second early";
    EXPECT_TRUE(events.log.empty());
    eng::Clock::AdvanceMs(1000);
    Frames(1);
    EXPECT_EQ(Prize().currentStatus, 1);
    EXPECT_EQ(events.log, (std::vector<std::string>{Events::onReceivePrizeInfoChange, Events::CallAwardRedDotUpdate}));
    // The rebuild replaced the rows, so the old pointers must not be used and the list is fetched
    // again.
    rows = Details();
    EXPECT_EQ(State(rows[rung]), "btn");
    EXPECT_EQ(State(rows[rung - 1]), "taken");

    // The previous claim hid the popup, so it has to be shown again before the button can be
    // pressed.
    Open(game::PanelType::AwardPopup);
    rows = Details();
    const int32_t before = Res().diamondNum;
    ASSERT_TRUE(rows[rung]->receiveBtn->Press());  // by ad (the local provider grants it)
    EXPECT_EQ(Res().diamondNum, before + Rows()[rung].getNum);
    EXPECT_EQ(Prize().receiveCount, static_cast<int32_t>(rung + 1));
  }
  EXPECT_EQ(Prize().receiveCount, static_cast<int32_t>(Rows().size()));
  EXPECT_EQ(Prize().currentStatus, 1) << "after the last rung the status stays";
  Open(game::PanelType::AwardPopup);
  for (auto* d : Details()) EXPECT_EQ(State(d), "taken");
  // With no rung left, a whole day passing must not change the status.
  eng::Clock::AdvanceMs(24LL * 3600 * 1000);
  Frames(2);
  EXPECT_EQ(Prize().currentStatus, 1);
}

TEST_F(AwardTest, TheCountdownShowsMinutesAndSecondsOnly) {
  Prize().receiveCount = 1;
  Prize().currentStatus = 0;
  Open(game::PanelType::AwardPopup);
  auto rows = Details();
  // receiveCount 1 makes rows[1] the current rung, and status 0 makes it show its countdown.
  EXPECT_EQ(State(rows[1]), "count");
  // A start 1 h 14 m 59 s short of due, as a record from outside may hold; frames of no time.
  const int64_t now = progress_test::kT0 + 3600000;
  eng::Clock::SetUtcNowMs(now);
  const int64_t left = (3600 + 14 * 60 + 59) * 1000LL;
  // The due time is the start plus the countdown, so counting back from now + left makes exactly
  // that much remain.
  Prize().startTime = eng::Clock::Format(eng::Clock::FromUtcMs(now + left - Rows()[1].countDown * 60000LL));
  // Frames of zero length keep the clock in place, so the remaining time can be compared exactly.
  Frames(2, 0.0f);
  EXPECT_EQ(AwardSystem::Instance().OnCountDownTime, left);
  // 4499 seconds are 1 h 14 m 59 s; the hour is dropped and not turned into minutes.
  EXPECT_EQ(rows[1]->countDownText->text, "14:59");
}

TEST_F(AwardTest, MilestonesOpenAtTheirCountAndPayOnce) {
  const auto& r0 = Rows()[0];
  // One short of the first milestone, so it shows its progress but cannot be claimed.
  Prize().receiveCount = r0.firstFullNum - 1;
  Prize().currentStatus = 1;
  Open(game::PanelType::AwardPopup);
  auto& m = Popup()->milestones;
  EXPECT_EQ(m[0].needText->text, "满" + std::to_string(r0.firstFullNum - 1) + "/" + std::to_string(r0.firstFullNum) + "次");
  EXPECT_TRUE(Shown(m[0].blackImage));
  EXPECT_FALSE(Shown(m[0].receiveBtn));
  EXPECT_EQ(m[1].rewardText->text, "x" + std::to_string(r0.secondRewardNum));
  // The button is hidden, so the handler is called directly to show that it checks the count
  // itself.
  Popup()->OnReceiveOneBtnBeClick();
  EXPECT_EQ(Prize().firstRewardReceiveStatus, 0) << "not reached: nothing taken";

  // Exactly at the second threshold: the first two milestones can be claimed and the third cannot.
  Prize().receiveCount = r0.secondFullNum;
  Open(game::PanelType::AwardPopup);
  const std::string full2 = std::to_string(r0.secondFullNum);
  EXPECT_EQ(m[1].needText->text, "满" + full2 + "/" + full2 + "次");
  EXPECT_TRUE(Shown(m[0].receiveBtn));
  EXPECT_TRUE(Shown(m[1].receiveBtn));
  EXPECT_FALSE(Shown(m[2].receiveBtn));

  EventLog events;
  const int32_t diamonds = Res().diamondNum;
  // The second is claimed while the first is still open, so milestones need not be taken in order.
  ASSERT_TRUE(m[1].receiveBtn->Press());
  EXPECT_EQ(Prize().secondRewardReceiveStatus, 1);
  EXPECT_EQ(Res().diamondNum, diamonds + r0.secondRewardNum);
  EXPECT_EQ(events.Count(Events::onReceivePrizeInfoChange), 1);
  EXPECT_EQ(events.Count(Events::CallAwardRedDotUpdate), 1);
  EXPECT_FALSE(Popup()->isShow);
  EXPECT_TRUE(Shown(m[1].receivedImage));
  EXPECT_FALSE(Shown(m[1].receiveBtn));
  // The second milestone's icons start at the main screen's centre: the burst adds y 3 or 4.
  ASSERT_TRUE(RunUntil([] { return IconsOn(game::PropItemSystem::kDiamondIcon) == 6; }));
  eng::Transform* counter = Panel<game::BasePanel>(game::PanelType::MainPanel)->transform()->Find(game::PropItemSystem::kDiamondIcon);
  for (int i = 0; i < counter->childCount(); ++i) {
    // Measured against the main screen's root and not the pressed button, which tells the two
    // starting points apart.
    const float dy = counter->GetChild(i)->position().y - MainRoot().y;
    EXPECT_TRUE(dy == 3 || dy == 4) << dy;
  }
  // The status is now 1, so another call must leave the diamonds as they are.
  Popup()->OnReceiveTwoBtnBeClick();
  EXPECT_EQ(Res().diamondNum, diamonds + r0.secondRewardNum) << "taken once";
}

TEST_F(AwardTest, AFailedAdLeavesTheLadderAndTipsToWatchIt) {
  Prize().receiveCount = 1;
  // Rung 1 is due and needs an ad, so the press reaches the failing provider.
  Prize().currentStatus = 1;
  game::AdSystem::Instance()._ad = std::make_unique<FailingAd>();
  Open(game::PanelType::AwardPopup);
  auto rows = Details();
  ASSERT_TRUE(rows[1]->receiveBtn->Press());
  EXPECT_EQ(Prize().receiveCount, 1);
  EXPECT_EQ(Prize().currentStatus, 1);
  EXPECT_EQ(game::CommonManager::Instance().tipsParam->message, "请先看完广告");
  EXPECT_TRUE(Popup()->isShow);
}

TEST_F(AwardTest, ARecordPastTheLadderOrWithABadTimeDoesNotBreakTheFrame) {
  eng::Log::StartCapture();
  // The count points three past the end of the table, so the frames must not look up a row with
  // it.
  Prize().receiveCount = static_cast<int32_t>(Rows().size()) + 3;
  Prize().currentStatus = 0;
  Frames(3);
  EXPECT_EQ(Prize().currentStatus, 0);
  Prize().receiveCount = 1;
  Prize().startTime = "not a time";
  // An hour passes, yet the rung does not come due, because an unreadable start is taken as the
  // present time in each frame.
  eng::Clock::AdvanceMs(3600 * 1000);
  Frames(3);
  EXPECT_EQ(Prize().currentStatus, 0) << "an unreadable start counts as now";
  // One-digit month and day, a T and no seconds still parse, and the time lies far enough back for
  // the rung to be due.
  Prize().startTime = "2026-3-2T09:00";  // a near relative of the stored form
  Frames(1);
  EXPECT_EQ(Prize().currentStatus, 1);
  eng::Log::StopCapture();
}

TEST_F(ProgressTest, TheTimedPrizeRedDotFollowsTheLadderAndTheMilestones) {
  const auto& r0 = Rows()[0];
  const int32_t rows = static_cast<int32_t>(Rows().size());
  struct Case {
    int32_t count, status, firstTaken;
    bool dot;
  };
  // In order: the free rung, a running countdown, a due rung, a finished ladder whose status 1 no
  // longer counts, then the first milestone open and the same one taken while the countdown runs.
  for (const Case& c : {Case{0, 0, 0, true}, Case{1, 0, 0, false}, Case{1, 1, 0, true}, Case{rows, 1, 1, false},
                        Case{r0.firstFullNum, 0, 0, true}, Case{r0.firstFullNum, 0, 1, false}}) {
    SCOPED_TRACE(std::to_string(c.count) + "/" + std::to_string(c.status) + "/" + std::to_string(c.firstTaken));
    Prize().receiveCount = c.count;
    Prize().currentStatus = c.status;
    Prize().firstRewardReceiveStatus = c.firstTaken;
    // Marks the other two milestones as taken once the count reaches the second threshold, so the
    // finished ladder has nothing left to claim. Below it they stay 0, as they are not reached.
    Prize().secondRewardReceiveStatus = Prize().thirdRewardReceiveStatus = c.count >= r0.secondFullNum;
    EXPECT_EQ(AwardSystem::Instance().RedDotShown(), c.dot);
  }
}
