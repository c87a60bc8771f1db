/*
 * Shows and hides a panel through its CanvasGroup, without creating or destroying the object. Init
 * finds or adds the group and leaves the panel invisible and closed to input. Show and Hide switch
 * the group's three values together, and isShow keeps the calls to PanelShown in pairs.
 */
#include "app/base_panel.h"

#include "app/game_hooks.h"
#include "app/ui_system.h"
#include "engine/alive.h"
#include "engine/tween.h"

namespace game {

eng::Task<void> BasePanel::OnInitAwaited() {
  OnInit();
  co_return;
}

void BasePanel::Init() {
  // A repeated Init must stop here, or it would blank a panel that is already showing.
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
  GameHooks::PanelShown(1);
  if (canvasGroup) {
    canvasGroup->alpha = 1;
    canvasGroup->interactable = true;
    canvasGroup->blocksRaycasts = true;
  }
  transform()->SetAsLastSibling();
  auto& ui = UISystem::Instance();
  const PanelType type = param ? param->panelType : PanelType::TipsPanel;
  if (!ui.IsIgnored(type)) {
    // The panel grows to 1.05 in 0.15 s, then OnShowComplete brings it back to 1.0 in 0.05 s,
    // about 0.2 s in all.
    eng::Tweens::Scale(transform(), 1.05f, 0.15f).SetEase(eng::Ease::InOutCirc).OnComplete(
        eng::WhileAlive(this, &BasePanel::OnShowComplete));
  }
  if (BasePanel* banner = ui.CachedShown(PanelType::GameGainPopup)) banner->transform()->SetAsFirstSibling();
  if (GameHooks::GuideMaskWanted() && !ui.CachedShown(PanelType::GuideMaskPopup))
    ui.OpenPanelDetached(PanelType::GuideMaskPopup, nullptr);
}

void BasePanel::OnShowComplete() {
  eng::Tweens::Scale(transform(), 1.0f, 0.05f).SetEase(eng::Ease::InOutCirc);
}

void BasePanel::Hide() {
  // Only a shown panel counts, so hiding a hidden one leaves the count of shown panels right.
  if (isShow) GameHooks::PanelShown(-1);
  isShow = false;
  if (!canvasGroup) return;
  canvasGroup->alpha = 0;
  canvasGroup->interactable = false;
  canvasGroup->blocksRaycasts = false;
}

}  // namespace game
