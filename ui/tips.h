#pragma once
// Floating tip texts and the tip bubble.
#include <string>

#include "app/base_panel.h"
#include "app/common_manager.h"
#include "engine/math.h"
#include "engine/task.h"

namespace game {

// The layer the tip texts float in; it is never closed.
class TipsPanel : public BasePanel {
 public:
  ENG_COMPONENT(TipsPanel)
  static constexpr const char* kTipTextPath = "Assets/HotUpdate/Prefabs/Panel/TipsPanel/TipText.prefab";
  // Without a parameter nothing happens; a TipsParam is kept and floats one more tip, any other
  // parameter only shows the layer and forgets the last tip.
  void ShowPanel(const PanelParameterPtr& param) override;
  // One pooled tip under the layer, started at a local position of the layer.
  eng::Task<void> ShowTips(std::string message, eng::Vec3 position);

  std::shared_ptr<TipsParam> tipsParam;  // the parameter it was shown with last
};

// One tip text: rises yDistance units at speed a frame (not scaled by frame time), then returns
// to its pool.
class TipText : public eng::Component {
 public:
  ENG_COMPONENT(TipText)
  void Awake() override;
  void Show(const std::string& text, eng::Vec3 position);
  void Update() override;
  // Stops, empties the text and goes back to the pool.
  void EndWork();

  eng::Text* textStr = nullptr;  // "Text"
  bool canWork = false;
  eng::Vec3 targetPosition;
  float yDistance = 140;
  float speed = 3.5f;
};

// A bubble with a message and a close button, placed at the main screen's x.
class SettingTipPopup : public BasePanel {
 public:
  ENG_COMPONENT(SettingTipPopup)
  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  void OnCloseBtnBeClick();

  eng::GameObject* bg = nullptr;
  eng::Text* text = nullptr;
};

void RegisterTipComponents();

}  // namespace game
