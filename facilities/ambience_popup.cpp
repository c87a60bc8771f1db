/*
 * Draws the rows of the environment list and the popup for a newly unlocked item, and passes
 * button presses on to AmbienceSystem. SpawnMapRows gives each sorted record to a row, which turns
 * it into a view and fills its controls as the pictures arrive. A successful unlock rebuilds the
 * whole list and opens the popup, while an upgrade redraws just its own row, and a banknote change
 * recolours prices without loading anything. Loading suspends the drawing code, so after such a
 * wait it checks that its row or popup is still valid before touching it.
 */
#include "facilities/ambience_popup.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/guide_hooks.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "park/device_popup.h"
#include "park/map_system.h"
#include "park/tourist_chart_popup.h"

namespace game {

namespace {


AmbiencePopup* EnvironmentScreen() { return UISystem::Panel<AmbiencePopup>(PanelType::AmbiencePopup); }

}  // namespace

// ------------------------------------------------------------------ AmbienceItem

void AmbienceItem::Awake() {
  levelImage = Lookup<eng::Image>("LevelImage");
  levelText = Lookup<eng::Text>("LevelImage/LevelText");
  itemImage = Lookup<eng::Image>("ItemImage");
  skeletonGraphic = Lookup<eng::SkeletonGraphic>("ItemImage/SkeletonGraphic");
  itemName = Lookup<eng::Text>("ItemName");
  itemDesc = Lookup<eng::Text>("ItemDesc");
  percent01 = Lookup<eng::Text>("Percent01");
  itemTips = Lookup<eng::Text>("ItemTips");
  percent02 = Lookup<eng::Text>("Percent02");
  lockPanel = Lookup<eng::GameObject>("LockPanel");
  lockText = Lookup<eng::Text>("LockPanel/Text");
  lockButton = Lookup<eng::Button>("LockPanel/Button");
  unlockPanel = Lookup<eng::GameObject>("UnlockPanel");
  unlockButton = Lookup<eng::Button>("UnlockPanel/Button");
  upgradePanel = Lookup<eng::GameObject>("UpgradePanel");
  upgradePanelContent = Lookup<eng::RectTransform>("UpgradePanel/Content");
  upgradeText = Lookup<eng::Text>("UpgradePanel/Content/Text");
  upgradeButton = Lookup<eng::Button>("UpgradePanel/Button");
  // Badge and upgrade effect start hidden: Fill shows the badge for levels 1 to 5, and a
  // successful upgrade shows the effect.
  eng::Activate(levelImage, false);
  eng::Activate(skeletonGraphic, false);
  if (lockButton) lockButton->onClick.AddListener([this] { OnLockButtonBeClick(); });
  if (unlockButton) unlockButton->onClick.AddListener([this] { OnUnlockButtonBeClick(); });
  if (upgradeButton) upgradeButton->onClick.AddListener([this] { OnUpgradeButtonBeClick(); });
}

// A balance equal to the price is enough: 100 banknotes pay for a price of 100. Without a player
// or resource record the answer is false, so the price is drawn as unaffordable.
bool AmbienceItem::CanUpgrade(int32_t banknotes) {
  PlayerData* pd = Player();
  return pd && pd->ResouceData && pd->ResouceData->bankNoteNum >= banknotes;
}

std::string AmbienceItem::PriceText(int32_t price, bool affordable) {
  return std::string(affordable ? "<color=#786464>" : "<color=#b93434>") + std::to_string(price) + "</color>";
}

void AmbienceItem::SetConsumeTextColor(const AmbienceItemData& v) {
  if (upgradeText) upgradeText->text = PriceText(v.unlockPaper, CanUpgrade(v.unlockPaper));
}

// Runs on banknote changes, so it reuses the view from the last SetData and touches neither
// pictures nor panels. The view is converted here just when the row has a record but no view yet.
void AmbienceItem::UpdateConsumeTextColor() {
  if (!ambienceData) return;
  if (!itemData) itemData = AmbienceSystem::Instance().ConvertItemData(*ambienceData);
  if (itemData) SetConsumeTextColor(*itemData);
}

// Copies what the popup shows, so the popup doesn't depend on this row after the list is rebuilt.
// The map index goes along because Confirm needs it to rebuild the right map. Without a record the
// result is a default one.
AmbienceUnlockData AmbienceItem::ConvertUnlockData() const {
  AmbienceUnlockData d;
  if (!ambienceData) return d;
  d.mapIndex = ambienceData->mapIndex;
  d.itemName = ambienceData->name;
  d.spriteImage = ambienceData->spriteBigImage;
  return d;
}

// A null record leaves the row as it was. A record that can't be converted stays bound but isn't
// drawn. The view must be set before Fill starts, since Fill dereferences it, and renewing the
// token makes an earlier Fill still waiting for a picture give up instead of drawing old data over
// new.
void AmbienceItem::SetData(std::shared_ptr<AmbienceData> record) {
  if (!record) return;
  ambienceData = record;
  itemData = AmbienceSystem::Instance().ConvertItemData(*record);
  if (!itemData) return;
  eng::FireAndForget(Fill(redraws_.Renew(this)), "AmbienceItem.SetData");
}

eng::Task<void> AmbienceItem::Fill(eng::Fresh<AmbienceItem> self) {
  // Works on a copy, because the row's own view may be replaced while this waits for a picture.
  const AmbienceItemData v = *self->itemData;
  if (!v.itemImage.empty()) {
    auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(v.itemImage);
    if (!self) co_return;
    if (sprite && self->itemImage) {
      self->itemImage->SetSprite(sprite);
      self->itemImage->SetNativeSize();
    }
  }
  const int32_t level = v.level;
  if (self->levelText) self->levelText->text = std::to_string(level);
  // Level 5 has its own badge art and a red number, which replaces the plain number set above once
  // the badge has loaded. A level outside 1 to 5, such as 0 for an item not yet unlocked, hides
  // the badge; the number is its child and goes with it.
  if (level >= 1 && level <= 5) {
    auto badge = co_await AssetService::Instance().GetAsset<eng::Sprite>(level == 5 ? kLevel5Art : kLevelArt);
    if (!self) co_return;
    if (badge && self->levelImage) self->levelImage->SetSprite(badge);
    eng::Activate(self->levelImage, true);
    if (level == 5 && self->levelText) self->levelText->text = "<color=#A83422>" + std::to_string(level) + "</color>";
  } else {
    eng::Activate(self->levelImage, false);
  }
  if (self->itemName) self->itemName->text = v.itemName;
  if (self->itemDesc) self->itemDesc->text = v.itemDesc;
  if (self->percent01) self->percent01->text = v.percent01;
  if (self->itemTips) self->itemTips->text = v.itemTips;
  if (self->percent02) self->percent02->text = v.percent02;
  if (self->lockText) self->lockText->text = v.lockText;
  if (self->upgradeText) self->upgradeText->text = v.upgradeText;
  // Must follow the plain price text above, which it overwrites with the same number in the colour
  // for the current balance.
  self->SetConsumeTextColor(v);
  // An offered item shows the lock or the unlock button depending on the score; reaching the
  // required score exactly is enough. With a requirement of 50, a score of 49 shows the lock and
  // 50 the button. An unlocked item shows the upgrade price. Other statuses leave the panels
  // alone, but SortData lets none of those into the list.
  if (v.status == 1) {
    const bool reached = Score() >= v.unlockScore;
    eng::Activate(self->lockPanel, !reached);
    eng::Activate(self->unlockPanel, reached);
    eng::Activate(self->upgradePanel, false);
  } else if (v.status == 2) {
    eng::Activate(self->lockPanel, false);
    eng::Activate(self->unlockPanel, false);
    eng::Activate(self->upgradePanel, true);
  }
  // Lays the price out again at once, now that its text has been set.
  if (self->upgradePanelContent) eng::LayoutRebuilder::ForceRebuildLayoutImmediate(self->upgradePanelContent);
  // Comes last so that it overrides the status 2 branch: an item at level 5 is still unlocked but
  // has nothing left to buy, so all three panels go.
  if (level > 4) {
    eng::Activate(self->lockPanel, false);
    eng::Activate(self->unlockPanel, false);
    eng::Activate(self->upgradePanel, false);
  }
}

// Sends the player from a locked item to the device screen, opened on the map that matches the
// current score, not on the map of this item.
void AmbienceItem::OnLockButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (EnvironmentScreen()) UISystem::Instance().ClosePanel(PanelType::AmbiencePopup);
  sceneParameter->mapIndex = TouristDetail::MapForScore(Score());
  UISystem::Instance().OpenPanelDetached(PanelType::DevicePopup, sceneParameter);
}

