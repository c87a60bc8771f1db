/*
 * Runs one map tab of a facility screen, from spawning to tap. SpawnTabs takes a tab per map from
 * the pool and hands it to SetData, which stores the map and starts loading the button art;
 * ApplyArt sets the art and then refreshes the red dot. The dot is also recomputed on an event,
 * from the stored map and the player's current resources. A tap finds the screen that belongs to
 * the tab's type and asks it to switch maps.
 */
#include "park/scene_tab.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/alive.h"
#include "engine/log.h"
#include "park/map_red_dots.h"

namespace game {

PanelType PanelOfTab(SceneTabType type) {
  switch (type) {
    case SceneTabType::Device: return PanelType::DevicePopup;
    case SceneTabType::Employee: return PanelType::EmployeePopup;
    case SceneTabType::Advertising: return PanelType::AdvertisingPopup;
    case SceneTabType::Ambience: return PanelType::AmbiencePopup;
    case SceneTabType::Stall: return PanelType::StallPopup;
    case SceneTabType::Hospitality: return PanelType::HospitalityPopup;
    case SceneTabType::Cultivate: return PanelType::CultivatePopup;
    case SceneTabType::Null: break;
  }
  // Null and values outside the enum end up here, so callers that must not reach the main panel
  // have to test for Null themselves.
  return PanelType::MainPanel;
}

void SceneTab::Awake() {
  // A missing child or component leaves its pointer null, which the later code tests before use.
  if (eng::Transform* t = transform()->Find("Button")) {
    button = t->gameObject()->GetComponent<eng::Button>();
    buttonImage = t->gameObject()->GetComponent<eng::Image>();
  }
  if (eng::Transform* t = transform()->Find("Button/Text")) name = t->gameObject()->GetComponent<eng::Text>();
  if (eng::Transform* t = transform()->Find("RedDot")) redDot = t->gameObject();
  if (button) button->onClick.AddListener([this] { OnButtonBeClick(); });
  // Kept for the object's whole life: a pooled tab keeps its dot up to date too.
  redDotListener_ = EventService::Instance().Subscribe(Events::CallCommonMapRedDotUpdate, this, "RedDotShow",
                                                       eng::WhileAlive(this, &SceneTab::RedDotShow));
}

void SceneTab::OnDestroy() { redDotListener_.Reset(); }

void SceneTab::SetData(SceneTabType tabType, std::shared_ptr<MapData> map, int32_t selectedMapIndex) {
  // Without a map the tab keeps its previous contents.
  if (!map) return;
  currentMapData = map;
  type = tabType;
  mapIndex = map->mapIndex;
  // This is a copy, while the map record is shared: a map unlocked later stays locked for this tab
  // until the next SetData.
  isUnlock = map->isUnlock;
  if (name) name->text = map->name;
  // Locked takes precedence over selected, so a locked map shows the unavailable art even if its
  // number is the selected one.
  const char* art = !isUnlock ? kUnavailableArt : (selectedMapIndex == mapIndex ? kSelectedArt : kUnselectedArt);
  eng::FireAndForget(ApplyArt(redraws_.Renew(this), art), "SceneTab.SetData");
}

eng::Task<void> SceneTab::ApplyArt(eng::Fresh<SceneTab> self, std::string path) {
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  // The tab may have been given other data or destroyed during the load, so self is tested before
  // its members are touched.
  if (!self) co_return;
  if (sprite && self->buttonImage) self->buttonImage->SetSprite(sprite);
  // The dot is refreshed even when the sprite failed to load; until this point a reused tab can
  // still show its earlier dot.
  self->RedDotShow();
}

bool SceneTab::DeviceRedDot(const MapData& map, bool unlocked) {
  const auto& pd = DataManager::Instance().playerData;
  // The lock state comes from the caller, so this works without a tab.
  return unlocked && pd && pd->ResouceData && red_dot::DeviceOnMap(map, *pd->ResouceData);
}

void SceneTab::RedDotShow() {
  if (!redDot) return;
  // Starting from false hides the dot for a locked map, missing player data or a tab type without
  // a rule.
  bool show = false;
  const auto& pd = DataManager::Instance().playerData;
  if (currentMapData && isUnlock && pd && pd->ResouceData) {
    const MapData& map = *currentMapData;
    const BaseResourceData& res = *pd->ResouceData;
    switch (type) {
      case SceneTabType::Device: show = red_dot::DeviceOnMap(map, res); break;
      case SceneTabType::Employee: show = red_dot::EmployeeOnMap(map, res); break;
      case SceneTabType::Advertising: show = red_dot::AdvertisingOnMap(map, res); break;
      case SceneTabType::Ambience: show = red_dot::AmbienceOnMap(map, res); break;
      case SceneTabType::Stall: show = red_dot::StallOnMap(map, res); break;
      case SceneTabType::Hospitality: show = red_dot::HospitalityOnMap(map, res); break;
      case SceneTabType::Null:
      case SceneTabType::Cultivate: break;
    }
  }
  redDot->SetActive(show);
}

void SceneTab::OnButtonBeClick() {
  if (!isUnlock) return;
  AudioService::Instance().PlayDetached("UIButtonClick");
  // Without this test PanelOfTab would turn Null into the main panel. It follows the sound, so
  // such a tab still clicks.
  if (type == SceneTabType::Null) return;
  BasePanel* panel = UISystem::Panel(PanelOfTab(type));
  if (!panel) {
    eng::Log::Warning(std::string("map tab of a screen that is not there: ") + PanelName(PanelOfTab(type)));
    return;
  }
  if (auto* screen = dynamic_cast<MapTabScreen*>(panel)) {
    screen->SwitchToMap(mapIndex);
  } else {
    eng::Log::Warning(std::string("screen without map tabs: ") + PanelName(PanelOfTab(type)));
  }
}

eng::Task<bool> SceneTab::SpawnTabs(eng::Transform* content, std::vector<std::shared_ptr<MapData>> maps,
                                    SceneTabType type, int32_t selected, eng::Current current) {
  for (const auto& map : maps) {
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(kPrefabPath);
    // Tested after every wait and before content is used, because the screen may have moved on
    // meanwhile. Tabs spawned before that stay under content.
    if (!current) co_return false;
    // A skipped tab does not change the result: true means the loop ran to its end, not that every
    // map has a tab.
    if (!prefab || !content || !map) continue;
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, content);
    if (!go) continue;
    go->SetName("SceneTab" + std::to_string(map->mapIndex));
    // A pooled object may still hold another map's data, so it is filled right after spawning.
    if (auto* tab = go->GetComponent<SceneTab>()) tab->SetData(type, map, selected);
  }
  co_return true;
}

}  // namespace game
