#pragma once
// The login screen: version, the agreement box with its two documents, the age-rating tip and the
// start button. In local mode the start enters the game at once; with the device-identifier login it sends the
// login and the waiting masks cover the screen until the server's download has ended.
#include <memory>

#include "app/base_panel.h"
#include "engine/ui.h"

namespace game {

class MaskPopupParameter;

class LoginPanel : public BasePanel {
 public:
  ENG_COMPONENT(LoginPanel)
  static constexpr const char* kAgreeFirst = "请勾选用户协议与隐私政策";

  void OnInit() override;
  // Ticks the agreement box (every showing), writes the version, shows, then tells the loader
  // that the login screen is up.
  void ShowPanel(const PanelParameterPtr& param) override;
  void VersionShow();
  void OnStartGameButtonBeClick();
  void OnAgreementButtonBeClick();
  void OnPrivacyButtonBeClick();

  eng::Button* guestLoginButton = nullptr;
  eng::Button* startGameButton = nullptr;
  eng::Toggle* agreementToggle = nullptr;
  eng::Button* agreementButton = nullptr;
  eng::Button* privacyButton = nullptr;
  eng::Text* versionText = nullptr;
  bool hasAgree = false;
  std::shared_ptr<MaskPopupParameter> maskPopupParameter;
};

// On a button of a screen template: opens the age-rating tip (no click sound).
class AgeAppropriateButton : public eng::Component {
 public:
  ENG_COMPONENT(AgeAppropriateButton)
  void Awake() override;
  void AgeAppropriateButtonBeClick();

  eng::Button* ageAppropriateButton = nullptr;  // the button on this object
};

// The age-rating tip (panel 10): its close button hides it (no click sound).
class AgeAppropriateTipPopup : public BasePanel {
 public:
  ENG_COMPONENT(AgeAppropriateTipPopup)
  void OnInit() override;
  void OnCloseButtonBeClick();

  eng::Button* closeBtn = nullptr;  // "CloseButton"
};

}  // namespace game
