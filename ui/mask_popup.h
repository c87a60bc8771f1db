#pragma once
// The waiting masks: full-screen blockers with an optional tap action, a spinning wait sign and a
// timed hide. Every mask opens with a MaskPopupParameter (app/base_panel.h); opened with any other
// parameter a mask does nothing.
#include <functional>
#include <memory>

#include "app/base_panel.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace game {

class MaskPopup : public BasePanel {
 public:
  ENG_COMPONENT(MaskPopup)
  static constexpr float kDegreesPerSecond = 100;

  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void HidePanel() override;
  void Update() override;
  // A tap: runs the action and hides the mask when there is one; without one it does nothing.
  void SelfBeClick();
  // Run by the delayed invocation of that name: hides the mask when it is still shown.
  virtual void CheckAndHide();

  std::shared_ptr<MaskPopupParameter> maskPopupParameter;
  eng::Button* selfButton = nullptr;
  std::function<void()> clickAction;
  eng::Transform* waitImage = nullptr;
  bool needShowWaitImage = false;

 protected:
  // Takes the parameter over; false (and nothing changed) when it is not a mask's.
  bool TakeParameter(const PanelParameterPtr& param);
  void TurnWaitImage(float dt);
  // The login masks' frame: while the wait sign is on, it spins and the mask hides once the
  // session's download has ended.
  void SpinUntilLoggedIn();
};

// The masks of a server login, one after another while the login is unanswered: each hides
// itself within a frame of the session's `loginFlag` (the login masks only while their wait sign
// is on). The first one's check, still not logged in (server mode), sends the login again and
// opens the second; the second one's opens the last, which stays.
class LoginMaskPopup : public MaskPopup {
 public:
  ENG_COMPONENT(LoginMaskPopup)
  static constexpr float kShowTime = 3.0f;
  void Update() override;
  void CheckAndHide() override;
  std::shared_ptr<MaskPopupParameter> tipMaskPopupParameter;
};
class TipMaskPopup : public MaskPopup {
 public:
  ENG_COMPONENT(TipMaskPopup)
  void Update() override;
  void CheckAndHide() override;
};
// Shown and hidden as a plain screen: no parameter, no timer of its own.
class ExitMaskPopup : public MaskPopup {
 public:
  ENG_COMPONENT(ExitMaskPopup)
  void ShowPanel(const PanelParameterPtr& param) override { Show(param); }
  void HidePanel() override { Hide(); }
  void Update() override;
};

// The frame-rate mask the park's watchdog opens while the game runs slowly. With its wait sign on
// it hides itself once its show time has run out and the game has run 2 s in total at 25 frames
// per second or more; then the watchdog's low phase is over (MainManager's fpsFlag, fpsTime and
// fpsTime2 start again). With the wait sign off it never counts and never hides itself.
class FPSMaskPopup : public MaskPopup {
 public:
  ENG_COMPONENT(FPSMaskPopup)
  static constexpr float kRecoveredFps = 25;
  static constexpr float kRecoveredFor = 2;

  void ShowPanel(const PanelParameterPtr& param) override;
  void Update() override;

  float time = 0;         // seconds of display left
  float timeCounter = 0;  // seconds spent at a good frame rate
};

// Opened by the watchdog when the frame rate stays low; all its content is in its template.
class GameOverPopup : public BasePanel {
 public:
  ENG_COMPONENT(GameOverPopup)
};

// The reconnection notice; nothing opens it, the socket closes it when the connection opens.
class ReconnectionPopup : public BasePanel {
 public:
  ENG_COMPONENT(ReconnectionPopup)
};

void RegisterMaskComponents();

}  // namespace game
