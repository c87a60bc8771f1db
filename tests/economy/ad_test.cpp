/*
 * Checks how ads are played and how the diamond popup pays for them. The ad tests replace the
 * provider held by AdSystem, either with one that answers at once or with one that keeps the
 * callbacks, and watch which callback takes effect. The popup tests start the game at a fixed
 * local time, open the popup over the main panel and press its button. They follow a grant through
 * the diamond count, the texts, the order of events and the flying icons, and check that the daily
 * count restarts with the local day unless a server keeps it.
 */
#include "app/common_manager.h"
#include "app/ui_system.h"
#include "economy/ad_popup.h"
#include "economy/ad_system.h"
#include "economy/prop_item_system.h"
#include "economy_fixture.h"
#include "engine/clock.h"

using econ_test::EconomyGameTest;
using econ_test::EconomyTest;
using econ_test::EventRecorder;
using econ_test::Player;
using econ_test::Res;
using game::AdSystem;
using game::AdType;
using game::DiamondGainPopup;

namespace {
// A provider that reports what it was asked and answers as told.
class ScriptedAd : public game::IAdInterface {
 public:
  explicit ScriptedAd(bool succeed) : succeed_(succeed) {}
  void Init() override {}
  // Answers before returning, so a test can check the outcome right after the press. An empty
  // callback is skipped, because calling an empty std::function throws.
  void PlayAd(AdType adType, std::function<void()> finished, std::function<void()> failed) override {
    asked.push_back(adType);
    if (succeed_ && finished) finished();
    if (!succeed_ && failed) failed();
  }
  // Placements in the order of the requests, noted before the answer is given.
  std::vector<AdType> asked;

 private:
  bool succeed_;
};
}  // namespace

TEST_F(EconomyTest, TheLocalProviderGrantsEveryPlacementBeforePlayAdReturns) {
  auto& ads = AdSystem::Instance();
  ads.InitSystem();
  for (int t = 0; t <= 11; ++t) {
    SCOPED_TRACE(t);
    // Fresh counters for each placement show a missing answer as well as a doubled one.
    int finished = 0, failed = 0;
    ads.PlayAd(
        static_cast<AdType>(t), [&] { ++finished; }, [&] { ++failed; });
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(failed, 0);
  }
  int failed = 0;
  ads.PlayAd(AdType::Null, nullptr, [&] { ++failed; });  // a missing reward is harmless
  EXPECT_EQ(failed, 0);
  EXPECT_FALSE(ads.adFlag);
}

TEST_F(EconomyTest, ThePlacementReachesTheProviderUnchanged) {
  auto& ads = AdSystem::Instance();
  auto provider = std::make_unique<ScriptedAd>(true);
  // Ownership moves to AdSystem on the next line. The raw pointer stays good only as long as that
  // provider is not replaced.
  ScriptedAd* seen = provider.get();
  ads._ad = std::move(provider);
  for (AdType t : {AdType::Null, AdType::Sponsor, AdType::CultivateFull}) ads.PlayAd(t, nullptr, nullptr);
  EXPECT_EQ(seen->asked, (std::vector<AdType>{AdType::Null, AdType::Sponsor, AdType::CultivateFull}));
}

namespace {
// A provider that keeps the callbacks for the test to answer later.
class HeldAd : public game::IAdInterface {
 public:
  void Init() override {}
  void PlayAd(AdType, std::function<void()> finished, std::function<void()> failed) override {
    // The parameters hide the members of the same name, so this-> is needed to store them. A later
    // ad overwrites the pair, and calling one does not clear it.
    this->finished = std::move(finished);
    this->failed = std::move(failed);
  }
  std::function<void()> finished, failed;
};
}  // namespace

TEST_F(EconomyTest, ARecordsAdRewardsTheRecordOnlyWhileItLives) {
  auto& ads = AdSystem::Instance();
  auto provider = std::make_unique<HeldAd>();
  HeldAd* held = provider.get();
  ads._ad = std::move(provider);
  struct Record {
    int rewards = 0;
  };
  auto record = std::make_shared<Record>();
  int failures = 0;
  // The record comes in as an argument. Capturing the shared_ptr here would keep the record alive
  // and defeat the second half of the test.
  auto reward = [](Record& r) { ++r.rewards; };
  ads.PlayAdForRecord(AdType::UpgradeStall, record, reward, [&] { ++failures; });
  held->finished();
  EXPECT_EQ(record->rewards, 1);
  held->failed();
  EXPECT_EQ(failures, 1);

  // Dropped while the ad runs: the reward finds nothing; without a failure callback a failure is harmless.
  ads.PlayAdForRecord(AdType::UpgradeStall, record, reward, nullptr);
  // The weak pointer has to be taken before the reset. That it expires proves that the waiting ad
  // does not own the record.
  std::weak_ptr<Record> weak = record;
  record.reset();
  EXPECT_TRUE(weak.expired());
  // The reward must not run now, since its reference would point to a destroyed record.
  held->finished();
  held->failed();
  // Still 1 from the first ad, as the second one was given no failure callback.
  EXPECT_EQ(failures, 1);
}

