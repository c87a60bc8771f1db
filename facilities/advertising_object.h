#pragma once
// One advertising board spot of a map scene: shows the board once it is unlocked, with the map's
// contract picture, flies the camera to a board just unlocked and plays its stars, and shows the
// board's income bubble, which flies three banknote icons to the counter (the bubble pays nothing).
#include <memory>

#include "economy/facility_records.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"
#include "engine/staleness.h"
#include "engine/subscription.h"
#include "engine/task.h"

namespace game {

class AdvertisingObject final : public eng::Component {
 public:
  ENG_COMPONENT(AdvertisingObject)
  static constexpr float kCameraFlight = 0.5f;
  static constexpr float kBubbleWait = 1.5f;

  eng::GameObject* virtualCamera = nullptr;     // "VirtualCamera"
  std::shared_ptr<AdvertisingData> advertisingData;
  eng::GameObject* advertisingBoard = nullptr;  // "AdvertisingBoard"
  eng::SpriteRenderer* spriteRenderer = nullptr;
  eng::SkeletonAnimation* leftAnimation = nullptr;    // "AdvertisingBoard/LeftStarAnim"
  eng::SkeletonAnimation* rightAnimation = nullptr;   // "AdvertisingBoard/RightStarAnim"
  eng::SkeletonAnimation* bubbleAnimation = nullptr;  // "AdvertisingBoard/BubbleAnimation"

  void Awake() override;
  void OnDestroy() override { Unsubscribe(); }
  // Binds the board: one data listener and one bubble listener per binding. A bubble that came
  // due while the board was not shown is shown and collected like any other.
  void SetData(std::shared_ptr<AdvertisingData> data);
  // Stops a collection under way: the bubble stays pending and is shown at the next binding.
  void OnExitMap();
  void CheckAndSetBordImage();
  void OnDataChanged();
  void PlayAnimation();
  void UpdateBubble();

 private:
  static eng::Task<void> LoadPicture(eng::Fresh<AdvertisingObject> self, std::string path);
  void AutoHideBubble();  // the bubble's timed collection: a pulse, then the icons
  void StopBubble();      // a collection under way goes, the bubble back to its size
  void CollectBubble();
  void PlayStar(eng::SkeletonAnimation* star);
  void Unsubscribe();
  eng::Subscription dataListener_;    // the record's status and picture, while bound
  eng::Subscription bubbleListener_;  // the record's bubble, while bound
  eng::Staleness pictureLoads_;  // a picture arriving after a newer one was asked for is dropped
};

}  // namespace game
