#pragma once
// The two ways of showing the player a short message.
#include <memory>
#include <string>

#include "app/base_panel.h"
#include "app/singleton.h"
#include "engine/math.h"

namespace game {

// What the floating tip shows (TipsPanel).
class TipsParam : public PanelParameter {
 public:
  std::string message;
  eng::Vec3 position;
};

// What the tip bubble shows (SettingTipPopup).
class TipsPanelParam : public PanelParameter {
 public:
  std::string message;
  eng::Vec3 position;
};

class CommonManager : public Singleton<CommonManager> {
 public:
  // A floating tip at a local position of the tip layer.
  void ShowTips(const std::string& message, eng::Vec3 position);
  // The tip bubble; its x follows the main screen, not the given position.
  void ShowBgTips(const std::string& message, eng::Vec3 position);

  std::shared_ptr<TipsParam> tipsParam = std::make_shared<TipsParam>();  // the last tip asked for
  std::shared_ptr<TipsPanelParam> tipsPanelParam = std::make_shared<TipsPanelParam>();
};

}  // namespace game
