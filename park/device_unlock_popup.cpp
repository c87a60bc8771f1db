/*
 * Fills the confirm popup for one gate device, shows it and carries out the purchase. Showing is
 * asynchronous: ShowPanel returns while the started sequence takes the device, waits for its
 * picture and texts, and only then makes the panel visible. The unlock button passes the same
 * itemData to GateSystem, and a successful purchase hides the device screen along with the popup.
 */
#include "park/device_unlock_popup.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/guide_hooks.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/log.h"
#include "park/device_popup.h"
#include "park/gate_system.h"

namespace game {

void DeviceUnlockPopup::OnInit() {
  BasePanel::OnInit();
  itemImage = Lookup<eng::Image>("ItemImage");
  itemName = Lookup<eng::Text>("ItemName");
  score = Lookup<eng::Text>("ScoreText");
  itemContent = Lookup<eng::RectTransform>("ItemContent");
  balance = Lookup<eng::Text>("ItemContent/PaperText");
  closeButton = Lookup<eng::Button>("CloseButton");
  unlockButton = Lookup<eng::Button>("UnlockButton");
  if (unlockButton) unlockButton->onClick.AddListener([this] { OnUnlockButtonBeClick(); });
  if (closeButton) closeButton->onClick.AddListener([this] { OnCloseButtonBeClick(); });
}

void DeviceUnlockPopup::ShowPanel(const PanelParameterPtr& param) {
  eng::FireAndForget(ShowSequence(eng::Ref<DeviceUnlockPopup>(this), param), "DeviceUnlockPopup.ShowPanel");
}

eng::Task<void> DeviceUnlockPopup::ShowSequence(eng::Ref<DeviceUnlockPopup> self, PanelParameterPtr param) {
  if (auto* p = dynamic_cast<const DeviceUnlockPopupParameter*>(param.get())) self->itemData = p->itemData;
  if (!self->itemData) co_return;
  co_await self->SetData();
  // The popup can be destroyed during the wait; the reference then tests false and no member may
  // be touched.
  if (!self) co_return;
  // The qualified name is needed: a virtual call would land in the override and start this
  // sequence again without end.
  self->BasePanel::ShowPanel(param);
  self->FirstGuideShow();
}

eng::Task<void> DeviceUnlockPopup::SetData() {
  eng::Ref<DeviceUnlockPopup> self(this);
  // The local copy keeps picture and texts on one device even if a new showing replaces itemData
  // during the load.
  const std::shared_ptr<DeviceItemData> d = itemData;
  if (!d) co_return;
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(d->itemImage);
  if (!self) co_return;
  // Without a loaded picture the old one stays, and the texts below are still written.
  if (sprite && self->itemImage) {
    self->itemImage->SetSprite(sprite);
    self->itemImage->SetNativeSize();
  }
  if (self->itemName) self->itemName->text = d->itemName;
  if (self->score) self->score->text = kScorePrefix + std::to_string(GateSystem::GetGateUpLevelScore());
  if (self->balance) self->balance->text = std::to_string(d->upgradePrice);
  // The price text has just changed, so the line is laid out at once instead of keeping the old
  // spacing.
  if (self->itemContent) eng::LayoutRebuilder::ForceRebuildLayoutImmediate(self->itemContent);
}

void DeviceUnlockPopup::OnUnlockButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!itemData) return;
  // The purchase opens the next gate for an eighth device itself, and only when it goes through:
  // a device the banknotes no longer cover opens, closes and shows nothing.
  if (!GateSystem::Instance().PurchaseDevice(*itemData)) {
    eng::Log::Warning("device purchase refused: " + itemData->itemName);
    return;
  }
  AudioService::Instance().PlayDetached("UnlockSystemSound");
  ClosePanel();
  CommonManager::Instance().ShowTips(kTip, {0, 0, 0});
}

void DeviceUnlockPopup::ClosePanel() {
  HidePanel();
  if (BasePanel* devices = UISystem::Panel(PanelType::DevicePopup)) devices->HidePanel();
}

void DeviceUnlockPopup::OnCloseButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

void DeviceUnlockPopup::FirstGuideShow() { GuideHooks::Tell(GuideCue::DeviceUnlockShown); }

}  // namespace game
