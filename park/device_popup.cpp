/*
 * Builds the device screen: tabs for the maps, a row for each open gate of the chosen map and a
 * card for each device in a row. Data runs from DevicePopup::Build through DeviceChannel::SetData
 * to DeviceItem::SetData, and each level loads its prefabs or images in a coroutine. As a wait can
 * outlast the content it was started for, each coroutine carries a token and stops when it no
 * longer holds. Tabs, rows and cards come from the pool and go back to it before a rebuild. A
 * change in banknotes recolours the prices without a rebuild.
 */
#include "park/device_popup.h"

#include <algorithm>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/guide_hooks.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/sponsor_popup.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "engine/serialize.h"
#include "park/map_system.h"

namespace game {


// ------------------------------------------------------------------ scrolling

void ScrollNavigation::Load(const nlohmann::json& fields, eng::LoadContext& ctx) {
  // A field the data lacks leaves its pointer as it is, for Awake to fill by lookup.
  if (auto it = fields.find("scrollRect"); it != fields.end()) scrollRect = ctx.Get<eng::ScrollRect>(*it);
  if (auto it = fields.find("content"); it != fields.end()) content = ctx.Get<eng::RectTransform>(*it);
}

void ScrollNavigation::Awake() {
  if (!scrollRect) scrollRect = gameObject()->GetComponent<eng::ScrollRect>();
  if (!content) content = Lookup<eng::RectTransform>("Viewport/Content");
  scrollRef_ = scrollRect;
  contentRef_ = content;
}

float ScrollNavigation::PositionFor(int index) {
  // Index 2 goes to 0.3, and 6 and 7 both go to the far end; 0, 1, negative values and those above
  // 7 stay at the start.
  switch (index) {
    case 2: return 0.3f;
    case 3: return 0.5f;
    case 4: return 0.7f;
    case 5: return 0.9f;
    case 6:
    case 7: return 1.0f;
    default: return 0.0f;
  }
}

void ScrollNavigation::SetPosition(float v) {
  eng::ScrollRect* sr = scrollRef_.get();
  if (!sr) return;
  if (Vertical()) {
    sr->SetVerticalNormalizedPosition(v);
  } else {
    sr->SetHorizontalNormalizedPosition(v);
  }
}

void ScrollNavigation::ScrollToItem(int index) {
  // An index equal to the number of children goes to the start: with five cards, 5 gives 0 while 4
  // gives 0.7.
  if (eng::RectTransform* c = contentRef_.get(); c && index == c->transform()->childCount()) index = 0;
  // Stopped first, or the scroll still under way would write over the position set next.
  tween_.Kill();
  SetPosition(0);
  tween_ = eng::Tweens::Value(0.0f, PositionFor(index), kDuration,
                              eng::WhileAlive(this, &ScrollNavigation::SetPosition))
               .SetEase(Easing())
               .SetTarget(this)
               .OnComplete(eng::WhileAlive(this, &ScrollNavigation::OnScrollEnd));
}

void DeviceNavigation::FirstGuideShow() { GuideHooks::Tell(GuideCue::DeviceRowScrolled); }

// ------------------------------------------------------------------ DeviceItem

void DeviceItem::Awake() {
  itemImage = Lookup<eng::Image>("Background/ItemImage");
  itemName = Lookup<eng::Text>("Background/ItemName");
  unlockedButton = Lookup<eng::Button>("UnlockedButton");
  upgradeButton = Lookup<eng::Button>("UpgradeButton");
  upgradePriceText = Lookup<eng::Text>("UpgradeButton/Text");
  itemMask = Lookup<eng::Image>("ItemMask");
  // The bought mark only shows the state.
  if (unlockedButton) unlockedButton->interactable = false;
  if (upgradeButton) upgradeButton->onClick.AddListener([this] { OnUpgradeButtonBeClick(); });
}

bool DeviceItem::CanUpgrade(int32_t price) {
  // A balance equal to the price is enough; without a player or a resource record the answer is
  // no.
  const auto& pd = DataManager::Instance().playerData;
  return pd && pd->ResouceData && pd->ResouceData->bankNoteNum >= price;
}

std::string DeviceItem::PriceText(int32_t price, bool affordable) {
  return std::string(affordable ? "<color=#ffffff>" : "<color=#b80909>") + std::to_string(price) + "</color>";
}

void DeviceItem::SetConsumeTextColor(const DeviceItemData& d) {
  if (upgradePriceText) upgradePriceText->text = PriceText(d.upgradePrice, CanUpgrade(d.upgradePrice));
}

void DeviceItem::SetData(int32_t currentLevel, std::shared_ptr<DeviceItemData> d) {
  if (!d) return;
  // The click handler passes this parameter on, so the unlock popup opens with this card's record.
  popupParameter->itemData = d;
  _itemData = d;
  // Only the card one above the current level offers the upgrade: at level 3 that is the card with
  // gateLv 4.
  const bool next = d->gateLv == currentLevel + 1;
  eng::Activate(unlockedButton, false);
  eng::Activate(upgradeButton, next);
  // The first card of the first gate on map 1 counts as bought whatever its record says. The
  // status is written into the shared record, so its other holders see it too and Finish keeps the
  // mark.
  if (d->mapIndex == 1 && d->gatePosition == 1 && d->gateLv == 1) {
    d->status = 1;
    eng::Activate(unlockedButton, true);
    eng::Activate(upgradeButton, false);
  }
  // Renewed before the branch, so a load begun for an earlier record is out of date even when this
  // one has no image. Otherwise the old picture could land on a reused card.
  eng::Fresh<DeviceItem> self = redraws_.Renew(this);
  if (d->itemImage.empty()) {
    Finish(*d);
    return;
  }
  eng::FireAndForget(Fill(std::move(self), d), "DeviceItem.SetData");
}

eng::Task<void> DeviceItem::Fill(eng::Fresh<DeviceItem> self, std::shared_ptr<DeviceItemData> d) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(d->itemImage);
  // The card must not be touched after the wait until the token is tested. A missing sprite leaves
  // the picture alone, but the text and buttons are still set.
  if (!self) co_return;
  if (sprite && self->itemImage) {
    self->itemImage->SetSprite(sprite);
    self->itemImage->SetNativeSize();
  }
  self->Finish(*d);
}

