/*
 * Drives the masks from the parameter taken at opening, a delayed CheckAndHide and the per-frame
 * Update. The base ShowPanel stores the parameter and schedules the check before it shows the
 * mask. During a server login the checks form a chain from LoginMaskPopup through TipMaskPopup to
 * ExitMaskPopup, and loginFlag stops it from going on. FPSMaskPopup schedules no check and counts
 * its time in Update.
 */
#include "ui/mask_popup.h"

#include "app/game_setting.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "engine/alive.h"
#include "engine/countdown.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/time.h"
#include "net/handle_manager.h"
#include "net/login_system.h"
#include "net/my_socket_base.h"
#include "net/net_system.h"

namespace game {

void MaskPopup::OnInit() {
  BasePanel::OnInit();
  selfButton = gameObject()->GetComponent<eng::Button>();
  if (selfButton) selfButton->onClick.AddListener(eng::WhileAlive(this, &MaskPopup::SelfBeClick));
  waitImage = Lookup<eng::Transform>("WaitImage");
}

bool MaskPopup::TakeParameter(const PanelParameterPtr& param) {
  auto p = std::dynamic_pointer_cast<MaskPopupParameter>(param);
  // The cast gives null for a null parameter as well as for one of another type, so both end here.
  if (!p) {
    eng::Log::Warning(std::string(TypeName()) + " opened without a mask parameter: not shown");
    return false;
  }
  maskPopupParameter = p;
  clickAction = p->beClickAction;
  needShowWaitImage = p->needShowWaitImage;
  if (waitImage) eng::Activate(waitImage->gameObject(), needShowWaitImage);
  return true;
}

// A showTime of 0 schedules no check, so the mask stays until something else hides it.
void MaskPopup::ShowPanel(const PanelParameterPtr& param) {
  if (!TakeParameter(param)) return;
  // A hide scheduled by an earlier showing stays scheduled.
  if (maskPopupParameter->showTime != 0)
    eng::Invoke(this, "CheckAndHide", maskPopupParameter->showTime, eng::WhileAlive(this, &MaskPopup::CheckAndHide));
  Show(param);
}

void MaskPopup::HidePanel() {
  needShowWaitImage = false;
  if (waitImage) eng::Activate(waitImage->gameObject(), false);
  Hide();
}

void MaskPopup::TurnWaitImage(float dt) {
  // Scaled by the frame time, so the speed does not depend on the frame rate: a frame of 0.02 s
  // turns the sign by 2 degrees.
  if (waitImage) waitImage->SetLocalRotationZ(waitImage->localRotationZ() + kDegreesPerSecond * dt);
}

void MaskPopup::Update() {
  if (needShowWaitImage) TurnWaitImage(eng::Time::deltaTime());
}

void MaskPopup::CheckAndHide() {
  // A tap may have hidden the mask before the delayed call arrives.
  if (isShow) HidePanel();
}

void MaskPopup::SelfBeClick() {
  if (!clickAction) return;
  // The action may reopen this mask with a new parameter: run a copy.
  auto action = clickAction;
  action();
  HidePanel();
}

namespace {
bool LoggedIn() { return NetSystem::Instance().loginFlag; }
}  // namespace

void MaskPopup::SpinUntilLoggedIn() {
  // HidePanel turns this flag off, so the frames after a hide also return here.
  if (!needShowWaitImage) return;
  TurnWaitImage(eng::Time::deltaTime());
  if (LoggedIn() && isShow) HidePanel();
}

void LoginMaskPopup::Update() { SpinUntilLoggedIn(); }

void LoginMaskPopup::CheckAndHide() {
  if (isShow) HidePanel();
  if (LoggedIn() || GameSetting::loginType == LoginType::local) return;
  // The second attempt: its result is not looked at, the masks go on either way.
  LoginSystem::Instance().Login();
  tipMaskPopupParameter = std::make_shared<MaskPopupParameter>();
  tipMaskPopupParameter->needShowWaitImage = true;
  // This is what gets the next mask's CheckAndHide scheduled; with 0 the chain would stop at that
  // mask.
  tipMaskPopupParameter->showTime = kShowTime;
  UISystem::Instance().OpenPanelDetached(PanelType::TipMaskPopup, tipMaskPopupParameter);
}

void TipMaskPopup::Update() { SpinUntilLoggedIn(); }

void TipMaskPopup::CheckAndHide() {
  if (isShow) HidePanel();
  if (LoggedIn()) return;
  // The waiting ends here: say how far the login got.
  const auto& socket = NetSystem::Instance().socketBase;
  eng::Log::Warning("login: no game after the login masks: " +
                    (socket && socket->handleManager ? socket->handleManager->DownloadReport()
                                                     : std::string("no connection")));
  // Null is fine here: ExitMaskPopup shows itself without going through TakeParameter.
  UISystem::Instance().OpenPanelDetached(PanelType::ExitMaskPopup, nullptr);
}

void ExitMaskPopup::Update() {
  // The wait sign is not tested as in the login masks, because this mask takes no parameter and
  // its flag stays false.
  if (LoggedIn() && isShow) HidePanel();
}

void FPSMaskPopup::ShowPanel(const PanelParameterPtr& param) {
  if (!TakeParameter(param)) return;
  // A showTime of 0 keeps whatever time the last showing left, while timeCounter starts from zero
  // at every showing.
  if (maskPopupParameter->showTime != 0) time = maskPopupParameter->showTime;
  timeCounter = 0;
  Show(param);
}

void FPSMaskPopup::Update() {
  if (!needShowWaitImage) return;
  const float dt = eng::Time::deltaTime();
  // Called on its own line because inside the condition below it would be skipped, and the display
  // time would stand still, until the frame rate had recovered.
  const bool shownItsTime = eng::Countdown::Down(time, dt);
  TurnWaitImage(dt);
  MainManager& mm = MainManager::Instance();
  // A slow frame adds nothing but does not reset the sum: 1.5 s of good frames, a dip and another
  // 0.5 s reach the 2 s.
  if (mm.fps >= kRecoveredFps) timeCounter += dt;
  if (timeCounter >= kRecoveredFor && shownItsTime) {
    HidePanel();
    mm.fpsFlag = false;
    mm.fpsTime = 0;
    mm.fpsTime2 = 0;
  }
}

void RegisterMaskComponents() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<MaskPopup>("MaskPopup");
  ComponentRegistry::Register<LoginMaskPopup>("LoginMaskPopup");
  ComponentRegistry::Register<TipMaskPopup>("TipMaskPopup");
  ComponentRegistry::Register<ExitMaskPopup>("ExitMaskPopup");
  ComponentRegistry::Register<FPSMaskPopup>("FPSMaskPopup");
  ComponentRegistry::Register<GameOverPopup>("GameOverPopup");
  ComponentRegistry::Register<ReconnectionPopup>("ReconnectionPopup");
}

}  // namespace game
