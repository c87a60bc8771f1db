#include "facilities/facility_components.h"

#include "facilities/advertising_popups.h"
#include "facilities/game_event_popups.h"

namespace game {

void RegisterFacilityComponents() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<Map01AmbienceObject>("Map01AmbienceObject");
  ComponentRegistry::Register<Map02AmbienceObject>("Map02AmbienceObject");
  ComponentRegistry::Register<Map03AmbienceObject>("Map03AmbienceObject");
  ComponentRegistry::Register<Map04AmbienceObject>("Map04AmbienceObject");
  ComponentRegistry::Register<HospitalityObject>("HospitalityObject");
  ComponentRegistry::Register<Map01StallsObject>("Map01StallsObject");
  ComponentRegistry::Register<Map02StallsObject>("Map02StallsObject");
  ComponentRegistry::Register<Map03StallsObject>("Map03StallsObject");
  ComponentRegistry::Register<Map04StallsObject>("Map04StallsObject");
  RegisterGameEventComponents();
  RegisterAdvertisingComponents();
}

}  // namespace game
