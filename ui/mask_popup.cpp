#include "ui/mask_popup.h"

#include "economy/main_manager.h"
#include "engine/countdown.h"
#include "engine/alive.h"
#include "engine/time.h"

namespace game {

void FPSMaskPopup::OnInit() {
  BasePanel::OnInit();
  waitImage = transform()->Find("WaitImage");
  if (auto* button = gameObject()->GetComponent<eng::Button>())
    button->onClick.AddListener(eng::WhileAlive(this, &FPSMaskPopup::SelfBeClick));
}

void FPSMaskPopup::ShowPanel(const PanelParameterPtr& param) {
  if (auto p = std::dynamic_pointer_cast<MaskPopupParameter>(param)) {
    maskPopupParameter = p;
    needShowWaitImage = p->needShowWaitImage;
    if (waitImage) waitImage->gameObject()->SetActive(needShowWaitImage);
    if (p->showTime != 0) {
      showTimeLeft = p->showTime;
      recoveredTime = 0;
      counting = true;
    }
  }
  Show(param);
}

void FPSMaskPopup::Update() {
  if (!isShow) return;
  const float dt = eng::Time::deltaTime();
  if (needShowWaitImage && waitImage) waitImage->SetLocalRotationZ(waitImage->localRotationZ() + kDegreesPerSecond * dt);
  if (!counting) return;
  const bool shownLongEnough = eng::Countdown::Down(showTimeLeft, dt);
  MainManager& mm = MainManager::Instance();
  if (mm.fps >= kRecoveredFps) recoveredTime += dt;
  if (recoveredTime >= kRecoveredFor && shownLongEnough) {
    counting = false;
    HidePanel();
    mm.fpsFlag = false;
    mm.fpsTime = 0;
    mm.fpsTime2 = 0;
  }
}

void FPSMaskPopup::SelfBeClick() {
  if (!maskPopupParameter || !maskPopupParameter->beClickAction) return;
  maskPopupParameter->beClickAction();
  HidePanel();
}

}  // namespace game
