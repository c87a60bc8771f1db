#pragma once
// The facility scene components that the map templates name (environment, advertising boards,
// hospitality posts, stalls). The posts and stalls draw their records' state; the environment
// and board objects, and the stalls' art and camera flights, come with their scene objects.
#include <memory>

#include "economy/player_data.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "facilities/ambience_object.h"

namespace game {


// Advertising board ("MapAdvertisingBoard/AdvertisingBoard...Position").
class AdvertisingObject final : public eng::Component { public: ENG_COMPONENT(AdvertisingObject) };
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
  std::weak_ptr<HospitalityData> subscribed_;
  int handle_ = 0;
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
  std::weak_ptr<StallData> subscribed_;
  int changeHandle_ = 0;
  int bubbleHandle_ = 0;
};
class Map01StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map01StallsObject) };
class Map02StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map02StallsObject) };
class Map03StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map03StallsObject) };
class Map04StallsObject final : public AStallsObject { public: ENG_COMPONENT(Map04StallsObject) };

void RegisterFacilityComponents();

}  // namespace game
