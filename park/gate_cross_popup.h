#pragma once
// The screen form of the crossing bars: eight pooled bars, one per gate position, transparent
// while a mini-game level is open. No flow of the park opens it; the in-scene bars serve the lines.
#include <map>

#include "app/base_panel.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "park/cross_bar.h"

namespace game {

class GateCrossPopup final : public BasePanel {
 public:
  ENG_COMPONENT(GateCrossPopup)
  static constexpr const char* kBarPath = "Assets/HotUpdate/Prefabs/Popup/GateCrossPopup/CrossBar.prefab";
  static constexpr int kGates = 8;

  std::map<int, eng::Ref<CrossBar>> crossBarDic;

  // Awaited before the first showing: the base set-up, the eight bars (each hidden), then the
  // mode listener.
  eng::Task<void> OnInitAwaited() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void UpdateTransparency();
  void SetTransparencyZero();
  void SetTransparencyOne();
  // The bar of a gate position, or null.
  CrossBar* GetCrossBar(int index) const;

 private:
  static eng::Task<void> MakeBars(eng::Ref<GateCrossPopup> self);
  eng::Subscription levelListener_;
};

}  // namespace game
