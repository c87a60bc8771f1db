#pragma once
// The facility scene components that the map templates name (environment, advertising boards,
// hospitality posts, stalls). The posts and stalls draw their records' state; the environment
// and board objects, and the stalls' art and camera flights, come with their scene objects.
#include <memory>

#include "economy/player_data.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "engine/subscription.h"
#include "facilities/advertising_object.h"

namespace game {

// Environment object of a map ("MapBG").
class AAmbienceObject : public eng::Component {};
class Map01AmbienceObject final : public AAmbienceObject { public: ENG_COMPONENT(Map01AmbienceObject) };
class Map02AmbienceObject final : public AAmbienceObject { public: ENG_COMPONENT(Map02AmbienceObject) };
class Map03AmbienceObject final : public AAmbienceObject { public: ENG_COMPONENT(Map03AmbienceObject) };
class Map04AmbienceObject final : public AAmbienceObject { public: ENG_COMPONENT(Map04AmbienceObject) };

// Hospitality post ("MapGreetGuests/MapGreetGuests..."): the greeter is hidden until the post is
// set up and loops its animation once the post is completed. Bound while its map is shown.
class HospitalityObject final : public eng::Component {
 public:
  ENG_COMPONENT(HospitalityObject)
  static constexpr float kCameraFlight = 0.5f;

  eng::GameObject* virtualCamera = nullptr;
  std::shared_ptr<HospitalityData> hospitalityData;
  eng::SkeletonAnimation* skeletonAnimation = nullptr;  // "GreetGuest"

  void Awake() override;
  // Draws the post and listens to its status until OnExitMap; a second binding drops the first.
  void SetData(const std::shared_ptr<HospitalityData>& data);
  void UpdateShow();
  void OnExitMap();
  void OnDestroy() override;

 private:
  void Unsubscribe();
  eng::Subscription statusListener_;  // the record's status, while bound
};

// Stall ("MapStalls/Stalls..."): shows the stall once unlocked and its income bubble while one
// waits, also a bubble that came due while the map was not shown; collects it 5 s after it shows.
class AStallsObject : public eng::Component {
 public:
  static constexpr float kAutoCollect = 5.0f;

  std::shared_ptr<StallData> stallData;
  eng::GameObject* stallImage = nullptr;       // "Stall"
  eng::GameObject* bubbleAnimation = nullptr;  // "BubbleAnimation"
  eng::GameObject* frame = nullptr;            // "Frame", hidden once unlocked

  void Awake() override;
  // Draws the stall and its bubble and listens to both until OnExitMap.
  void SetData(const std::shared_ptr<StallData>& data);
  void UpdateShow();
  void UpdateBubble();
  void OnExitMap();
  void OnDestroy() override;

 private:
  void Unsubscribe();
  void CollectBubble();  // the bubble's timed collection
  eng::Subscription changeListener_;  // the record's level and status, while bound
  eng::Subscription bubbleListener_;  // the record's bubble, while bound
};
class Map01StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map01StallsObject) };
class Map02StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map02StallsObject) };
class Map03StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map03StallsObject) };
class Map04StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map04StallsObject) };

void RegisterFacilityComponents();

}  // namespace game
