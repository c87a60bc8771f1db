/*
 * Runs the login screen with its start, agreement and privacy buttons, and the age notice's button
 * and popup. OnInit looks up the widgets by name and attaches the clicks, and ShowPanel then sets
 * the toggle and the version text. A press on start has to pass the agreement check, opens a
 * waiting mask and, depending on GameSetting::loginType, enters the game directly or calls the
 * login system.
 */
#include "net/login_panel.h"

#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/game_setting.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "engine/alive.h"
#include "net/login_system.h"

namespace game {

void LoginPanel::OnInit() {
  BasePanel::OnInit();
  guestLoginButton = Lookup<eng::Button>("GuestLoginButton");
  // The guest button is hidden and gets no listener, so on this panel login goes through the start
  // button.
  if (guestLoginButton) guestLoginButton->gameObject()->SetActive(false);
  startGameButton = Lookup<eng::Button>("StartGameButton");
  if (startGameButton)
    startGameButton->onClick.AddListener(eng::WhileAlive(this, &LoginPanel::OnStartGameButtonBeClick));
  agreementToggle = Lookup<eng::Toggle>("AgreementToggle");
  agreementButton = Lookup<eng::Button>("AgreementButton");
  if (agreementButton)
    agreementButton->onClick.AddListener(eng::WhileAlive(this, &LoginPanel::OnAgreementButtonBeClick));
  privacyButton = Lookup<eng::Button>("PrivacyButton");
  if (privacyButton)
    privacyButton->onClick.AddListener(eng::WhileAlive(this, &LoginPanel::OnPrivacyButtonBeClick));
  versionText = Lookup<eng::Text>("VersionText");
  // While this stays true, ShowPanel sets the toggle on at each showing, even if the player had
  // switched it off before.
  hasAgree = true;
  // One parameter object serves every press of start. The click handler uses it without a null
  // check, so it must exist before a click can arrive.
  maskPopupParameter = std::make_shared<MaskPopupParameter>();
}

void LoginPanel::ShowPanel(const PanelParameterPtr& param) {
  if (hasAgree && agreementToggle) agreementToggle->SetIsOn(true);
  VersionShow();
  Show(param);
  MainManager::Instance().loginFlag = true;
}

void LoginPanel::VersionShow() {
  if (versionText) versionText->text = GameSetting::version;
}

void LoginPanel::OnStartGameButtonBeClick() {
  // A missing toggle counts as not agreed: the tip appears and nothing below runs.
  if (!agreementToggle || !agreementToggle->isOn()) {
    CommonManager::Instance().ShowTips(kAgreeFirst, {0, 0, 0});
    return;
  }
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem& ui = UISystem::Instance();
  // An exit mask that is still showing is closed before the login mask opens.
  if (ui.CachedShown(PanelType::ExitMaskPopup)) ui.ClosePanel(PanelType::ExitMaskPopup);
  switch (GameSetting::loginType) {
    case LoginType::local:
      maskPopupParameter->needShowWaitImage = true;
      maskPopupParameter->showTime = 3.0f;
      // The mask is opened without waiting for it, so EnterGame is called straight after the
      // request.
      ui.OpenPanelDetached(PanelType::LoginMaskPopup, maskPopupParameter);
      MainManager::Instance().EnterGame();
      break;
    case LoginType::deviceUID: {
      // The game is entered by the session once the server's download has ended.
      maskPopupParameter->needShowWaitImage = true;
      maskPopupParameter->showTime = 3.0f;
      ui.OpenPanelDetached(PanelType::LoginMaskPopup, maskPopupParameter);
      const ApiResponse response = LoginSystem::Instance().Login();
      // Only a failure is handled here, by showing the response's own message.
      if (!response.success) CommonManager::Instance().ShowTips(response.message, {0, 0, 0});
      break;
    }
    // For another login type the click sound and the closing of the exit mask have already
    // happened, but no login starts.
    default:
      break;
  }
}

void LoginPanel::OnAgreementButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem::Instance().OpenPanelDetached(PanelType::AgreementPopup, nullptr);
}

void LoginPanel::OnPrivacyButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem::Instance().OpenPanelDetached(PanelType::PrivacyPopup, nullptr);
}

void AgeAppropriateButton::Awake() {
  // The button is looked up on this component's own object, so both must sit on the same one for
  // the click to work.
  ageAppropriateButton = gameObject()->GetComponent<eng::Button>();
  if (ageAppropriateButton)
    ageAppropriateButton->onClick.AddListener(eng::WhileAlive(this, &AgeAppropriateButton::AgeAppropriateButtonBeClick));
}

void AgeAppropriateButton::AgeAppropriateButtonBeClick() {
  UISystem::Instance().OpenPanelDetached(PanelType::AgeAppropriateTipPopup, nullptr);
}

void AgeAppropriateTipPopup::OnInit() {
  BasePanel::OnInit();
  closeBtn = Lookup<eng::Button>("CloseButton");
  if (closeBtn) closeBtn->onClick.AddListener(eng::WhileAlive(this, &AgeAppropriateTipPopup::OnCloseButtonBeClick));
}

void AgeAppropriateTipPopup::OnCloseButtonBeClick() { HidePanel(); }

}  // namespace game
