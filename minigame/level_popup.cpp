/*
 * Runs the screen of an open picture: lays out a strip of slots from the level record, books finds
 * and settles the level after the last one. A showing goes through UpdateShow to Rebuild, which
 * recounts the record; a find goes through UpdateOnClick to Find, which records it, sends a
 * FlyItem to its slot and hands over to Complete when nothing is left. The count, the prop lists
 * and FlyFlag live in QuickSpotSystem and are shared with the flying icons. Finds and slots are
 * matched by position alone, so row order, record order and count must agree.
 */
#include "minigame/level_popup.h"

#include <algorithm>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "config/config_service.h"
#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "engine/alive.h"
#include "engine/camera.h"
#include "engine/log.h"
#include "engine/tween.h"
#include "minigame/level_controller.h"
#include "minigame/level_objs.h"
#include "minigame/quick_spot_system.h"
#include "park/touris_system.h"

namespace game {

namespace {

QuickSpotSystem& QS() { return QuickSpotSystem::Instance(); }

// Scene points become screen points for the screen's icons.
eng::Vec3 SceneToScreen(eng::Vec3 world) {
  eng::Camera* cam = eng::Camera::main();
  // Without a main camera the world point comes back unchanged, z included; otherwise z is
  // flattened to 0.
  if (!cam) return world;
  const eng::Vec3 s = cam->WorldToScreenPoint(world);
  return {s.x, s.y, 0};
}

// A null entry counts as not collected, and an empty list gives true. It reads levelProps, so Find
// has to put the found prop in there before asking.
bool AllCollected() {
  for (const auto& p : QS().levelProps)
    if (!p || !p->isCollected) return false;
  return true;
}

}  // namespace

LevelPopup* LevelPopup::Cached() {
  return UISystem::Panel<LevelPopup>(PanelType::LevelPopup);
}

void LevelPopup::OnInit() {
  BasePanel::OnInit();
  exitBtn = Lookup<eng::Button>("ExitBtn");
  tipPopupBtn = Lookup<eng::Button>("TipPopupBtn");
  adsTipBtn = Lookup<eng::Button>("AdsTipBtn");
  tipText = Lookup<eng::Text>("ObtainedBg/ObtainedText");
  content = transform()->Find("ScrollView/Viewport/Content");
  tip = Lookup<eng::Image>("TipFrame/Tip");
  scrollRect = Lookup<eng::ScrollRect>("ScrollView");
  if (exitBtn) exitBtn->onClick.AddListener(eng::WhileAlive(this, &LevelPopup::OnExitBtnBeClick));
  if (tipPopupBtn) tipPopupBtn->onClick.AddListener(eng::WhileAlive(this, &LevelPopup::OnTipPopupBtnBeClick));
  if (adsTipBtn) adsTipBtn->onClick.AddListener(eng::WhileAlive(this, &LevelPopup::OnAdsTipBtnBeClick));
}

void LevelPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  // A null parameter or one of another type leaves the previous record and strip in place.
  if (auto p = std::dynamic_pointer_cast<LevelPanelParam>(param)) {
    levelPanelParam = p;
    UpdateShow(p->levelData);
  }
}

void LevelPopup::CleanItems() {
  if (!content) return;
  // Goes from the last child down, so a child that leaves the content does not shift the indexes
  // still to be visited.
  for (int i = content->childCount() - 1; i >= 0; --i) PoolService::Instance().Despawn(content->GetChild(i)->gameObject());
}

void LevelPopup::UpdateShow(std::shared_ptr<QuickSpotLevelData> levelData) {
  // Renew hands this build its own token, which Rebuild tests after each load so that an outdated
  // build stops before touching the strip.
  eng::FireAndForget(Rebuild(builds_.Renew(this), std::move(levelData)), "LevelPopup.UpdateShow");
}

