#pragma once
// How the tutorial record reaches the tutorial that owns it from below (the server's record, the
// new player's): the tutorial stores it and starts what it unlocks. The start-up sets the hooks
// when the program loads (host/startup/game_controller.cpp), and a test reset keeps them; unset, a
// record is only stored in the player data, so none is lost, and nothing else happens.
#include <functional>
#include <memory>

#include "economy/account_records.h"

namespace game {

struct GuideRecordHooks {
  // The tutorial takes this record (GuideSystem::OnReceiveGuideData).
  static inline std::function<void(std::shared_ptr<GuideData>)> received;
  // The tutorial makes the new player's record and takes it (GuideSystem::CreateOriData).
  static inline std::function<void()> created;

  static void Receive(std::shared_ptr<GuideData> data);
  static void CreateNew();
  // Test-only: back to the unset hooks.
  static void Reset() {
    received = nullptr;
    created = nullptr;
  }
};

}  // namespace game