void AmbienceItem::OnUnlockButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!ambienceData) return;
  // Filled before the list is rebuilt, while the row still holds the record being unlocked.
  parameter->unlockData = ConvertUnlockData();
  if (!AmbienceSystem::Instance().Unlock(*ambienceData)) return;
  // The list is rebuilt at once: this row goes back to the pool.
  if (AmbiencePopup* screen = EnvironmentScreen())
    eng::FireAndForget(screen->SetData(ambienceData->mapIndex), "AmbienceItem.OnUnlockButtonBeClick rebuild");
  UISystem::Instance().OpenPanelDetached(PanelType::AmbienceUnlockPopup, parameter);
}

void AmbienceItem::OnUpgradeButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!ambienceData) return;
  // The rule opens the sponsor offer when the banknotes fall short and then changes nothing.
  if (!AmbienceSystem::Instance().Upgrade(*ambienceData)) return;
  if (skeletonGraphic) {
    // The effect object has been inactive since Awake, so it is switched on before its animation
    // is started; the last argument makes it play once without looping.
    skeletonGraphic->gameObject()->SetActive(true);
    skeletonGraphic->animationState().SetAnimation(0, "eff_up", false);
  }
  AudioService::Instance().PlayDetached("SystemUpgrade");
  // The record now carries the new level, so converting it again updates level, gains, next price
  // and panels. No list rebuild is asked for here, so the row keeps its place until the next one.
  SetData(ambienceData);
}