void DeviceItem::Finish(const DeviceItemData& d) {
  if (itemName) itemName->text = d.itemName;
  SetConsumeTextColor(d);
  // Status 0 shows the mask, status 1 the bought mark in place of the upgrade button. This runs
  // after the choice by level in SetData and overrides it.
  eng::Activate(itemMask, d.status == 0);
  if (d.status == 1) {
    eng::Activate(unlockedButton, true);
    eng::Activate(upgradeButton, false);
  }
}

void DeviceItem::OnUpgradeButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!_itemData) return;
  // Tested against the balance at the moment of the click, not the colour drawn earlier. Nothing
  // is paid here; the click only chooses which popup opens.
  if (CanUpgrade(_itemData->upgradePrice)) {
    UISystem::Instance().OpenPanelDetached(PanelType::DeviceUnlockPopup, popupParameter);
  } else {
    auto param = std::make_shared<SponsorPopupParameter>();
    param->isCoolingTime = false;
    UISystem::Instance().OpenPanelDetached(PanelType::SponsorPopup, param);
  }
}

// ------------------------------------------------------------------ DeviceChannel

void DeviceChannel::Awake() {
  channelName = Lookup<eng::Text>("Channel/ChannelName");
  if (eng::Transform* t = Lookup<eng::Transform>("ScrollView/Viewport/Content")) dataContent = t;
  navigation = gameObject()->GetComponentInChildren<DeviceNavigation>(true);
  banknoteListener_ = EventService::Instance().Subscribe(Events::onBaseResourceBankNoteNumChange, this, "UpdateItemColor",
                                                         eng::WhileAlive(this, &DeviceChannel::UpdateItemColor));
}

void DeviceChannel::OnDestroy() { banknoteListener_.Reset(); }

void DeviceChannel::ClearItems() { PoolService::Instance().DespawnChildren(dataContent); }

void DeviceChannel::SetData(std::shared_ptr<GateData> gate) {
  eng::Fresh<DeviceChannel> self = redraws_.Renew(this);
  // The old cards go back before the null check, so a null gate leaves an empty row.
  ClearItems();
  gateData = gate;
  if (!gate) return;
  if (channelName) channelName->text = gate->name;
  eng::FireAndForget(Fill(std::move(self), std::move(gate)), "DeviceChannel.SetData");
}

eng::Task<void> DeviceChannel::Fill(eng::Fresh<DeviceChannel> self, std::shared_ptr<GateData> gate) {
  // The list is copied: the record may be rebuilt while the cards load.
  const auto devices = gate->deviceItemDatas;
  // Each card waits for the one before it, so the cards stand in list order. The gate is held by
  // value, which keeps it alive across the waits.
  for (const auto& d : devices) {
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(DeviceItem::kPrefabPath);
    if (!self) co_return;
    if (!prefab || !self->dataContent) continue;
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->dataContent);
    if (!go || !d) continue;
    // Numbered, so that each card has a path of its own.
    go->SetName("DeviceItem" + std::to_string(d->gateLv));
    if (auto* item = go->GetComponent<DeviceItem>()) item->SetData(gate->level, d);
  }
  if (self->navigation) self->navigation->ScrollToItem(gate->level);
}

