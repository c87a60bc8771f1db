#pragma once
// The facility scene components that the map templates name (environment, advertising boards,
// hospitality posts, stalls): each draws its records' state on the map on show.
#include <memory>
#include <string>

#include "economy/facility_records.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "engine/staleness.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "facilities/advertising_object.h"
#include "facilities/ambience_object.h"

namespace game {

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

// Stall ("MapStalls/Stalls..."): shows the stall's art by level once unlocked and its income
// bubble while one waits, also a bubble that came due while the map was not shown; collects it
// with a pop 5 s after it shows (paid at 5.2 s). After an unlock or upgrade the camera flies to it and it pops with stars.
class AStallsObject : public eng::Component {
 public:
  static constexpr float kAutoCollect = 5.0f;
  static constexpr float kCameraFlight = 0.3f;
  static constexpr float kPopScale = 1.15f, kPopTime = 0.25f;
  static constexpr int kFlyIcons = 3;

  std::shared_ptr<StallData> stallData;
  eng::GameObject* virtualCamera = nullptr;
  eng::GameObject* stallImage = nullptr;       // "Stall"
  eng::GameObject* bubbleAnimation = nullptr;  // "BubbleAnimation"
  eng::SkeletonAnimation* leftAnimation = nullptr;   // "LeftStarAnim"
  eng::SkeletonAnimation* rightAnimation = nullptr;  // "RightStarAnim"
  eng::GameObject* frame = nullptr;            // "Frame", hidden once unlocked

  void Awake() override;
  // Draws the stall and its bubble and listens to both until OnExitMap.
  void SetData(const std::shared_ptr<StallData>& data);
  void UpdateShow();
  void UpdateBubble();
  void OnExitMap();
  void OnDestroy() override;
  // "Assets/HotUpdate/Arts/Scene0<n>/MapStall/StallLv<1|2|3>.png" by level; empty outside 1 to 6.
  std::string ArtPath(int32_t level) const;
  // Pays a waiting bubble and flies its icons from below the bubble; nothing without one.
  static void Collect(StallData& stall, eng::Transform* bubble);
  // Pulses the bubble to 0.8 and back (0.1 s each), then collects the bubble of the stall it
  // belongs to (its parent's), if one still waits.
  static void PopAndCollect(eng::GameObject* bubble);

 protected:
  virtual int SceneNumber() const = 0;

 private:
  void Unsubscribe();
  void AutoHideBubble();  // the bubble's timed collection
  void PlayStars();
  static eng::Task<void> ShowArt(eng::Fresh<AStallsObject> self, std::string path, bool fly);
  eng::Subscription changeListener_;  // the record's level and status, while bound
  eng::Subscription bubbleListener_;  // the record's bubble, while bound
  eng::Staleness artLoads_;  // art arriving after a newer showing is dropped
};
class Map01StallsObject final : public AStallsObject {
 public:
  ENG_COMPONENT(Map01StallsObject)
 protected:
  int SceneNumber() const override { return 1; }
};
class Map02StallsObject final : public AStallsObject {
 public:
  ENG_COMPONENT(Map02StallsObject)
 protected:
  int SceneNumber() const override { return 2; }
};
class Map03StallsObject final : public AStallsObject {
 public:
  ENG_COMPONENT(Map03StallsObject)
 protected:
  int SceneNumber() const override { return 3; }
};
class Map04StallsObject final : public AStallsObject {
 public:
  ENG_COMPONENT(Map04StallsObject)
 protected:
  int SceneNumber() const override { return 4; }
};

// The tap on a stall's bubble, for every stall of the map ("MapStalls" carries it): a press this
// frame that is not over the screen interface picks the scene object under the pointer; on a
// "BubbleAnimation" it pops and then pays that stall's waiting bubble.
class StallBubbleEvent final : public eng::Component {
 public:
  ENG_COMPONENT(StallBubbleEvent)
  void Update() override;
  // The pick and collection of a press at a screen point; false when it hit no bubble.
  static bool PressAt(eng::Vec2 screen);
  // Whether a press that picks this scene object is taken as a bubble's.
  static bool Picks(const eng::GameObject* hit);
};

void RegisterFacilityComponents();

}  // namespace game
