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
  void ShowPanel(const PanelParameterPtr& param) override;

 private:
  eng::Task<void> SpawnTip(std::string message, eng::Vec3 position);
};

// One tip text: rises 140 units at 3.5 a frame, then returns to its pool.
class TipText : public eng::Component {
 public:
  ENG_COMPONENT(TipText)
  void StartTip(const std::string& message, eng::Vec3 position);
  void Update() override;

 private:
  eng::Vec3 target_;
  bool running_ = false;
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
