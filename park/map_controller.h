#pragma once
#include "app/singleton.h"

namespace game {

// Stands in for the map controller until the park is built: the frame loop drives it.
class MapController : public Singleton<MapController> {
 public:
  void OnUpdate() {}
  void OnFixedUpdate() {}
};

}  // namespace game