// Suspends only at the two loads. From the second one on, the recount and all the rows are done in
// one go, so no find can slip in between them. The record is taken by value, which keeps it alive
// across the loads.
eng::Task<void> LevelPopup::Rebuild(eng::Fresh<LevelPopup> self, std::shared_ptr<QuickSpotLevelData> levelData) {
  if (!levelData) co_return;
  self->CleanItems();
  const auto& table = ConfigService::Instance().quickspotConfig;
  // A level without a config row keeps the tip picture it has, and the strip is still built.
  if (const auto* row = table ? table->GetDataByID(levelData->id) : nullptr) {
    auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(row->tipSprite);
    if (!self) co_return;
    if (sprite && self->tip) self->tip->SetSprite(sprite);
  }
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(kItemPath);
  // A newer showing rebuilds the strip itself.
  if (!self || !prefab || !self->content) co_return;
  // Counted here, after the loads: a find made meanwhile is in the record already and counts once.
  QS().count = 0;
  // One slot per object of the picture, not per find. With 10 objects and 3 recorded finds, rows 0
  // to 2 get a prop, rows 3 to 9 get null, and count ends at 3 if all three are collected.
  const size_t slots = QS().objects.size();
  for (size_t i = 0; i < slots; ++i) {
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->content);
    if (!go) continue;
    go->transform()->SetParent(self->content, false);
    // Makes the child index follow the record index. Find and MoveFinish later look up a slot as
    // count - 1 and rely on this order.
    go->transform()->SetAsLastSibling();
    go->SetName("QuickSpotItem" + std::to_string(i + 1));
    auto* item = go->GetComponent<QuickSpotItem>();
    if (!item) continue;
    if (i < levelData->quickSpotPropDatas.size()) {
      const auto& found = levelData->quickSpotPropDatas[i];
      item->SetData(found);
      if (found && found->isCollected) QS().count += 1;
    } else {
      // Slots come from a pool, so an unused one has to be emptied of what it showed before.
      item->SetData(nullptr);
    }
  }
  self->UpdateText();
}

void LevelPopup::UpdateText() {
  if (!tipText) return;
  tipText->text = "已发现<color=#FF0000>" + std::to_string(QS().count) + "</color>/" + std::to_string(QS().objects.size());
}

void LevelPopup::UpdateOnClick(std::shared_ptr<QuickSpotPropData> prop, eng::Vec3 position) {
  if (!prop) return;
  // Takes a plain Ref and not a token from builds_: rebuilding the strip must not cancel a find
  // under way.
  eng::FireAndForget(Find(eng::Ref<LevelPopup>(this), std::move(prop), position), "LevelPopup.UpdateOnClick");
}

// All bookkeeping comes before the first co_await, so the counter, record and prop lists already
// agree while the icon loads. The flight after it is display only; the level event or the
// completion comes last.
eng::Task<void> LevelPopup::Find(eng::Ref<LevelPopup> self, std::shared_ptr<QuickSpotPropData> prop, eng::Vec3 position) {
  auto& qs = QS();
  qs.count += 1;
  self->UpdateText();
  // Null if the screen was never shown with a level parameter. The find is then counted but not
  // recorded, and Complete has nothing to complete.
  std::shared_ptr<QuickSpotLevelData> levelData = self->levelPanelParam ? self->levelPanelParam->levelData : nullptr;
  // Appending gives the find the next row: with 3 collected finds recorded, count goes from 3 to 4
  // and the prop lands at index 3, which is count - 1.
  if (levelData) levelData->quickSpotPropDatas.push_back(prop);
  // Puts the found object in place of the entry with the same id, so that AllCollected sees its
  // state. Without a match the list stays as it is.
  for (auto& p : qs.levelProps)
    if (p && p->id == prop->id) {
      p = prop;
      break;
    }
  // A found prop stops being an open hint. The hint list joins adsLevelProps with the collected
  // props, so leaving it here would list it twice.
  if (auto it = std::find_if(qs.adsLevelProps.begin(), qs.adsLevelProps.end(), [&](const auto& p) { return p && p->id == prop->id; });
      it != qs.adsLevelProps.end())
    qs.adsLevelProps.erase(it);
  // Whether this find completes the level is settled now: later finds must not complete it twice.
  const bool last = AllCollected();
  auto flyPrefab = co_await AssetService::Instance().GetAsset<eng::Template>(kFlyItemPath);
  if (!self) co_return;
  if (flyPrefab) {
    if (eng::GameObject* go = PoolService::Instance().Spawn(flyPrefab, {0, 0, 0}, 0, self->transform())) {
      go->transform()->SetParent(self->transform(), false);
      go->transform()->SetPosition(SceneToScreen(position));
      if (auto* fly = go->GetComponent<FlyItem>()) {
        fly->SetData(prop, self->content);
        // From kScrollFrom finds on, the strip scrolls in proportion: 5 of 10 gives 0.5. Below
        // that v stays 0, the start of the strip.
        float v = 0;
        if (qs.count >= kScrollFrom && !qs.levelProps.empty())
          v = static_cast<float>(qs.count) / static_cast<float>(qs.levelProps.size());
        // FlyTo clears FlyFlag and MoveFinish sets it again. While it is clear, an icon is heading
        // for a point worked out from the strip's present position, so the strip is not scrolled
        // under it.
        if (qs.FlyFlag && self->scrollRect) self->scrollRect->SetHorizontalNormalizedPosition(v);
        // A row the rebuild has not made yet: the icon flies to the strip itself.
        eng::Vec3 target = self->content ? self->content->position() : go->transform()->position();
        const int row = qs.count - 1;
        if (self->content && row >= 0 && row < self->content->childCount()) {
          eng::Transform* slot = self->content->GetChild(row);
          // Aims at the slot's second child if there is one, otherwise at the slot itself.
          target = slot->childCount() > 1 ? slot->GetChild(1)->position() : slot->position();
        }
        fly->FlyTo(target, kFlyTime);
      }
    }
  }
  // The last find skips this event because Complete raises it on both of its ways out.
  if (!last) {
    EventService::Instance().CallEvent(Events::onLevelInfoChange);
    co_return;
  }
  co_await Complete(self, levelData);
}

