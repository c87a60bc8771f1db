#pragma once
// The gate-device screen: map tabs on top, one row per opened gate of the chosen map, each row a
// strip of device cards; the card of the gate's next device carries the purchase button.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base_panel.h"
#include "economy/map_records.h"
#include "engine/registry.h"
#include "engine/staleness.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "engine/tween.h"
#include "engine/ui.h"
#include "park/device_unlock_popup.h"
#include "park/scene_tab.h"

namespace game {

// ------------------------------------------------------------------ scrolling

// Scrolls a scroll view so that an entry comes into view: 0.5 s from the axis's start to the
// table position of the entry index.
class ScrollNavigation : public eng::Component {
 public:
  static constexpr float kDuration = 0.5f;

  eng::ScrollRect* scrollRect = nullptr;  // the own one unless the template names one
  eng::RectTransform* content = nullptr;  // "Viewport/Content" of the scroll view unless named

  void Load(const nlohmann::json& fields, eng::LoadContext& ctx) override;
  void Awake() override;
  void OnDisable() override { tween_.Kill(); }

  // An index equal to the content's child count counts as 0.
  void ScrollToItem(int index);
  // The normalized position of an entry index: 0,1 -> 0; 2 -> 0.3; 3 -> 0.5; 4 -> 0.7; 5 -> 0.9;
  // 6, 7 -> 1; 8 and more (and below 0) -> 0.
  static float PositionFor(int index);
  bool scrolling() const { return tween_.IsActive(); }

 protected:
  virtual bool Vertical() const = 0;
  virtual eng::Ease Easing() const = 0;
  virtual void OnScrollEnd() {}
  void SetPosition(float v);

 private:
  eng::TweenHandle tween_;
  eng::Ref<eng::ScrollRect> scrollRef_;
  eng::Ref<eng::RectTransform> contentRef_;
};

// A row's card strip: horizontal, quintic ease-out; the end of a scroll is a tutorial receiver.
class DeviceNavigation final : public ScrollNavigation {
 public:
  ENG_COMPONENT(DeviceNavigation)
  // Steps 4, 8 and 11 (the first flag set, only that one) while the first-entry tutorial runs.
  void FirstGuideShow();

 protected:
  bool Vertical() const override { return false; }
  eng::Ease Easing() const override { return eng::Ease::OutQuint; }
  void OnScrollEnd() override { FirstGuideShow(); }
};

// The row list: vertical, linear.
class DeviceChannelNavigation final : public ScrollNavigation {
 public:
  ENG_COMPONENT(DeviceChannelNavigation)

 protected:
  bool Vertical() const override { return true; }
  eng::Ease Easing() const override { return eng::Ease::Linear; }
};

// ------------------------------------------------------------------ cards and rows

class DeviceItem : public eng::Component {
 public:
  ENG_COMPONENT(DeviceItem)
  static constexpr const char* kPrefabPath = "Assets/HotUpdate/Prefabs/Popup/DevicePopup/DeviceItem.prefab";

  eng::Image* itemImage = nullptr;        // "Background/ItemImage"
  eng::Text* itemName = nullptr;          // "Background/ItemName"
  eng::Button* unlockedButton = nullptr;  // "UnlockedButton": the bought mark, never pressable
  eng::Button* upgradeButton = nullptr;   // "UpgradeButton"
  eng::Text* upgradePriceText = nullptr;  // "UpgradeButton/Text"
  eng::Image* itemMask = nullptr;         // "ItemMask": the not-bought veil
  std::shared_ptr<DeviceItemData> _itemData;
  std::shared_ptr<DeviceUnlockPopupParameter> popupParameter = std::make_shared<DeviceUnlockPopupParameter>();

  void Awake() override;
  // Shows device d of a gate at level currentLevel. Device 1 of gate 1 of map 1 is always bought
  // (and its record is marked so). The texts follow the picture's load.
  void SetData(int32_t currentLevel, std::shared_ptr<DeviceItemData> d);
  // White price when the banknotes cover it, else red.
  void SetConsumeTextColor(const DeviceItemData& d);
  static std::string PriceText(int32_t price, bool affordable);
  static bool CanUpgrade(int32_t price);
  // The confirm popup when the banknotes cover the price, else the sponsor popup.
  void OnUpgradeButtonBeClick();

 private:
  static eng::Task<void> Fill(eng::Fresh<DeviceItem> self, std::shared_ptr<DeviceItemData> d);
  void Finish(const DeviceItemData& d);
  eng::Staleness redraws_;
};

class DeviceChannel : public eng::Component {
 public:
  ENG_COMPONENT(DeviceChannel)
  static constexpr const char* kPrefabPath = "Assets/HotUpdate/Prefabs/Popup/DevicePopup/DeviceChannel.prefab";

  eng::Text* channelName = nullptr;       // "Channel/ChannelName"
  eng::Transform* dataContent = nullptr;  // "ScrollView/Viewport/Content"
  DeviceNavigation* navigation = nullptr;
  std::shared_ptr<GateData> gateData;

  // Finds the children and recolours the prices on every banknote change for the object's life.
  void Awake() override;
  void OnDestroy() override;

  // One card per device, in device order, then the strip scrolls to the gate's level. Not awaited.
  void SetData(std::shared_ptr<GateData> gate);
  void ClearItems();
  void UpdateItemColor();

 private:
  static eng::Task<void> Fill(eng::Fresh<DeviceChannel> self, std::shared_ptr<GateData> gate);
  eng::Staleness redraws_{eng::Stale::OnBumpOrHide};  // a row returned to the pool stops filling
  eng::Subscription banknoteListener_;
};

// ------------------------------------------------------------------ the screen

class DevicePopup : public BasePanel, public MapTabScreen {
 public:
  ENG_COMPONENT(DevicePopup)

  eng::Transform* sceneTabContent = nullptr;  // "SceneTabScrollView/Viewport/Content"
  eng::Transform* channelContent = nullptr;   // "ChannelScrollView/Viewport/Content"
  eng::Button* closeButton = nullptr;         // "CloseButton"
  std::vector<std::shared_ptr<MapData>> sceneTabDataList;
  std::vector<std::shared_ptr<GateData>> gateDataList;
  // The map number of the parameter; after a build, the shown map's 0-based place in the list.
  int32_t mapIndex = 0;
  DeviceChannelNavigation* navigation = nullptr;

  void OnInit() override;
  // Shows the screen; with a SceneParameter it then builds that map (not awaited).
  void ShowPanel(const PanelParameterPtr& param) override;
  // Rebuilds tabs and rows for map s (1-based). A build started later supersedes this one: it
  // stops at its next wait, so only the latest map's tabs and rows are shown.
  eng::Task<void> SetData(int32_t s);
  void ClearLandTabItems();
  void ClearDeviceChannelItems();
  void OnCloseButtonBeClick();
  void SwitchToMap(int32_t mapNumber) override;

  // The rows present now, in order.
  std::vector<DeviceChannel*> Channels() const;

 private:
  static eng::Task<void> Build(eng::Fresh<DevicePopup> self, int32_t s);
  eng::Staleness builds_;
};

// What the main screen's device button does: the click, then the device screen on the current map.
void OpenDevicePopupFromMain();

}  // namespace game