// ------------------------------------------------------------------ AmbiencePopup

void AmbiencePopup::OnInit() {
  MapListScreen::OnInit();
  colorListener_ = EventService::Instance().Subscribe(Events::onBaseResourceBankNoteNumChange, this, "UpdateItemColor",
                                                      eng::WhileAlive(this, &AmbiencePopup::UpdateItemColor));
}

// Without a map the list is empty and no rows are asked for. Rows are named by position, so the
// item at position 3 becomes "AmbienceItem3" wherever sorting puts it.
eng::Task<bool> AmbiencePopup::SpawnMapRows(const MapData* shown, eng::Current current) {
  return SpawnRows<AmbienceItem>(
      dataContent, AmbienceItem::kPrefabPath,
      shown ? AmbienceSystem::SortData(shown->ambienceDatas) : std::vector<std::shared_ptr<AmbienceData>>{},
      [](const AmbienceData& item) { return "AmbienceItem" + std::to_string(item.positionIndex); },
      [](AmbienceItem& row, const std::shared_ptr<AmbienceData>& item) { row.SetData(item); }, std::move(current));
}

void AmbiencePopup::AfterBuild() { GuideHooks::Tell(GuideCue::AmbienceListBuilt); }

// Works through the rows from last to first; each compares its own price with the new balance.
void AmbiencePopup::UpdateItemColor() {
  const auto rows = Rows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) (*it)->UpdateConsumeTextColor();
}

void AmbiencePopup::AmbienceGuideShow() { GuideHooks::Tell(GuideCue::AmbienceShown); }

// ------------------------------------------------------------------ AmbienceUnlockPopup

void AmbienceUnlockPopup::OnInit() {
  BasePanel::OnInit();
  itemImage = Lookup<eng::Image>("BgAnimation/ItemImage");
  itemName = Lookup<eng::Text>("ItemName");
  confirmButton = Lookup<eng::Button>("ConfirmButton");
  if (confirmButton) confirmButton->onClick.AddListener([this] { OnConfirmButtonBeClick(); });
}

void AmbienceUnlockPopup::ShowPanel(const PanelParameterPtr& param) {
  if (!param) return;
  eng::FireAndForget(ShowSequence(eng::Ref<AmbienceUnlockPopup>(this), param), "AmbienceUnlockPopup.ShowPanel");
}

// The picture and name are set before the base class shows the panel, so the popup doesn't open
// with the previous item's content. The guide is told last, once the panel has been shown. A
// parameter of another type keeps the old item data and plays no sound, but the panel still opens.
eng::Task<void> AmbienceUnlockPopup::ShowSequence(eng::Ref<AmbienceUnlockPopup> self, PanelParameterPtr param) {
  if (auto* p = dynamic_cast<const AmbienceUnlockPopupParameter*>(param.get())) {
    self->unlockData = p->unlockData;
    AudioService::Instance().PlayDetached("GetItemPopup");
  }
  co_await self->SetData();
  if (!self) co_return;
  self->BasePanel::ShowPanel(param);
  self->AmbienceGuideShow();
}

eng::Task<void> AmbienceUnlockPopup::SetData() {
  eng::Ref<AmbienceUnlockPopup> self(this);
  // Copied before the wait, so the name set afterwards belongs to the same item as the picture
  // even if unlockData changes meanwhile.
  const AmbienceUnlockData d = unlockData;
  if (!d.spriteImage.empty()) {
    auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(d.spriteImage);
    if (!self) co_return;
    if (sprite && self->itemImage) {
      self->itemImage->SetSprite(sprite);
      self->itemImage->SetNativeSize();
    }
  }
  if (self->itemName) self->itemName->text = d.itemName;
}

void AmbienceUnlockPopup::OnConfirmButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  eng::FireAndForget(Confirm(eng::Ref<AmbienceUnlockPopup>(this)), "AmbienceUnlockPopup.OnConfirmButtonBeClick");
}

// Waits for the environment list to be rebuilt before hiding, so the popup covers it until then.
// If that screen isn't there, the popup just hides. The popup itself may be gone after the wait,
// hence the second check.
eng::Task<void> AmbienceUnlockPopup::Confirm(eng::Ref<AmbienceUnlockPopup> self) {
  if (AmbiencePopup* screen = EnvironmentScreen()) co_await screen->SetData(self->unlockData.mapIndex);
  if (!self) co_return;
  self->HidePanel();
}

void AmbienceUnlockPopup::AmbienceGuideShow() { GuideHooks::Tell(GuideCue::AmbienceUnlockShown); }

void RegisterAmbienceScreens() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<AmbiencePopup>("AmbiencePopup");
  ComponentRegistry::Register<AmbienceItem>("AmbienceItem");
  ComponentRegistry::Register<AmbienceUnlockPopup>("AmbienceUnlockPopup");
}

}  // namespace game
