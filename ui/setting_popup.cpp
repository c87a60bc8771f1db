/*
 * Runs the settings screen with its music and sound switches, the copying of the user id and the
 * way to the agreement and privacy texts. A switch is a pair of buttons, one visible at a time;
 * its state is kept in the player's SettingData, and CallSettingUpdate is raised after each
 * change. Handlers that touch the popup after awaiting the click sound first check that it still
 * exists. Turning the sound off takes effect through a delayed call, which turning it on cancels.
 * The closing part handles the scrolling text screens.
 */
#include "ui/setting_popup.h"

#include <string>

#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/events.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/alive.h"
#include "engine/crypto.h"
#include "engine/invoke.h"
#include "engine/registry.h"

namespace game {
namespace {

constexpr const char* kClick = "UIButtonClick";
constexpr const char* kCloseSound = "CloseSoundInvoke";

// The record the switches write; a player without one gets a fresh record (both on).
SettingData& Settings() {
  // Needs a loaded player: only the settings record is created on demand, playerData is not.
  auto& pd = DataManager::Instance().playerData;
  if (!pd->settingData) pd->settingData = std::make_shared<SettingData>();
  return *pd->settingData;
}

// 0, a record never set, reads as on.
bool IsOn(int32_t status) { return status == 1 || status == 0; }

// Raised after the status is written, so that a listener reading the record finds the new value.
void RaiseUpload() { EventService::Instance().CallEvent(Events::CallSettingUpdate); }

void Listen(eng::Button* b, std::function<void()> fn) {
  // A button missing from the layout is skipped, and the other controls still get their listeners.
  if (b) b->onClick.AddListener(std::move(fn));
}

}  // namespace

void SettingPopup::OnInit() {
  BasePanel::OnInit();
  musicOpenButton = Lookup<eng::Button>("Frame/MusicButton/MusicOpenBtn", eng::OnMiss::Warn);
  musicCloseButton = Lookup<eng::Button>("Frame/MusicButton/MusicCloseBtn", eng::OnMiss::Warn);
  soundOpenButton = Lookup<eng::Button>("Frame/SoundButton/SoundOpenBtn", eng::OnMiss::Warn);
  soundCloseButton = Lookup<eng::Button>("Frame/SoundButton/SoundCloseBtn", eng::OnMiss::Warn);
  userIdText = Lookup<eng::Text>("LongFrame/UserIdText", eng::OnMiss::Warn);
  copyButton = Lookup<eng::Button>("CopyBtn", eng::OnMiss::Warn);
  userAgreementBtn = Lookup<eng::Button>("UserAgreementBtn", eng::OnMiss::Warn);
  privacyPolicyBtn = Lookup<eng::Button>("PrivacyPolicyBtn", eng::OnMiss::Warn);
  closeBtn = Lookup<eng::Button>("ClosetBtn", eng::OnMiss::Warn);
  Listen(musicOpenButton, eng::WhileAlive(this, &SettingPopup::OnMusicOpenBtnClick));
  Listen(musicCloseButton, eng::WhileAlive(this, &SettingPopup::OnMusicCloseBtnClick));
  Listen(soundOpenButton, eng::WhileAlive(this, &SettingPopup::OnSoundOpenBtnClick));
  Listen(soundCloseButton, eng::WhileAlive(this, &SettingPopup::OnSoundCloseBtnClick));
  Listen(copyButton, eng::WhileAlive(this, &SettingPopup::OnCopyBtnClick));
  Listen(userAgreementBtn, eng::WhileAlive(this, &SettingPopup::OnUserAgreementBtnClick));
  Listen(privacyPolicyBtn, eng::WhileAlive(this, &SettingPopup::OnPrivacyPolicyBtnClick));
  Listen(closeBtn, eng::WhileAlive(this, &SettingPopup::OnCloseBtnClick));
}

void SettingPopup::ShowPanel(const PanelParameterPtr& param) {
  Show(param);
  // Redrawn at every opening, so changes made to the record in the meantime show up.
  UpdateShow();
}

void SettingPopup::UpdateShow() {
  const SettingData& s = Settings();
  // The visible button offers the opposite of the current state: status 0 or 1 shows the close
  // button, status 2 the open button.
  eng::Activate(musicCloseButton, IsOn(s.musicStatus));
  eng::Activate(musicOpenButton, !IsOn(s.musicStatus));
  eng::Activate(soundCloseButton, IsOn(s.soundStatus));
  eng::Activate(soundOpenButton, !IsOn(s.soundStatus));
  if (userIdText) userIdText->text = std::to_string(DataManager::Instance().playerData->userId);
}

void SettingPopup::OnMusicOpenBtnClick() { eng::FireAndForget(MusicSwitch(true), "SettingPopup.MusicOpen"); }
void SettingPopup::OnMusicCloseBtnClick() { eng::FireAndForget(MusicSwitch(false), "SettingPopup.MusicClose"); }

eng::Task<void> SettingPopup::MusicSwitch(bool on) {
  // Taken before the await because the popup may be destroyed while the sound plays; after that,
  // no member may be touched.
  eng::Ref<SettingPopup> self(this);
  co_await AudioService::Instance().Play(kClick);
  if (!self) co_return;
  // Exactly one of the pair stays visible: with on true the open button goes and the close button
  // appears.
  eng::Activate(musicOpenButton, !on);
  eng::Activate(musicCloseButton, on);
  if (on)
    AudioService::Instance().SetBGMOpen();
  else
    AudioService::Instance().SetBGMClose();
  // Off is stored as 2 and not 0, because IsOn reads 0 as on and the switch would come back on.
  Settings().musicStatus = on ? 1 : 2;
  RaiseUpload();
}

void SettingPopup::OnSoundOpenBtnClick() {
  // A turn-off still waiting would switch the effects off under a screen that shows them on.
  eng::CancelInvoke(this, kCloseSound);
  eng::Activate(soundOpenButton, false);
  eng::Activate(soundCloseButton, true);
  // Runs before SoundOpen is started, so its sounds play with the effects already on. Unlike the
  // music switch, this handler changes everything at once and plays the click last.
  AudioService::Instance().SetEffectOpen();
  Settings().soundStatus = 1;
  RaiseUpload();
  eng::FireAndForget(SoundOpen(), "SettingPopup.SoundOpen");
}

eng::Task<void> SettingPopup::SoundOpen() {
  // Only the audio service is used here, so this coroutine needs no check that the popup is still
  // alive. The click starts once the first Play has completed.
  co_await AudioService::Instance().Play("BackgroundAmb");
  co_await AudioService::Instance().Play(kClick);
}

void SettingPopup::OnSoundCloseBtnClick() { eng::FireAndForget(SoundClose(), "SettingPopup.SoundClose"); }

eng::Task<void> SettingPopup::SoundClose() {
  eng::Ref<SettingPopup> self(this);
  co_await AudioService::Instance().Play(kClick);
  if (!self) co_return;
  eng::Activate(soundOpenButton, true);
  eng::Activate(soundCloseButton, false);
  // The buttons have already changed, but the effects go off only after the delay.
  // OnSoundOpenBtnClick cancels the pending call by this same name.
  eng::Invoke(this, kCloseSound, kCloseSoundDelay, eng::WhileAlive(this, &SettingPopup::CloseSoundInvoke));
}

void SettingPopup::CloseSoundInvoke() {
  AudioService::Instance().SetEffectClose();
  // Written here and not at the tap, so a turn-off cancelled in time reaches neither the record
  // nor the upload.
  Settings().soundStatus = 2;
  RaiseUpload();
}

void SettingPopup::OnCopyBtnClick() { eng::FireAndForget(Copy(), "SettingPopup.Copy"); }

eng::Task<void> SettingPopup::Copy() {
  eng::Ref<SettingPopup> self(this);
  co_await AudioService::Instance().Play(kClick);
  if (!self) co_return;
  eng::crypto::Clipboard::Set(std::to_string(DataManager::Instance().playerData->userId));
  // The tip is placed relative to the id label: a label at (0, 3, 0) puts it at (1, 5, 0). Without
  // a label the offset is added to a default position.
  const eng::Vec3 at = userIdText ? userIdText->transform()->position() : eng::Vec3{};
  ShowTips(kCopiedTip, at + eng::Vec3{1, 2, 0});
}

void SettingPopup::ShowTips(const std::string& message, eng::Vec3 position) {
  // One parameter object is filled again for every tip, so both fields are set before the panel is
  // opened.
  tipsPanelParam->message = message;
  tipsPanelParam->position = position;
  UISystem::Instance().OpenPanelDetached(PanelType::SettingTipPopup, tipsPanelParam);
}

void SettingPopup::OnUserAgreementBtnClick() {
  eng::FireAndForget(OpenAfterClick(PanelType::AgreementPopup), "SettingPopup.Agreement");
}
void SettingPopup::OnPrivacyPolicyBtnClick() {
  eng::FireAndForget(OpenAfterClick(PanelType::PrivacyPopup), "SettingPopup.Privacy");
}

eng::Task<void> SettingPopup::OpenAfterClick(PanelType type) {
  eng::Ref<SettingPopup> self(this);
  co_await AudioService::Instance().Play(kClick);
  // If the popup is gone by the end of the click sound, the text screen is not opened.
  if (!self) co_return;
  UISystem::Instance().OpenPanelDetached(type, nullptr);
}

void SettingPopup::OnCloseBtnClick() {
  // Played detached because the popup hides at once and nothing here waits for the sound to end.
  AudioService::Instance().PlayDetached(kClick);
  HidePanel();
}

void TextScrollPopup::OnInit() {
  BasePanel::OnInit();
  content = Lookup<eng::RectTransform>("ScrollView/Viewport/Content", eng::OnMiss::Warn);
  closeButton = Lookup<eng::Button>("CloseButton", eng::OnMiss::Warn);
  Listen(closeButton, eng::WhileAlive(this, &TextScrollPopup::OnCloseButtonBeClick));
}

void TextScrollPopup::ShowPanel(const PanelParameterPtr& param) {
  Show(param);
  // Every opening puts the text back at the same place, so the scroll position of the last reading
  // is not kept.
  if (content) content->SetAnchoredPosition({0, 1});
}

void TextScrollPopup::OnCloseButtonBeClick() {
  AudioService::Instance().PlayDetached(kClick);
  HidePanel();
}

void RegisterSettingComponents() {
  // The names are the keys the types are registered under; TextScrollPopup itself is not
  // registered here.
  eng::ComponentRegistry::Register<SettingPopup>("SettingPopup");
  eng::ComponentRegistry::Register<AgreementPopup>("AgreementPopup");
  eng::ComponentRegistry::Register<PrivacyPopup>("PrivacyPopup");
}

}  // namespace game
