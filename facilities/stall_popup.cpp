/*
 * Turns stall records into the rows of the stall screen and passes button presses on to
 * StallSystem. SetData takes a view of the record and starts Fill, which loads the picture, writes
 * the texts and lets Verify choose the buttons. The rows change no record themselves: a press
 * calls Unlock, Upgrade or UpgradeByAd, and success closes the screen, so an open row is not
 * redrawn for its new state. Only the price colour is refreshed while the screen is up, through
 * the panel's listener for diamond changes.
 */
#include "facilities/stall_popup.h"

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

namespace game {

namespace {


// Does nothing when there is no stall panel, so callers need not check whether it is still up.
void CloseStallScreen() {
  if (UISystem::HasPanel(PanelType::StallPopup)) UISystem::Instance().ClosePanel(PanelType::StallPopup);
}

}  // namespace

// ------------------------------------------------------------------ StallItem

void StallItem::Awake() {
  // The code below tests each of these pointers before dereferencing it, so a child that is not
  // found costs the row that element only.
  itemImage = Lookup<eng::Image>("ItemImage");
  itemName = Lookup<eng::Text>("ItemName");
  itemContent = Lookup<eng::RectTransform>("ItemContent");
  incomeText = Lookup<eng::Text>("ItemContent/IncomeText");
  scoreButton = Lookup<eng::Button>("ScoreButton");
  scoreText = Lookup<eng::Text>("ScoreButton/Text");
  setupButton = Lookup<eng::Button>("SetupButton");
  upgradeButton = Lookup<eng::Button>("UpgradeButton");
  diamondText = Lookup<eng::Text>("UpgradeButton/Text");
  adButton = Lookup<eng::Button>("AdButton");
  // The score is a label.
  if (scoreButton) {
    scoreButton->SetEnabled(false);
    scoreButton->interactable = false;
  }
  if (setupButton) setupButton->onClick.AddListener([this] { OnSetupButtonBeClick(); });
  if (upgradeButton) upgradeButton->onClick.AddListener([this] { OnUpgradeButtonBeClick(); });
  if (adButton) adButton->onClick.AddListener([this] { OnAdButtonBeClick(); });
}

// Levels share pictures in bands: 1 and 2, 3 to 5, and 6 alone. Map 2 at level 4 gives
// "Map02/Item02.png". The 0 is fixed text and not padding, so map 10 would give "Map010".
std::string StallItem::PicturePath(int32_t mapIndex, int32_t level) {
  const char* file = level >= 1 && level <= 2 ? "Item01" : level >= 3 && level <= 5 ? "Item02" : level == 6 ? "Item03" : nullptr;
  if (!file) return {};
  return "Assets/HotUpdate/Arts/Popup/StallPopup/Items/Map0" + std::to_string(mapIndex) + "/" + file + ".png";
}

std::string StallItem::ScoreText(int32_t score) {
  return "<color=#484848><size=26>需</size></color><color=#B05252><size=26>" + std::to_string(score) +
         "</size></color><color=#484848><size=26>评分</size></color>";
}

// White marks a price the player can pay, red one that is too high.
std::string StallItem::PriceText(int32_t price, bool affordable) {
  return std::string(affordable ? "<color=#ffffff>" : "<color=#b80909>") + std::to_string(price) + "</color>";
}

// Missing player or resource data counts as unable to pay. Holding exactly the price is enough.
bool StallItem::CanUpgrade(int32_t price) {
  PlayerData* pd = Player();
  return pd && pd->ResouceData && pd->ResouceData->diamondNum >= price;
}

void StallItem::SetConsumeTextColor(const StallItemData& v) {
  if (diamondText) diamondText->text = PriceText(v.unlockDiamond, CanUpgrade(v.unlockDiamond));
}

// Recolours from the view taken in SetData; neither the record nor the table is read again.
void StallItem::UpdateConsumeTextColor() {
  if (stallData && itemData) SetConsumeTextColor(*itemData);
}

// When the record has no view, the row keeps what it showed before, but itemData is empty, so the
// upgrade button and the recolouring do nothing. Renew makes the previous Fill of this row stale,
// so a slow picture load for an earlier stall cannot overwrite the new one.
void StallItem::SetData(std::shared_ptr<StallData> stall) {
  if (!stall) return;
  stallData = stall;
  itemData = StallSystem::Instance().ConvertItemData(*stall);
  if (!itemData) return;
  eng::FireAndForget(Fill(redraws_.Renew(this), std::move(stall)), "StallItem.SetData");
}

eng::Task<void> StallItem::Fill(eng::Fresh<StallItem> self, std::shared_ptr<StallData> stall) {
  const std::string picture = PicturePath(stall->mapIndex, stall->level);
  if (!picture.empty()) {
    auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(picture);
    // The row may have been hidden or given another stall during the load, so self has to be
    // tested before it is used.
    if (!self) co_return;
    if (self->itemImage) {
      if (sprite) {
        self->itemImage->SetSprite(sprite);
        self->itemImage->SetNativeSize();
      } else {
        self->itemImage->SetSpritePath(picture);
      }
    }
  }
  if (!self->itemData) co_return;
  const StallItemData v = *self->itemData;
  if (self->itemName) self->itemName->text = v.itemName;
  if (self->incomeText) self->incomeText->text = "+" + std::to_string(v.earnings);
  if (self->scoreText) self->scoreText->text = ScoreText(v.unlockScore);
  self->SetConsumeTextColor(v);
  // Comes after the texts are written, since the layout depends on their new sizes.
  if (self->itemContent) eng::LayoutRebuilder::ForceRebuildLayoutImmediate(self->itemContent);
  self->Verify();
}

// Chooses the buttons from the view's status: 1 is an offered stall, 2 one that is set up. With
// any other status the buttons stay as they were.
void StallItem::Verify() {
  if (!itemData) return;
  const StallItemData& v = *itemData;
  canSetup = Score() >= v.unlockScore;
  if (v.status == 2) {
    eng::Activate(scoreButton, false);
    eng::Activate(setupButton, false);
    eng::Activate(upgradeButton, true);
    eng::Activate(adButton, false);
    // These two cases override the upgrade button switched on above: at the top level no button is
    // left, and one level below it the ad button takes its place.
    if (v.level == StallSystem::kTopLevel) eng::Activate(upgradeButton, false);
    if (v.level == StallSystem::kTopLevel - 1) {
      eng::Activate(upgradeButton, false);
      eng::Activate(adButton, true);
    }
  } else if (v.status == 1) {
    eng::Activate(scoreButton, !canSetup);
    eng::Activate(setupButton, canSetup);
    eng::Activate(upgradeButton, false);
    eng::Activate(adButton, false);
  }
}

// Unlock checks status and score again, so canSetup decides only which button is visible. A
// refusal leaves the screen open.
void StallItem::OnSetupButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!stallData || !StallSystem::Instance().Unlock(*stallData)) return;
  AudioService::Instance().PlayDetached("UnlockSystemSound");
  CloseStallScreen();
}

