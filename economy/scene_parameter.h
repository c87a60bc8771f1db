#pragma once
#include <cstdint>

#include "app/base_panel.h"

namespace game {

// The parameter of a per-map feature screen: the map it shows first. Each opener keeps one and
// rewrites mapIndex before every opening.
class SceneParameter : public PanelParameter {
 public:
  int32_t mapIndex = 1;  // 1 to 4
};

}  // namespace game
