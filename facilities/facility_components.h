#pragma once
// The facility scene components that the map templates name (environment, advertising boards,
// hospitality posts, stalls). Their scene behaviour is missing: they only give the templates their types.
#include "engine/object.h"
#include "engine/registry.h"
#include "facilities/advertising_object.h"

namespace game {

// Environment object of a map ("MapBG").
class AAmbienceObject : public eng::Component {};
class Map01AmbienceObject final : public AAmbienceObject { public: ENG_COMPONENT(Map01AmbienceObject) };
class Map02AmbienceObject final : public AAmbienceObject { public: ENG_COMPONENT(Map02AmbienceObject) };
class Map03AmbienceObject final : public AAmbienceObject { public: ENG_COMPONENT(Map03AmbienceObject) };
class Map04AmbienceObject final : public AAmbienceObject { public: ENG_COMPONENT(Map04AmbienceObject) };

// Hospitality post ("MapGreetGuests/MapGreetGuests...").
class HospitalityObject final : public eng::Component { public: ENG_COMPONENT(HospitalityObject) };

// Stall ("MapStalls/Stalls...").
class AStallsObject : public eng::Component {};
class Map01StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map01StallsObject) };
class Map02StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map02StallsObject) };
class Map03StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map03StallsObject) };
class Map04StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map04StallsObject) };

void RegisterFacilityComponents();

}  // namespace game
