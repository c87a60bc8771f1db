#pragma once
// Developer tools a scene or template may carry: a frame-rate overlay, test keys and an empty
// event button. They act only with GameSetting::debugTools on (off by default).
#include <cstdint>

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"

namespace game {

class FPSDisplay : public eng::Component {
 public:
  ENG_COMPONENT(FPSDisplay)
  void Start() override;
  void Update() override;

  eng::Text* fpsText = nullptr;
};

// Q buys the next gate device of the start map, W clears the players liked today, A queues a
// test notice; in that order within a frame.
class GateTest : public eng::Component {
 public:
  ENG_COMPONENT(GateTest)
  static constexpr int32_t kLevelsPerGate = 8;
  static constexpr const char* kNotice = "这是一条很普通炫酷的公告";
  void Update() override;
  // The Q key's action: advances the counter, then buys the device it names.
  void BuyNextDevice();

  int32_t gateLv = 1;
  int32_t gatePosition = 1;
};

class GameEventButton : public eng::Component {
 public:
  ENG_COMPONENT(GameEventButton)
};

void RegisterDebugComponents();

}  // namespace game
