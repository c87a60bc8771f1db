// The settings screen: the switches' effect on the audio service, the record and the uploads, the
// delayed sound turn-off and its cancel, the id copy with its tip, and the text screens' scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/events.h"
#include "app/ui_system.h"
#include "engine/crypto.h"
#include "engine/ui_events.h"
#include "park/popup_fixture.h"
#include "ui/main_panel.h"
#include "ui/setting_popup.h"
#include "ui/tips.h"

using game::PanelType;
using game::SettingPopup;

namespace {

// Ends in a slash because Tap appends the child's path to it directly.
constexpr const char* kRoot = "GameController/Canvas/SettingPopup/";

// Fixture for the settings screen. OpenSettings puts chosen statuses in the record and shows the
// popup on them, and Tap goes through the event system by path, so the tests press buttons as a
// player would. uploads_ counts the update events raised, which is what "uploaded" means in these
// tests.
class SettingPopupTest : public popup_test::PopupTest {
 protected:
  // The main screen first: the copy tip takes its x from it.
  // Shown again on a second call, with the new record.
  void OpenSettings(int32_t music, int32_t sound) {
    // main_ doubles as the sign that the one-off setup has run. Start, the main screen and the
    // counting listener happen once per test, so calling this in a loop adds no second listener.
    if (!main_) {
      Start();
      main_ = Open<game::MainPanel>(PanelType::MainPanel, nullptr, 0.5f);
      ASSERT_NE(main_, nullptr);
      game::EventService::Instance().Listen(game::Events::CallSettingUpdate, this, "count", [this] { ++uploads_; });
    }
    // Close, write, then open: the popup is shown anew after the statuses change, so its switches
    // have to come from the new values.
    game::UISystem::Instance().ClosePanel(PanelType::SettingPopup);
    Player().settingData->musicStatus = music;
    Player().settingData->soundStatus = sound;
    popup_ = Open<SettingPopup>(PanelType::SettingPopup, nullptr, 0.5f);
    ASSERT_NE(popup_, nullptr);
  }
  static bool Tap(const std::string& child) { return eng::EventSystem::TapPath(kRoot + child).pressed; }
  static game::SettingData& Settings() { return *Player().settingData; }
  static game::AudioService& Audio() { return game::AudioService::Instance(); }

  game::MainPanel* main_ = nullptr;
  SettingPopup* popup_ = nullptr;
  int uploads_ = 0;
};

TEST_F(SettingPopupTest, TheSwitchesShowTheRecordAStatusNeverSetCountsAsOn) {
  struct Case { int32_t music, sound; bool musicOn, soundOn; };
  // Only 2 means off, while 0 and 1 both mean on. The pair 1/2 gives music on and sound off, and
  // 2/1 the reverse, so a mix-up of the two fields fails in either case.
  for (const Case c : {Case{0, 0, true, true}, Case{1, 2, true, false}, Case{2, 1, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.music << "/" << c.sound);
    OpenSettings(c.music, c.sound);
    // The visible button is the action on offer: the close button shows while the music is on, the
    // open button while it is off.
    EXPECT_EQ(Active(popup_->musicCloseButton), c.musicOn);
    EXPECT_EQ(Active(popup_->musicOpenButton), !c.musicOn);
    EXPECT_EQ(Active(popup_->soundCloseButton), c.soundOn);
    EXPECT_EQ(Active(popup_->soundOpenButton), !c.soundOn);
    EXPECT_EQ(popup_->userIdText->text, std::to_string(Player().userId));
  }
}

TEST_F(SettingPopupTest, MusicOffAndOnActOnTheAudioServiceStoreTwoThenOneAndUploadEachTime) {
  OpenSettings(0, 1);
  ASSERT_TRUE(Audio().musicIsWork);
  ASSERT_TRUE(Tap("Frame/MusicButton/MusicCloseBtn"));
  Seconds(0.2f);
  EXPECT_FALSE(Audio().musicIsWork);
  EXPECT_EQ(Settings().musicStatus, 2);
  EXPECT_EQ(uploads_, 1);
  EXPECT_TRUE(Active(popup_->musicOpenButton));
  EXPECT_FALSE(Active(popup_->musicCloseButton));

  ASSERT_TRUE(Tap("Frame/MusicButton/MusicOpenBtn"));
  Seconds(0.2f);
  EXPECT_TRUE(Audio().musicIsWork);
  EXPECT_EQ(Settings().musicStatus, 1) << "on is stored as 1, never 0";
  // The count is cumulative: 1 after the switch-off, 2 after the switch-on.
  EXPECT_EQ(uploads_, 2);
  EXPECT_TRUE(Active(popup_->musicCloseButton));
}

TEST_F(SettingPopupTest, SoundOffLetsTheClickPlayThenSwitchesTheEffectsOffAfterItsDelay) {
  OpenSettings(1, 1);
  MarkSounds();
  ASSERT_TRUE(Tap("Frame/SoundButton/SoundCloseBtn"));
  // After two frames the button has already swapped, while the record, the audio flag and the
  // upload count are still as before. The display runs ahead of the state during the delay.
  Frames(2);
  EXPECT_EQ(Settings().soundStatus, 1) << "still on right after the tap";
  EXPECT_TRUE(Audio().effectIsWork);
  EXPECT_EQ(uploads_, 0);
  EXPECT_TRUE(Active(popup_->soundOpenButton));
  Seconds(0.3f);
  EXPECT_EQ(Settings().soundStatus, 2);
  EXPECT_FALSE(Audio().effectIsWork);
  EXPECT_EQ(uploads_, 1);
  // The whole list is compared, so a second click or any other sound after the mark fails the
  // test.
  EXPECT_EQ(Sounds(), std::vector<std::string>{"UIButtonClick"});
}

TEST_F(SettingPopupTest, SoundOnSwitchesTheEffectsOnBeforeTheClickSoTheClickIsHeard) {
  OpenSettings(1, 2);
  // OpenSettings writes only the record, so the service is switched off by hand. With the effects
  // still on, the check after the tap would prove nothing.
  Audio().SetEffectClose();
  MarkSounds();
  ASSERT_TRUE(Tap("Frame/SoundButton/SoundOpenBtn"));
  // No frame runs between the tap and these three checks, so the service, the record and the
  // upload must all change inside the tap itself.
  EXPECT_TRUE(Audio().effectIsWork) << "at once, before any sound";
  EXPECT_EQ(Settings().soundStatus, 1);
  EXPECT_EQ(uploads_, 1);
  Seconds(0.3f);
  const auto sounds = Sounds();
  // A search instead of an exact comparison: other sounds may play here, as long as the click is
  // among them.
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "UIButtonClick"), sounds.end());
}

