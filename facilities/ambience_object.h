#pragma once
// The environment in the park scene ("MapBG" of each map): an entrance item at level 5 swaps in
// its entrance tier (the highest such item decides) and, right after the upgrade that got it
// there, the camera glides to it; line and rail items at 5 swap the queue-line and rail art
// (maps 1 to 3), background and cable-car items the background art and the cable car's skin
// (map 4). Map 1 drifts its clouds and plays its door titles every 6 s, map 3 its roller coaster
// every 20 s.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "economy/facility_records.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "engine/subscription.h"
#include "engine/task.h"

namespace game {

class AAmbienceObject : public eng::Component {
 public:
  static constexpr float kCameraFlight = 0.5f;

  std::vector<std::shared_ptr<AmbienceData>> ambienceDatas;  // the map's records, shared
  std::shared_ptr<AmbienceData> ambienceData;                // the last lookup's result
  eng::GameObject* virtualCamera = nullptr;
  eng::GameObject* doorObject = nullptr;  // "Door"

  // Finds the kind's children, then redraws on every environment upgrade while the map is shown.
  virtual void OnInit();
  void SetData(const std::vector<std::shared_ptr<AmbienceData>>& list);
  // Redraws from the records: entrance, then the kind's two art steps.
  void OnUpdateShow();
  void OnExitMap() {}
  void OnDestroy() override;

  // The record of the id in the list when it is unlocked and at level 5 (kept in ambienceData).
  bool AtTopLevel(const char* id);
  // The map of the bound records (0 before any).
  int32_t MapNumber() const;
  // The entrance tier shown last (the item's id), or empty.
  const std::string& shownTier() const { return shownTier_; }

 protected:
  struct Tier {
    const char* item;
    std::vector<const char*> shown;  // children of "Door"
    const char* target;              // the child the camera glides to
  };
  struct ArtStep {
    const char* upper;  // item ids; the upper one wins
    const char* lower;
  };
  virtual const std::vector<Tier>& Tiers() const = 0;
  virtual const std::vector<const char*>& DoorElements() const = 0;
  // The kind's two art steps after the entrance.
  virtual eng::Task<void> UpdateArt(eng::Ref<AAmbienceObject> self) = 0;

  void UpdateDoor();
  static eng::Task<void> SetSprite(eng::SpriteRenderer* renderer, std::string path);
  eng::SpriteRenderer* Renderer(const char* path) const;

 private:
  static eng::Task<void> Redraw(eng::Ref<AAmbienceObject> self);
  std::string shownTier_;
  eng::Subscription ambienceListener_;
};

// Maps 1 to 3: queue lines and rails.
class ALineAmbienceObject : public AAmbienceObject {
 public:
  eng::SpriteRenderer* leftLine = nullptr;  // "LeftLine"
  eng::SpriteRenderer* leftRail = nullptr;  // "LeftRail"
  eng::SpriteRenderer* rightRail = nullptr;  // "RightRail"
  std::vector<eng::SpriteRenderer*> lines;  // leftLine, then each gate's "RightLine"

  void OnInit() override;

 protected:
  virtual int SceneNumber() const = 0;
  virtual ArtStep LineItems() const = 0;
  virtual ArtStep RailItems() const = 0;
  eng::Task<void> UpdateArt(eng::Ref<AAmbienceObject> self) override;
};

class Map01AmbienceObject final : public ALineAmbienceObject {
 public:
  ENG_COMPONENT(Map01AmbienceObject)
  static constexpr float kCloudSpeed = 1.5f;
  static constexpr float kCloudWrapAt = -20, kCloudWrapTo = 20;
  static constexpr float kTitleEvery = 6;
  eng::Transform* cloud01 = nullptr;  // "Cloud01"
  eng::Transform* cloud02 = nullptr;  // "Cloud02"
  void OnInit() override;
  void Start() override;
  void Update() override { CloudAnimation(); }
  void CloudAnimation();
  void PlayDoorTitleAnimation();

 protected:
  const std::vector<Tier>& Tiers() const override;
  const std::vector<const char*>& DoorElements() const override;
  int SceneNumber() const override { return 1; }
  ArtStep LineItems() const override { return {"1005", "1002"}; }
  ArtStep RailItems() const override { return {"1006", "1003"}; }
};

class Map02AmbienceObject final : public ALineAmbienceObject {
 public:
  ENG_COMPONENT(Map02AmbienceObject)

 protected:
  const std::vector<Tier>& Tiers() const override;
  const std::vector<const char*>& DoorElements() const override;
  int SceneNumber() const override { return 2; }
  ArtStep LineItems() const override { return {"1013", "1010"}; }
  ArtStep RailItems() const override { return {"1014", "1011"}; }
};

class Map03AmbienceObject final : public ALineAmbienceObject {
 public:
  ENG_COMPONENT(Map03AmbienceObject)
  static constexpr float kCoasterEvery = 20;
  eng::SkeletonAnimation* rollerCoasterAnimation = nullptr;  // "Ground/Animation"
  void OnInit() override;
  void Start() override;
  void PlayDoorTitleAnimation();

 protected:
  const std::vector<Tier>& Tiers() const override;
  const std::vector<const char*>& DoorElements() const override;
  int SceneNumber() const override { return 3; }
  ArtStep LineItems() const override { return {"1021", "1018"}; }
  ArtStep RailItems() const override { return {"1022", "1019"}; }

 private:
  int completeHandle_ = 0;
};

class Map04AmbienceObject final : public AAmbienceObject {
 public:
  ENG_COMPONENT(Map04AmbienceObject)
  static constexpr const char* kFolder = "Assets/HotUpdate/Arts/Scene04/MapMain/";
  eng::SpriteRenderer* topBG = nullptr;      // "Top"
  eng::SpriteRenderer* subjectBG = nullptr;  // "SubjectBG"
  eng::SkeletonAnimation* cableCarAnimation = nullptr;  // "CableCar/Animation"
  void OnInit() override;

 protected:
  const std::vector<Tier>& Tiers() const override;
  const std::vector<const char*>& DoorElements() const override;
  eng::Task<void> UpdateArt(eng::Ref<AAmbienceObject> self) override;
};

}  // namespace game
