#pragma once
#include <string_view>

#include "app/singleton.h"
#include "config/tables.h"
#include "engine/clock.h"

namespace game {

struct SupervisionPopupData;

// The supervision boost: offered after its cool-down, bought by ad, counted down in frame time.
class SupervisionSystem : public Singleton<SupervisionSystem> {
 public:
  void InitSystem();
  // Each frame while the boost runs: frame time accumulates; at 1 s or more (1 s included) the
  // accumulator restarts from 0 and one second comes off. Reaching 0 is logged and announced once.
  void OnUpdate();
  // The text parsed leniently as a local date-time; now when it does not parse.
  static eng::DateTime ConvertStringToDateTime(std::string_view text);
  // The main screen's button: the cooling start plus coolingTime minutes is earlier than now and
  // no boost runs.
  bool IsOfferDue() const;
  const config::SupervisionConfigData* FirstRow() const;
  // The player's supervision record, or null.
  static SupervisionPopupData* Record();

  bool initialised = false;
  const config::SupervisionConfig* supervisionConfig = nullptr;
  float time = 0;
};

}  // namespace game