void DeviceChannel::UpdateItemColor() {
  if (!dataContent) return;
  // Rewrites only the price text, in the colour the new balance calls for; a child without a card
  // or a record is passed over.
  for (int i = dataContent->childCount(); i-- > 0;) {
    auto* item = dataContent->GetChild(i)->gameObject()->GetComponent<DeviceItem>();
    if (item && item->_itemData) item->SetConsumeTextColor(*item->_itemData);
  }
}

// ------------------------------------------------------------------ DevicePopup

void DevicePopup::OnInit() {
  BasePanel::OnInit();
  sceneTabContent = Lookup<eng::Transform>("SceneTabScrollView/Viewport/Content");
  channelContent = Lookup<eng::Transform>("ChannelScrollView/Viewport/Content");
  closeButton = Lookup<eng::Button>("CloseButton");
  if (closeButton) closeButton->onClick.AddListener([this] { OnCloseButtonBeClick(); });
  navigation = gameObject()->GetComponentInChildren<DeviceChannelNavigation>(true);
}

void DevicePopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  // A parameter of another type, or none, leaves the panel with its last contents.
  if (auto* scene = dynamic_cast<const SceneParameter*>(param.get())) {
    mapIndex = scene->mapIndex;
    eng::FireAndForget(SetData(mapIndex), "DevicePopup.ShowPanel");
  }
}

void DevicePopup::SwitchToMap(int32_t mapNumber) {
  mapIndex = mapNumber;
  eng::FireAndForget(SetData(mapNumber), "DevicePopup map tab");
}

void DevicePopup::ClearLandTabItems() { PoolService::Instance().DespawnChildren(sceneTabContent); }
void DevicePopup::ClearDeviceChannelItems() { PoolService::Instance().DespawnChildren(channelContent); }

// Renews the token for each build, so after a quick change of map the older build stops at its
// next check and adds no tabs or rows to the newer one.
eng::Task<void> DevicePopup::SetData(int32_t s) { return Build(builds_.Renew(this), s); }

eng::Task<void> DevicePopup::Build(eng::Fresh<DevicePopup> self, int32_t s) {
  self->ClearLandTabItems();
  self->ClearDeviceChannelItems();
  const auto& pd = DataManager::Instance().playerData;
  if (!pd) co_return;
  self->sceneTabDataList = pd->mapDatas;
  // Copied, since a newer build may replace the member while this loop waits.
  const auto maps = self->sceneTabDataList;
  for (const auto& map : maps) {
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(SceneTab::kPrefabPath);
    if (!self) co_return;
    if (!prefab || !self->sceneTabContent) continue;
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->sceneTabContent);
    if (!go || !map) continue;
    go->SetName("SceneTab" + std::to_string(map->mapIndex));
    if (auto* tab = go->GetComponent<SceneTab>()) tab->SetData(SceneTabType::Device, map, s);
  }
  std::shared_ptr<MapData> shown = MapSystem::GetMapData(s, maps);
  // The tabs built above stay; only the rows are left empty.
  if (!shown) {
    eng::Log::Error("device screen: the player has no map " + std::to_string(s));
    self->gateDataList.clear();
    co_return;
  }
  // From here mapIndex is the place in the list counted from 0, not the number passed in.
  self->mapIndex = static_cast<int32_t>(std::find(maps.begin(), maps.end(), shown) - maps.begin());
  self->gateDataList = shown->gateDatas;
  const auto gates = self->gateDataList;
  int rows = 0;
  for (const auto& gate : gates) {
    // Gates with another status get no row and do not count towards the scroll position.
    if (!gate || gate->status != 1) continue;
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(DeviceChannel::kPrefabPath);
    if (!self) co_return;
    if (!prefab || !self->channelContent) continue;
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->channelContent);
    if (!go) continue;
    go->SetName("DeviceChannel" + std::to_string(gate->positionIndex));
    if (auto* row = go->GetComponent<DeviceChannel>()) {
      row->SetData(gate);
      ++rows;
    }
  }
  if (rows > 0 && self->navigation) self->navigation->ScrollToItem(rows);
}

std::vector<DeviceChannel*> DevicePopup::Channels() const {
  return eng::ComponentsOfChildren<DeviceChannel>(channelContent);
}

void DevicePopup::OnCloseButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

void OpenDevicePopupFromMain() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  // One parameter object serves every opening from here, so its map is set again each time before
  // the panel gets it.
  static std::shared_ptr<SceneParameter> param;
  if (!param) param = std::make_shared<SceneParameter>();
  param->mapIndex = MainManager::Instance().currentMapIndex;
  UISystem::Instance().OpenPanelDetached(PanelType::DevicePopup, param);
}

}  // namespace game
