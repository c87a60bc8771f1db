#include "net/login_panel.h"

#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/game_setting.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"

namespace game {

namespace {
template <class T>
T* Part(eng::Transform* root, const char* path) {
  eng::Transform* t = root->Find(path);
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

void LoginPanel::OnInit() {
  BasePanel::OnInit();
  eng::Ref<LoginPanel> self(this);
  guestLoginButton = Part<eng::Button>(transform(), "GuestLoginButton");
  if (guestLoginButton) guestLoginButton->gameObject()->SetActive(false);
  startGameButton = Part<eng::Button>(transform(), "StartGameButton");
  if (startGameButton)
    startGameButton->onClick.AddListener([self] {
      if (self) self->OnStartGameButtonBeClick();
    });
  agreementToggle = Part<eng::Toggle>(transform(), "AgreementToggle");
  agreementButton = Part<eng::Button>(transform(), "AgreementButton");
  if (agreementButton)
    agreementButton->onClick.AddListener([self] {
      if (self) self->OnAgreementButtonBeClick();
    });
  privacyButton = Part<eng::Button>(transform(), "PrivacyButton");
  if (privacyButton)
    privacyButton->onClick.AddListener([self] {
      if (self) self->OnPrivacyButtonBeClick();
    });
  versionText = Part<eng::Text>(transform(), "VersionText");
  hasAgree = true;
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
  if (!agreementToggle || !agreementToggle->isOn()) {
    CommonManager::Instance().ShowTips(kAgreeFirst, {0, 0, 0});
    return;
  }
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem& ui = UISystem::Instance();
  if (ui.CachedShown(PanelType::ExitMaskPopup)) ui.ClosePanel(PanelType::ExitMaskPopup);
  switch (GameSetting::loginType) {
    case LoginType::local:
      maskPopupParameter->needShowWaitImage = true;
      maskPopupParameter->showTime = 3.0f;
      ui.OpenPanelDetached(PanelType::LoginMaskPopup, maskPopupParameter);
      MainManager::Instance().EnterGame();
      break;
    case LoginType::deviceUID:
      // The device-identifier login request is missing (no network layer): only the mask shows.
      maskPopupParameter->needShowWaitImage = true;
      maskPopupParameter->showTime = 3.0f;
      ui.OpenPanelDetached(PanelType::LoginMaskPopup, maskPopupParameter);
      break;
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

}  // namespace game