eng::Task<void> LevelPopup::Complete(eng::Ref<LevelPopup> self, std::shared_ptr<QuickSpotLevelData> levelData) {
  auto& ev = EventService::Instance();
  // A nonzero stateNum marks a level that is already completed. Listeners still hear of the find,
  // but no tourist is won again.
  if (!levelData || levelData->stateNum != 0) {
    ev.CallEvent(Events::onLevelInfoChange);
    co_return;
  }
  // Set before anything suspends, so a second call for the same record stops at the check above.
  levelData->stateNum = 1;
  const auto& pd = DataManager::Instance().playerData;
  // The level's position among the player's records also picks its tourist: the record at index 2
  // wins the entry at index 2 of levelTouristConfigDatas. Both lists have to keep the same order.
  size_t i = 0;
  if (pd)
    for (size_t k = 0; k < pd->quickSpotLevelDatas.size(); ++k)
      if (pd->quickSpotLevelDatas[k] && pd->quickSpotLevelDatas[k]->id == levelData->id) {
        i = k;
        break;
      }
  auto& tourists = TourisSystem::Instance();
  std::shared_ptr<TourisData> won;
  if (i < tourists.levelTouristConfigDatas.size() && tourists.levelTouristConfigDatas[i] && pd) {
    const std::string& id = tourists.levelTouristConfigDatas[i]->id;
    auto owned = std::find_if(pd->tourisDatas.begin(), pd->tourisDatas.end(), [&](const auto& t) { return t && t->id == id; });
    if (owned != pd->tourisDatas.end()) {
      // Owned already (a record restored from elsewhere): no second record of the type.
      won = *owned;
    } else if ((won = tourists.UnlockTourisData(id))) {
      // Stored before the events go out, so a listener that reads tourisDatas finds the new
      // record.
      pd->tourisDatas.push_back(won);
      ev.CallEvent(Events::onTouristDataChange);
      ev.CallEvent(Events::mOnTouristUnlock);
      ev.CallEvent(Events::aOnTouristUnlock);
    }
  } else {
    // The level stays completed; won is null, so no reward screen opens.
    eng::Log::Warning("level " + levelData->id + " completed without a level tourist at position " + std::to_string(i));
  }
  ev.CallEvent(Events::CallLevelRedDotUpdate);
  QS().SetMagnifierLayer("Default");
  if (won && self) {
    // The reward screen reads the tourist from this shared parameter, so it must be filled before
    // the panel opens.
    self->touristGetPanelParameter->data = won;
    co_await UISystem::Instance().OpenPanel(PanelType::LevelGetItemPopup, self->touristGetPanelParameter);
  }
  // Nothing here uses self after the wait, so the event goes out even if the screen is gone by
  // then.
  ev.CallEvent(Events::onLevelInfoChange);
}

void LevelPopup::SetRectPos(float value, bool isvertical) {
  if (!scrollRect) return;
  if (isvertical)
    scrollRect->SetVerticalNormalizedPosition(value);
  else
    scrollRect->SetHorizontalNormalizedPosition(value);
}

void LevelPopup::OnExitBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
  LevelController::Instance().ExitLevel();
}

void LevelPopup::OnTipPopupBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  // The layer stays "Default" while the hint list is open; the list's close button sets it to
  // "Level".
  QS().SetMagnifierLayer("Default");
  UISystem::Instance().OpenPanelDetached(PanelType::LevelTipPopup);
}

void LevelPopup::OnAdsTipBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  // No hint is given here: Finish picks it, while Faild only shows a message.
  AdSystem::Instance().PlayAdFor(AdType::Level, this, &LevelPopup::Finish, &LevelPopup::Faild);
}

