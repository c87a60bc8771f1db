#pragma once
// The two ways of showing the player a short message.
#include <memory>
#include <string>

#include "app/singleton.h"
#include "engine/math.h"
#include "ui/tips.h"

namespace game {

class CommonManager : public Singleton<CommonManager> {
 public:
  // A floating tip at a local position of the tip layer.
  void ShowTips(const std::string& message, eng::Vec3 position);
  // The tip bubble; its x follows the main screen, not the given position.
  void ShowBgTips(const std::string& message, eng::Vec3 position);

  std::shared_ptr<TipsParam> tipsParam = std::make_shared<TipsParam>();
  std::shared_ptr<TipsPanelParam> tipsPanelParam = std::make_shared<TipsPanelParam>();
};

}  // namespace game