void StallItem::OnUpgradeButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!stallData || !itemData) return;
  // The price comes from the view. This check sends a player who is short of diamonds to the gain
  // popup; the charge itself happens inside Upgrade, which can still refuse.
  if (!CanUpgrade(itemData->unlockDiamond)) {
    UISystem::Instance().OpenPanelDetached(PanelType::DiamondGainPopup, nullptr);
    return;
  }
  if (!StallSystem::Instance().Upgrade(*stallData, itemData->unlockDiamond)) return;
  AudioService::Instance().PlayDetached("SystemUpgrade");
  CloseStallScreen();
}

// The callbacks are tied to this row's life, but the level is raised in StallSystem's own
// callback, so the reward does not depend on the row still being there.
void StallItem::OnAdButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  if (!stallData) return;
  // The last level is the ad's reward: no diamonds are charged for it.
  StallSystem::Instance().UpgradeByAd(stallData, eng::WhileAlive(this, &StallItem::AdFailed),
                                      eng::WhileAlive(this, &StallItem::AdFinish));
}

// The level is already raised and the change event sent when this runs, because UpgradeByAd calls
// it last.
void StallItem::AdFinish() {
  AudioService::Instance().PlayDetached("SystemUpgrade");
  CloseStallScreen();
}

// ------------------------------------------------------------------ StallPopup

void StallPopup::OnInit() {
  // The subscription is kept in a member so that it lasts as long as the panel.
  MapListScreen::OnInit();
  colorListener_ = EventService::Instance().Subscribe(Events::onBaseResourceDiamondNumChange, this, "UpdateItemColor",
                                                      eng::WhileAlive(this, &StallPopup::UpdateItemColor));
}

eng::Task<bool> StallPopup::SpawnMapRows(const MapData* shown, eng::Current current) {
  // SetData only starts each row's fill, so spawning does not wait for the stall pictures and the
  // rows complete independently.
  return SpawnRows<StallItem>(
      dataContent, StallItem::kPrefabPath, ShownRecords(shown, &MapData::stallDatas),
      [](const StallData& stall) { return "StallItem" + std::to_string(stall.positionIndex); },
      [](StallItem& row, const std::shared_ptr<StallData>& stall) { row.SetData(stall); }, std::move(current));
}

void StallPopup::StallGuideShow() { GuideHooks::Tell(GuideCue::StallShown); }

void StallPopup::UpdateItemColor() {
  const auto rows = Rows();
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) (*it)->UpdateConsumeTextColor();
}

void RegisterStallScreens() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<StallPopup>("StallPopup");
  ComponentRegistry::Register<StallItem>("StallItem");
}

}  // namespace game