// Gives one hint per call: the first prop in order that is neither collected nor hinted yet. If
// the first is collected and the second hinted, the third is taken. If none is left, the list
// opens unchanged.
void LevelPopup::Finish() {
  auto& qs = QS();
  // levelProps[i] and objects[i] are treated as the same prop, so the walk ends with the shorter
  // list.
  const size_t n = std::min(qs.levelProps.size(), qs.objects.size());
  for (size_t i = 0; i < n; ++i) {
    const auto& p = qs.levelProps[i];
    if (!p || p->isCollected) continue;
    if (std::any_of(qs.adsLevelProps.begin(), qs.adsLevelProps.end(), [&](const auto& a) { return a && a->id == p->id; }))
      continue;
    // The Hook is expected on the object's first child. Without one the prop still joins the
    // hints, only unmarked in the picture.
    if (eng::GameObject* prop = qs.objects[i].get(); prop && prop->transform()->childCount() > 0)
      if (auto* hook = prop->transform()->GetChild(0)->gameObject()->GetComponent<Hook>()) hook->AdsClick();
    // Must come before the panel opens, because the hint list is built from adsLevelProps.
    qs.adsLevelProps.push_back(p);
    break;
  }
  qs.SetMagnifierLayer("Default");
  UISystem::Instance().OpenPanelDetached(PanelType::LevelTipPopup);
}

void LevelPopup::Faild() {
  const eng::Vec3 at = adsTipBtn ? adsTipBtn->transform()->position() : transform()->position();
  CommonManager::Instance().ShowTips(kAdFailed, at + eng::Vec3{0, 2, 0});
}

// ------------------------------------------------------------------ strip rows

void QuickSpotItem::Awake() {
  icon = Lookup<eng::Image>("Icon");
  itemText = Lookup<eng::Text>("ItemText");
}

// Null is allowed and empties the slot.
void QuickSpotItem::SetData(std::shared_ptr<QuickSpotPropData> prop) {
  if (icon) icon->gameObject()->SetActive(false);
  if (itemText) itemText->gameObject()->SetActive(false);
  propData = std::move(prop);
  UpdateShow();
}

void QuickSpotItem::UpdateShow() {
  // A prop that is set but not collected looks just like an empty slot, so nothing is given away.
  if (!propData || !propData->isCollected) {
    if (icon) icon->gameObject()->SetActive(false);
    if (itemText) itemText->gameObject()->SetActive(false);
    return;
  }
  if (icon) icon->gameObject()->SetActive(true);
  if (itemText) {
    itemText->gameObject()->SetActive(true);
    itemText->text = propData->propName;
  }
  eng::FireAndForget(LoadIcon(eng::Ref<QuickSpotItem>(this), propData), "QuickSpotItem.UpdateShow");
}

// UpdateShow has ruled out a null prop. Holding it by value keeps it alive if the slot is refilled
// during the load.
eng::Task<void> QuickSpotItem::LoadIcon(eng::Ref<QuickSpotItem> self, std::shared_ptr<QuickSpotPropData> prop) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(prop->imagePath);
  // The slot may show another prop by now.
  if (!self || self->propData != prop || !sprite || !self->icon) co_return;
  self->icon->SetSprite(sprite);
  // The native size comes from the sprite, so this has to follow SetSprite.
  self->icon->SetNativeSize();
}

// ------------------------------------------------------------------ icons in flight

void FlyItem::SetData(std::shared_ptr<QuickSpotPropData> prop, eng::Transform* content) {
  image = gameObject()->GetComponent<eng::Image>();
  quickSpotPropDataFly = std::move(prop);
  contentStart = content;
  if (quickSpotPropDataFly)
    eng::FireAndForget(LoadIcon(eng::Ref<FlyItem>(this), quickSpotPropDataFly->imagePath), "FlyItem.SetData");
}

// The path is a copy, so the load does not depend on the icon keeping its prop.
eng::Task<void> FlyItem::LoadIcon(eng::Ref<FlyItem> self, std::string path) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  if (!self || !sprite || !self->image) co_return;
  self->image->SetSprite(sprite);
  self->image->SetNativeSize();
}

void FlyItem::FlyTo(eng::Vec3 target, float seconds) {
  // Remembered now because later finds raise the shared count during the flight: an icon started
  // at count 4 fills row 3 even if count is 5 when it lands.
  count = QS().count;
  QS().FlyFlag = false;
  eng::Tweens::Move(transform(), target, seconds).OnComplete(eng::WhileAlive(this, &FlyItem::MoveFinish));
}

void FlyItem::MoveFinish() {
  PoolService::Instance().Despawn(gameObject());
  // The row may not exist yet (a find during the strip's rebuild): the rebuild fills it from the record.
  const int row = count - 1;
  if (contentStart && row >= 0 && row < contentStart->childCount())
    if (auto* item = contentStart->GetChild(row)->gameObject()->GetComponent<QuickSpotItem>()) item->SetData(quickSpotPropDataFly);
  QS().FlyFlag = true;
}

}  // namespace game
