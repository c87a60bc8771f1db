/*
 * Records the facility events a test causes and gives it short access to the player's records.
 * Constructing a FacilityEvents registers a listener for each listed name, so its log holds what
 * is raised while the object lives; destroying it removes them. FacilityTest adds static accessors
 * to the economy fixture, so a test can change a record, call a system and compare the log with an
 * expected list.
 */
#pragma once
// The shipped tables and a local new player (no scene), with a recorder of the facility events
// and shortcuts to the records of a map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "economy/economy_fixture.h"
#include "economy/main_manager.h"

namespace facility_test {

// Every raise of the facility events, in order, as "name" or "name(map)".
class FacilityEvents {
 public:
  FacilityEvents() {
    auto& bus = game::EventService::Instance();
    for (const char* n : Plain()) {
      std::string name = n;
      bus.Listen(n, this, "record", [this, name] { log.push_back(name); });
    }
    for (const char* n : WithMap()) {
      std::string name = n;
      bus.Listen(n, this, "record", [this, name](int32_t v) { log.push_back(name + "(" + std::to_string(v) + ")"); });
    }
  }
  ~FacilityEvents() {
    // Once the event service is gone there is nothing to unregister, and Instance() is not called.
    if (!game::EventService::Exists()) return;
    auto& bus = game::EventService::Instance();
    for (const char* n : Plain()) bus.RemoveEvent<>(n, this, "record");
    for (const char* n : WithMap()) bus.RemoveEvent<int32_t>(n, this, "record");
  }
  // The listeners capture this object's address, so a copy would have a log but no registration of
  // its own.
  FacilityEvents(const FacilityEvents&) = delete;
  FacilityEvents& operator=(const FacilityEvents&) = delete;
  std::vector<std::string> log;

 private:
  static const std::vector<const char*>& Plain() {
    using E = game::Events;
    static const std::vector<const char*> names = {
        E::mOnEmployeeChange,          E::aOnEmployeeChange,        E::CallEmployeeRedDotUpdate,
        E::CallCommonMapRedDotUpdate,  E::onAmbienceChange,         E::aOnAmbienceUnlockOrLvUp,
        E::mOnAmbienceLvUp,            E::onBaseResourceBankNoteNumChange,
        E::onBaseResourceDiamondNumChange, E::CallHospitalityRedDotUpdate};
    return names;
  }
  // These events carry an int32_t; listener and RemoveEvent must both use that type, so a name's
  // list follows its payload.
  static const std::vector<const char*>& WithMap() {
    using E = game::Events;
    static const std::vector<const char*> names = {E::onEmployeeInfoChange, E::onAmbienceInfoChange,
                                                   E::onStallInfoChange, E::onHospitalityInfoChange};
    return names;
  }
};

class FacilityTest : public econ_test::EconomyTest {
 protected:
  static game::PlayerData& Player() { return econ_test::Player(); }
  static game::BaseResourceData& Res() { return econ_test::Res(); }
  // m counts from 1; at() throws for a map outside the list.
  static game::MapData& Map(int m) { return *Player().mapDatas.at(static_cast<size_t>(m - 1)); }
  static game::MainManager& MM() { return game::MainManager::Instance(); }
};

}  // namespace facility_test