// ------------------------------------------------------------------ diamonds for ads

namespace {
class DiamondGainTest : public EconomyGameTest {
 protected:
  void SetUp() override {
    EconomyGameTest::SetUp();
    // A fixed local clock: 2026-03-01 23:58:00 at UTC+8.
    StartScene();
    eng::Clock::SetUtcOffsetMinutes(8 * 60);
    // This is 15:58 UTC, two minutes before local midnight. It is set before StartUp, so whatever
    // start-up reads from the clock is this time.
    eng::Clock::SetUtcNowMs(1772380680000LL);
    ASSERT_TRUE(StartUp()) << game::StartupError();
    Open(game::PanelType::MainPanel);
  }
  static void Open(game::PanelType type) {
    game::UISystem::Instance().OpenPanelDetached(type, nullptr);
    // The panel appears some frames after the request, so frames run until it is shown. A failing
    // ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_TRUE(RunUntil([type] { return game::UISystem::Instance().CachedShown(type) != nullptr; }));
  }
  static DiamondGainPopup* Popup() {
    // The cast is unchecked and relies on the panel type matching the class. Open the popup before
    // using it.
    return static_cast<DiamondGainPopup*>(game::UISystem::Instance().GetDicPanel(game::PanelType::DiamondGainPopup));
  }
  static game::DiamondGainPopupData& Ads() { return *Player().diamondGainPopupData; }
  static bool ButtonShown() { return Popup()->receiveBtn->gameObject()->activeSelf(); }
  static bool ReceivedShown() { return Popup()->received->activeSelf(); }
  // Flying icons are children of the counter they fly to, so they are searched for below that path
  // in the main panel.
  static std::vector<game::PropFlyItem*> IconsUnder(const char* path) {
    return eng::ComponentsOfChildren<game::PropFlyItem>(
        game::UISystem::Instance().GetDicPanel(game::PanelType::MainPanel)->transform()->Find(path));
  }
};
}  // namespace

TEST_F(DiamondGainTest, ReceivingCreditsShowsUpdatesUploadsFliesThenHides) {
  // One short of the limit, so a single press shows both the payment and the switch to the
  // received mark.
  Ads().currentNum = 19;
  Open(game::PanelType::DiamondGainPopup);
  DiamondGainPopup* p = Popup();
  EXPECT_EQ(p->numberText->text, "今日观看19/20");
  EXPECT_EQ(p->getText->text, "x20");
  EXPECT_TRUE(ButtonShown());
  EXPECT_FALSE(ReceivedShown());
  // Taken before the press, because the icons are measured from here after the popup has hidden.
  const eng::Vec3 from = p->receiveBtn->transform()->position();

  EventRecorder rec;
  bool checkedAtUpload = false;
  // Runs inside the raise, so it sees the state at the moment of the upload: diamonds, text and
  // mark are done and the popup is still open.
  rec.onRaise = [&](const std::string& name) {
    if (name != game::Events::CallDiamondAdvInfoUpdate) return;
    checkedAtUpload = true;
    EXPECT_EQ(Res().diamondNum, 20);
    EXPECT_EQ(p->numberText->text, "今日观看20/20");
    EXPECT_FALSE(ButtonShown());
    EXPECT_TRUE(ReceivedShown());
    EXPECT_TRUE(p->isShow) << "the popup hides only after the upload and the icons";
  };
  ASSERT_TRUE(p->receiveBtn->Press());
  // Without this flag the checks above would pass unnoticed if the event were not raised at all.
  EXPECT_TRUE(checkedAtUpload);
  // The exact order counts. The 20 in brackets is the event's argument, the new total after 0 +
  // 20.
  const std::vector<std::string> expected = {"onBaseResourceDiamondNumChange",  "CallTouristRedDotUpdate",
                                             "CallStallRedDotUpdate",           "CallEmployeeRedDotUpdate",
                                             "onMainPanelDiamondNumChange(20)", "CallCommonMapRedDotUpdate",
                                             "CallDiamondAdvInfoUpdate"};
  EXPECT_EQ(rec.log, expected);
  EXPECT_EQ(Ads().currentNum, 20);
  EXPECT_FALSE(p->isShow);

  // Six diamond icons, from the receive button, to the diamond counter.
  ASSERT_TRUE(RunUntil([] { return IconsUnder(game::PropItemSystem::kDiamondIcon).size() == 6; }));
  for (auto* item : IconsUnder(game::PropItemSystem::kDiamondIcon)) {
    // An icon starts at an offset of -1 or 0 in x and 3 or 4 in y, so the test accepts the set and
    // not one fixed spot.
    const eng::Vec3 d = item->transform()->position() - from;
    EXPECT_TRUE(d.x == -1 || d.x == 0) << d.x;
    EXPECT_TRUE(d.y == 3 || d.y == 4) << d.y;
    EXPECT_EQ(item->propItemType, game::PropItemType::Diamond);
  }
}

