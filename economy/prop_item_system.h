#pragma once
#include <cstdint>
#include <memory>

#include "app/singleton.h"
#include "engine/asset.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

enum class PropItemType : int32_t { Paper = 0, Diamond = 1 };

// One reward icon in flight: pooled, flies onto its counter icon, chimes if told, returns itself.
class PropFlyItem : public eng::Component {
 public:
  ENG_COMPONENT(PropFlyItem)
  // Stores the type and sound flag and starts the sprite load; returns at once.
  void SetData(PropItemType type, bool audio);
  // A back-in local move to the target; on landing the sound (if flagged), then back to the pool.
  void FlyT2(eng::Vec3 localTarget, float duration);

  PropItemType propItemType = PropItemType::Paper;
  eng::Image* image = nullptr;
  bool audioFlag = false;

 private:
  static eng::Task<void> ApplySprite(eng::Fresh<PropFlyItem> self, PropItemType type, bool audio);
  eng::Staleness redraws_;  // a sprite arriving after the next SetData is dropped
};

// Flies banknote or diamond icons to the main screen's counters. Purely visual: the caller
// credits the amount itself, and every call returns at once.
class PropItemSystem : public Singleton<PropItemSystem> {
 public:
  static constexpr const char* kBurstPrefab = "Assets/HotUpdate/Prefabs/Popup/CommonPopup/PropFlyItem.prefab";
  static constexpr const char* kSinglePrefab = "Assets/HotUpdate/Prefabs/Popup/CommonPopup/PropFly.prefab";
  static constexpr const char* kBankNoteSprite = "Assets/HotUpdate/Arts/Common/Item/BankNote.png";
  static constexpr const char* kDiamondSprite = "Assets/HotUpdate/Arts/Common/Item/Diamonds.png";
  static constexpr const char* kBankNoteIcon = "BankNoteResourceFrame/BankNoteIcon";
  static constexpr const char* kDiamondIcon = "DiamondResourceFrame/DiamondIcon";

  // A burst of count icons from a world position (or a transform's current one).
  void PlayFlyAnimation(eng::Vec3 startPosition, PropItemType type, int count);
  void PlayFlyAnimation(eng::Transform* from, PropItemType type, int count);
  // One icon from exactly the start point, landing after 1 s.
  void PlayFlyAnimation(eng::Vec3 startPosition, PropItemType type);

  // A burst icon under the main screen at the start plus x in {-1, 0}, y in {3, 4}; null when
  // the template or the main screen is missing.
  static eng::Task<PropFlyItem*> CreatePropFlyItem(eng::Vec3 startPosition);
  static eng::Task<PropFlyItem*> CreatePropFlyObject(eng::Vec3 startPosition);
  static eng::Task<std::shared_ptr<eng::Sprite>> GetPropItemImage(PropItemType type);
  // The counter icon of the type (the banknote one for any type but Diamond); null when the main
  // screen was never opened or the icon is not active.
  static eng::Transform* GetTargetPropItemParent(PropItemType type);
};

}  // namespace game
