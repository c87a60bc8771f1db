/*
 * Spawns the crossing bars, keyed from 1 by position, and keeps the panel's alpha in step with
 * whether a level is open. The bars are made one after another before the level listener is added;
 * showing the panel and a level change both lead to UpdateTransparency, which reads the mode
 * afresh.
 */
#include "park/gate_cross_popup.h"

#include "app/asset_service.h"
#include "app/event_service.h"
#include "app/pool_service.h"
#include "engine/alive.h"
#include "park/level_mode.h"

namespace game {

namespace {
constexpr const char* kTransparencyOp = "UpdateTransparency";
}

eng::Task<void> GateCrossPopup::OnInitAwaited() {
  OnInit();
  co_await MakeBars(eng::Ref<GateCrossPopup>(this));
}

eng::Task<void> GateCrossPopup::MakeBars(eng::Ref<GateCrossPopup> self) {
  for (int i = 1; i <= kGates; ++i) {
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(kBarPath);
    if (!self) co_return;
    eng::GameObject* go = prefab ? PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->transform()) : nullptr;
    // A bar that cannot be loaded or spawned is skipped and its number gets no entry, so
    // GetCrossBar returns null for it.
    if (!go) continue;
    go->transform()->SetParent(self->transform(), false);
    go->transform()->SetLocalPosition({0, 0, 0});
    go->SetName("CrossBar" + std::to_string(i));
    if (auto* bar = go->GetComponent<CrossBar>()) {
      bar->SetHide();
      self->crossBarDic[i] = bar;
    }
  }
  // A repeated set-up keeps the subscription it already has.
  if (self->levelListener_) co_return;
  self->levelListener_ = EventService::Instance().Subscribe(Events::onLevelChange, self.get(), kTransparencyOp,
                                                            eng::WhileAlive(self.get(), &GateCrossPopup::UpdateTransparency));
}

void GateCrossPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  transform()->SetSiblingIndex(1);
  UpdateTransparency();
}

void GateCrossPopup::UpdateTransparency() {
  if (LevelMode::Open())
    SetTransparencyZero();
  else
    SetTransparencyOne();
}

void GateCrossPopup::SetTransparencyZero() {
  // A panel that is not shown ignores mode changes; ShowPanel reads the mode again.
  if (canvasGroup && isShow) canvasGroup->alpha = 0;
}

void GateCrossPopup::SetTransparencyOne() {
  if (canvasGroup && isShow) canvasGroup->alpha = 1;
}

CrossBar* GateCrossPopup::GetCrossBar(int index) const {
  auto it = crossBarDic.find(index);
  return it == crossBarDic.end() ? nullptr : it->second.get();
}

}  // namespace game