TEST_F(DiamondGainTest, AtTheLimitOnlyTheMarkShowsAndAPressTipsAboveTheButton) {
  Ads().currentNum = 20;
  Open(game::PanelType::DiamondGainPopup);
  DiamondGainPopup* p = Popup();
  EXPECT_EQ(p->numberText->text, "今日观看20/20");
  EXPECT_FALSE(ButtonShown());
  EXPECT_TRUE(ReceivedShown());
  EventRecorder rec;
  // The button is hidden at the limit, so the handler is called directly to show that it checks
  // the limit itself.
  p->OnReceiveBtnBeClick();  // a press that still arrives
  auto& tip = *game::CommonManager::Instance().tipsParam;
  EXPECT_EQ(tip.message, DiamondGainPopup::kNoMoreToday);
  // The tip sits two units above the button.
  const eng::Vec3 expect = p->receiveBtn->transform()->position() + eng::Vec3{0, 2, 0};
  EXPECT_EQ(tip.position, expect);
  EXPECT_TRUE(rec.log.empty());
  EXPECT_EQ(Res().diamondNum, 0);
}

TEST_F(DiamondGainTest, AFailedAdTipsAndChangesNothing) {
  Ads().currentNum = 19;
  // Replaced after SetUp has started the game, so this provider is the one in use when the button
  // is pressed.
  AdSystem::Instance()._ad = std::make_unique<ScriptedAd>(false);
  Open(game::PanelType::DiamondGainPopup);
  DiamondGainPopup* p = Popup();
  EventRecorder rec;
  ASSERT_TRUE(p->receiveBtn->Press());
  EXPECT_EQ(game::CommonManager::Instance().tipsParam->message, DiamondGainPopup::kWatchToTheEnd);
  EXPECT_EQ(Ads().currentNum, 19);
  EXPECT_EQ(Res().diamondNum, 0);
  EXPECT_TRUE(rec.log.empty());
  // The popup stays open with its button, so the player can try again.
  EXPECT_TRUE(p->isShow);
  EXPECT_TRUE(ButtonShown());
}

TEST_F(DiamondGainTest, TheLocalCountStartsAgainOnANewLocalDay) {
  Ads().currentNum = 19;
  Open(game::PanelType::DiamondGainPopup);
  ASSERT_TRUE(Popup()->receiveBtn->Press());
  ASSERT_EQ(Ads().currentNum, 20);

  // Later the same evening: still used up.
  eng::Clock::AdvanceMs(60 * 1000);
  // It is now 23:59 local time, still the same day.
  Open(game::PanelType::DiamondGainPopup);
  EXPECT_EQ(Popup()->numberText->text, "今日观看20/20");
  EXPECT_FALSE(ButtonShown());
  Popup()->OnCloseBtnBeClick();

  // Past local midnight: a new day's count.
  eng::Clock::AdvanceMs(2 * 60 * 1000);
  // It is now 00:01 on 2 March local time but 16:01 UTC on 1 March, so comparing UTC days would
  // wrongly keep the 20.
  Open(game::PanelType::DiamondGainPopup);
  EXPECT_EQ(Popup()->numberText->text, "今日观看0/20");
  EXPECT_TRUE(ButtonShown());
  ASSERT_TRUE(Popup()->receiveBtn->Press());
  EXPECT_EQ(Ads().currentNum, 1);
  // Two grants of 20, one on either side of midnight.
  EXPECT_EQ(Res().diamondNum, 40);
}

TEST_F(DiamondGainTest, WithAServerTheCountIsNeverResetHere) {
  game::GameSetting::loginType = game::LoginType::deviceUID;  // the server's count from now on
  Ads().currentNum = 20;
  Open(game::PanelType::DiamondGainPopup);
  Popup()->OnCloseBtnBeClick();
  // Three local days pass, so a reset done on this side would show in the count.
  eng::Clock::AdvanceMs(3LL * 24 * 3600 * 1000);
  Open(game::PanelType::DiamondGainPopup);
  EXPECT_EQ(Ads().currentNum, 20);
  EXPECT_FALSE(ButtonShown());
}
