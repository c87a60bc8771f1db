#include "app/base_panel.h"

#include "app/ui_system.h"
#include "engine/alive.h"
#include "engine/tween.h"
#include "tutorial/guide_system.h"

namespace game {

void BasePanel::Init() {
  if (canvasGroup) return;
  canvasGroup = gameObject()->GetComponent<eng::CanvasGroup>();
  if (!canvasGroup) canvasGroup = gameObject()->AddComponent<eng::CanvasGroup>();
  canvasGroup->alpha = 0;
  canvasGroup->interactable = false;
  canvasGroup->blocksRaycasts = false;
}

void BasePanel::Show(const PanelParameterPtr& param) {
  if (isShow) return;
  isShow = true;
  if (canvasGroup) {
    canvasGroup->alpha = 1;
    canvasGroup->interactable = true;
    canvasGroup->blocksRaycasts = true;
  }
  transform()->SetAsLastSibling();
  auto& ui = UISystem::Instance();
  const PanelType type = param ? param->panelType : PanelType::TipsPanel;
  if (!ui.IsIgnored(type)) {
    eng::Tweens::Scale(transform(), 1.05f, 0.15f).SetEase(eng::Ease::InOutCirc).OnComplete(
        eng::WhileAlive(this, &BasePanel::OnShowComplete));
  }
  if (BasePanel* banner = ui.CachedShown(PanelType::GameGainPopup)) banner->transform()->SetAsFirstSibling();
  if (GuideSystem::Instance().guideMaskFlag && !ui.CachedShown(PanelType::GuideMaskPopup))
    ui.OpenPanelDetached(PanelType::GuideMaskPopup, nullptr);
}

void BasePanel::OnShowComplete() {
  eng::Tweens::Scale(transform(), 1.0f, 0.05f).SetEase(eng::Ease::InOutCirc);
}

void BasePanel::Hide() {
  isShow = false;
  if (!canvasGroup) return;
  canvasGroup->alpha = 0;
  canvasGroup->interactable = false;
  canvasGroup->blocksRaycasts = false;
}

}  // namespace game
