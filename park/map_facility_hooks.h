#pragma once
// How the map object finds and drives the facility objects its template holds (the environment,
// the advertising boards, the hospitality posts, the stalls), whose types come with the facilities
// above the park. The start-up fills the table (InstallGameHooks); unset, a map finds none.
#include <functional>
#include <memory>
#include <vector>

#include "economy/facility_records.h"

namespace eng {
class GameObject;
}

namespace game {

class AAmbienceObject;
class AdvertisingObject;
class HospitalityObject;
class AStallsObject;

// The calls of one kind of facility object: its component on a scene object (or null), what it
// does once found (unset for a kind that does nothing then), its binding to its record while the
// map is shown, and the map's leaving.
template <class Object, class Record>
struct FacilityObjectHooks {
  std::function<Object*(eng::GameObject&)> find;
  std::function<void(Object&)> init;
  std::function<void(Object&, const Record&)> bind;
  std::function<void(Object&)> exit;
};

struct MapFacilityHooks {
  using AmbienceList = std::vector<std::shared_ptr<AmbienceData>>;
  static inline FacilityObjectHooks<AAmbienceObject, AmbienceList> ambience;
  static inline FacilityObjectHooks<AdvertisingObject, std::shared_ptr<AdvertisingData>> advertising;
  static inline FacilityObjectHooks<HospitalityObject, std::shared_ptr<HospitalityData>> hospitality;
  static inline FacilityObjectHooks<AStallsObject, std::shared_ptr<StallData>> stall;

  // Test-only: back to the unset table.
  static void Reset() {
    ambience = {};
    advertising = {};
    hospitality = {};
    stall = {};
  }
};

}  // namespace game
