#pragma once
// The confirm popup of one gate device: its picture, name, score and price; confirming buys it.
#include <memory>

#include "app/base_panel.h"
#include "economy/map_records.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

class DeviceUnlockPopupParameter : public PanelParameter {
 public:
  std::shared_ptr<DeviceItemData> itemData = std::make_shared<DeviceItemData>();
};

class DeviceUnlockPopup : public BasePanel {
 public:
  ENG_COMPONENT(DeviceUnlockPopup)
  static constexpr const char* kTip = "评分 +5";
  static constexpr const char* kScorePrefix = "评分+";

  std::shared_ptr<DeviceItemData> itemData;
  eng::Image* itemImage = nullptr;   // "ItemImage"
  eng::Text* itemName = nullptr;     // "ItemName"
  eng::Text* score = nullptr;        // "ScoreText"
  eng::RectTransform* itemContent = nullptr;  // "ItemContent", the price line
  eng::Text* balance = nullptr;      // "ItemContent/PaperText"
  eng::Button* closeButton = nullptr;   // "CloseButton"
  eng::Button* unlockButton = nullptr;  // "UnlockButton"

  void OnInit() override;
  // Fills the popup for the parameter's device, then shows it, then the tutorial receiver runs.
  // A parameter of another kind shows the last device again; with none ever given, nothing shows.
  void ShowPanel(const PanelParameterPtr& param) override;
  eng::Task<void> SetData();
  // Buys the device. Only a purchase that went through opens the next gate, closes the popup and
  // the device screen and shows the tip; a refused one (the banknotes fell short meanwhile)
  // leaves everything as it was.
  void OnUnlockButtonBeClick();
  void ClosePanel();
  void OnCloseButtonBeClick();
  void FirstGuideShow();

 private:
  static eng::Task<void> ShowSequence(eng::Ref<DeviceUnlockPopup> self, PanelParameterPtr param);
};

}  // namespace game