TEST_F(SettingPopupTest, SoundOnWhileATurnOffIsPendingCancelsIt) {
  OpenSettings(1, 1);
  ASSERT_TRUE(Tap("Frame/SoundButton/SoundCloseBtn"));
  // Waiting for the button to swap, not for a fixed time, makes the second tap land on a visible
  // button while the turn-off is still pending. The next assertion confirms that it is.
  ASSERT_TRUE(RunUntil([&] { return Active(popup_->soundOpenButton); }));
  ASSERT_EQ(Settings().soundStatus, 1) << "the turn-off is still waiting";
  ASSERT_TRUE(Tap("Frame/SoundButton/SoundOpenBtn"));
  // Longer than the 0.3 s within which the other tests see a turn-off complete, so one that was
  // not cancelled would show up here as status 2.
  Seconds(0.5f);
  EXPECT_EQ(Settings().soundStatus, 1);
  EXPECT_TRUE(Audio().effectIsWork);
  EXPECT_TRUE(Active(popup_->soundCloseButton));
  EXPECT_EQ(uploads_, 1) << "only the turn-on was uploaded";
}

TEST_F(SettingPopupTest, ATurnOffStillWaitingWhenTheScreenHidesCompletes) {
  OpenSettings(1, 1);
  ASSERT_TRUE(Tap("Frame/SoundButton/SoundCloseBtn"));
  ASSERT_TRUE(RunUntil([&] { return Active(popup_->soundOpenButton); }));
  ASSERT_TRUE(Tap("ClosetBtn"));
  EXPECT_FALSE(Shown(PanelType::SettingPopup));
  // Hiding must not act as a cancel: the player has already chosen off, so the pending turn-off
  // still has to reach the record and the service after the screen is gone.
  Seconds(0.3f);
  EXPECT_EQ(Settings().soundStatus, 2);
  EXPECT_FALSE(Audio().effectIsWork);
}

TEST_F(SettingPopupTest, CopyPutsTheDecimalIdOnTheClipboardAndTheTipSitsAtTheMainScreensXAboveTheId) {
  OpenSettings(1, 1);
  Player().userId = 1234567;
  // The id changed while the popup was open, so its text is refreshed before the copy.
  popup_->UpdateShow();
  ASSERT_TRUE(Tap("CopyBtn"));
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::SettingTipPopup); }));
  EXPECT_EQ(eng::crypto::Clipboard::Get(), "1234567");
  auto* tip = Panel<game::SettingTipPopup>(PanelType::SettingTipPopup);
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->text->text, "复制成功");
  const eng::Vec3 at = tip->bg->transform()->position();
  EXPECT_FLOAT_EQ(at.x, main_->transform()->position().x);
  EXPECT_FLOAT_EQ(at.y, popup_->userIdText->transform()->position().y + 2);
}

TEST_F(SettingPopupTest, TheTextScreensOpenFromTheirButtonsAndShowFromTheTopEachTime) {
  struct Case { const char* button; PanelType type; const char* root; };
  for (const Case c : {Case{"UserAgreementBtn", PanelType::AgreementPopup, "GameController/Canvas/AgreementPopup/"},
                       Case{"PrivacyPolicyBtn", PanelType::PrivacyPopup, "GameController/Canvas/PrivacyPopup/"}}) {
    SCOPED_TRACE(c.button);
    OpenSettings(1, 1);
    ASSERT_TRUE(Tap(c.button));
    ASSERT_TRUE(RunUntil([&] { return Shown(c.type); }));
    Seconds(0.3f);
    // Both screens are reached through the one type TextScrollPopup. The pointer is taken once and
    // read again after the reopening, so the test relies on the closed screen being kept and
    // reused.
    auto* text = Panel<game::TextScrollPopup>(c.type);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->content, nullptr);
    std::vector<eng::Text*> texts;
    text->content->gameObject()->GetComponentsInChildren(texts);
    EXPECT_GE(texts.size(), 2u) << "the text ships with the screen";
    // Scrolls well away from the start, so that the second showing passes only if it resets the
    // position.
    text->content->SetAnchoredPosition({0, 640});
    ASSERT_TRUE(eng::EventSystem::TapPath(std::string(c.root) + "CloseButton").pressed);
    EXPECT_FALSE(Shown(c.type));
    ASSERT_TRUE(Tap(c.button));
    ASSERT_TRUE(RunUntil([&] { return Shown(c.type); }));
    EXPECT_EQ(text->content->anchoredPosition().x, 0);
    // The top is y = 1, not 0.
    EXPECT_EQ(text->content->anchoredPosition().y, 1);
  }
}

}  // namespace
