/*
 * Draws the screen that lists the four maps and enters the one whose button is pressed. OnInit
 * finds the widgets of each map, and ShowPanel starts a detached sequence in which SetData
 * collects the map records and draws comments, locks and the position mark before the panel
 * appears. The drawing awaits picture loads, so each coroutine holds a reference to the panel and
 * stops if it has gone. A press is first checked by RefusalFor, which answers with a tip text or
 * with an empty string when entry is allowed.
 */
#include "park/map_popup.h"

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/guide_hooks.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/log.h"
#include "park/device_popup.h"
#include "park/map_system.h"

namespace game {

namespace {
// Puts a fixed zero before the number, so 3 gives "Scene03"; the form holds for single-digit maps.
std::string SceneName(int map) { return "Scene0" + std::to_string(map); }
}  // namespace

std::string MapPopup::BadgeText(int32_t score) {
  return "<color=#484848>需</color><color=#A02E2E>" + std::to_string(score) + "</color><color=#484848>评分</color>";
}

std::string MapPopup::ArtPath(int map, bool enabled) {
  return "Assets/HotUpdate/Arts/Popup/MapPopup/" + SceneName(map) + (enabled ? "Enabled.png" : "Disabled.png");
}

void MapPopup::OnInit() {
  BasePanel::OnInit();
  closeButton = Lookup<eng::Button>("CloseButton");
  if (closeButton) closeButton->onClick.AddListener([this] { OnCloseButtonBeClick(); });
  for (int map = 1; map <= kMaps; ++map) {
    Scene& s = scenes[static_cast<size_t>(map - 1)];
    const std::string root = SceneName(map) + "/";
    if (auto* go = Lookup<eng::GameObject>(root + "SceneButton")) {
      s.button = go->GetComponent<eng::Button>();
      s.buttonImage = go->GetComponent<eng::Image>();
    }
    s.comment = Lookup<eng::GameObject>(root + "Comment");
    s.position = Lookup<eng::GameObject>(root + "Position");
    // The map number is captured by value because the loop variable is gone by the time of a
    // click.
    if (s.button) s.button->onClick.AddListener([this, map] { OnSceneButtonBeClick(map); });
    // Map 1 has no lock widgets: its skeleton and score pointers stay null, and its comment and
    // position mark are not hidden here.
    if (map == 1) continue;
    s.skeletonEnabled = Lookup<eng::GameObject>(root + "SceneButton/SkeletonEnabled");
    s.skeletonDisabled = Lookup<eng::GameObject>(root + "SceneButton/SkeletonDisabled");
    s.unlockScore = Lookup<eng::GameObject>(root + "UnlockScore");
    s.unlockScoreText = Lookup<eng::Text>(root + "UnlockScore/Text");
    for (eng::GameObject* go : {s.skeletonEnabled, s.skeletonDisabled, s.unlockScore, s.comment, s.position})
      eng::Activate(go, false);
  }
}

void MapPopup::ShowPanel(const PanelParameterPtr& param) {
  eng::FireAndForget(ShowSequence(eng::Ref<MapPopup>(this), param), "MapPopup.ShowPanel");
}

eng::Task<void> MapPopup::ShowSequence(eng::Ref<MapPopup> self, PanelParameterPtr param) {
  // The panel is shown only after the drawing has finished, so it does not appear half drawn, and
  // it stays closed if a map record is missing.
  const bool drawn = co_await self->SetData();
  if (!self || !drawn) co_return;
  self->BasePanel::ShowPanel(param);
  self->MapGuideShow();
}

int32_t MapPopup::Score() const {
  const auto& pd = DataManager::Instance().playerData;
  // Without player data the score counts as 0, so every map with a positive unlock score is out of
  // reach.
  return pd && pd->ResouceData ? pd->ResouceData->scoreNum : 0;
}

eng::Task<bool> MapPopup::SetData() {
  eng::Ref<MapPopup> self(this);
  const auto& pd = DataManager::Instance().playerData;
  for (int map = 1; map <= kMaps; ++map) {
    auto m = pd ? MapSystem::GetMapData(map, pd->mapDatas) : nullptr;
    if (!m) {
      // The screen is drawn for exactly four maps; a list without one of them is not shown.
      eng::Log::Error("map screen: the player has no map " + std::to_string(map));
      co_return false;
    }
    mapData[static_cast<size_t>(map - 1)] = m;
  }
  // The drawing steps use the mapData entries without a null test, so they may run only after the
  // loop above has filled all four.
  UpdateCommentData();
  co_await UpdateScoreData();
  if (!self) co_return false;
  UpdatePositionData();
  co_return true;
}

void MapPopup::UpdateCommentData() {
  // The highest unlocked map decides: if that is map 3, the comments of maps 1 to 3 are shown and
  // that of map 4 is hidden, whatever the state of map 2.
  int shownUpTo = 0;
  for (int map = kMaps; map >= 2; --map)
    if (mapData[static_cast<size_t>(map - 1)]->isUnlock) {
      shownUpTo = map;
      break;
    }
  // With only map 1 unlocked the comments stay as they are.
  if (shownUpTo == 0) return;
  for (int map = 1; map <= kMaps; ++map) eng::Activate(scenes[static_cast<size_t>(map - 1)].comment, map <= shownUpTo);
}

eng::Task<void> MapPopup::SetArt(int map, bool enabled) {
  eng::Ref<MapPopup> self(this);
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(ArtPath(map, enabled));
  if (!self) co_return;
  eng::Image* image = scenes[static_cast<size_t>(map - 1)].buttonImage;
  // A picture that fails to load leaves the previous one in place.
  if (sprite && image) image->SetSprite(sprite);
}

// Draws in two passes: the first by unlock state, the second over it for maps the score does not
// reach. The pictures are awaited one after another, so a picture from the first pass cannot
// arrive late and replace one from the second.
eng::Task<void> MapPopup::UpdateScoreData() {
  eng::Ref<MapPopup> self(this);
  for (int map = 2; map <= kMaps; ++map) {
    Scene& s = scenes[static_cast<size_t>(map - 1)];
    eng::Activate(s.skeletonEnabled, false);
    eng::Activate(s.skeletonDisabled, false);
    eng::Activate(s.unlockScore, false);
    const bool unlocked = mapData[static_cast<size_t>(map - 1)]->isUnlock;
    // This skeleton marks a map that is still locked; it stays visible only if the second pass
    // does not reach the map.
    if (!unlocked) eng::Activate(s.skeletonEnabled, true);
    co_await SetArt(map, unlocked);
    if (!self) co_return;
  }
  const int32_t score = Score();
  // Finds the first map whose unlock score is above the player's; that map and all after it are
  // drawn as out of reach. With needs of 100, 200 and 300 for maps 2 to 4 and a score of 150,
  // first is 3, so maps 3 and 4 get the badge.
  int first = 0;
  for (int map = 2; map <= kMaps && first == 0; ++map)
    if (mapData[static_cast<size_t>(map - 1)]->unlockScore > score) first = map;
  if (first == 0) co_return;
  for (int map = first; map <= kMaps; ++map) {
    Scene& s = scenes[static_cast<size_t>(map - 1)];
    eng::Activate(s.skeletonEnabled, false);
    eng::Activate(s.skeletonDisabled, true);
    eng::Activate(s.unlockScore, true);
    if (s.unlockScoreText) s.unlockScoreText->text = BadgeText(mapData[static_cast<size_t>(map - 1)]->unlockScore);
    co_await SetArt(map, false);
    if (!self) co_return;
  }
}

void MapPopup::UpdatePositionData() {
  int current = 0;
  for (int map = 1; map <= kMaps; ++map)
    if (mapData[static_cast<size_t>(map - 1)]->isCurrentMap) current = map;
  // With no map marked as current, the marks stay as they are.
  if (current == 0) return;
  for (int map = 1; map <= kMaps; ++map) eng::Activate(scenes[static_cast<size_t>(map - 1)].position, map == current);
}

void MapPopup::MapGuideShow() { GuideHooks::Tell(GuideCue::MapScreenShown); }

void MapPopup::OnCloseButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

// The score is tested before the earlier maps, so a player short of both is told about the score.
// With enough score for map 4 but map 2 locked, the answer is kNeedMap2, the first gap found. A
// missing record counts as a short score.
std::string MapPopup::RefusalFor(int map) const {
  if (map <= 1 || map > kMaps) return {};
  const auto& m = mapData[static_cast<size_t>(map - 1)];
  if (!m || Score() < m->unlockScore) return kScoreShort;
  static constexpr const char* kNeed[] = {kNeedMap1, kNeedMap2, kNeedMap3};
  for (int earlier = 1; earlier < map; ++earlier) {
    const auto& e = mapData[static_cast<size_t>(earlier - 1)];
    if (!e || !e->isUnlock) return kNeed[earlier - 1];
  }
  return {};
}

void MapPopup::OnSceneButtonBeClick(int map) {
  // Tested here because RefusalFor also answers an out-of-range number with an empty string, which
  // would read as permission and index past mapData.
  if (map < 1 || map > kMaps) return;
  const std::string refusal = RefusalFor(map);
  if (!refusal.empty()) {
    CommonManager::Instance().ShowTips(refusal, {0, 0, 0});
    return;
  }
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
  const auto& m = mapData[static_cast<size_t>(map - 1)];
  // Pressing the map the player is already on only closes the screen.
  if (m && !m->isCurrentMap) MainManager::Instance().EnterMap(map);
}

void OpenMapPopupFromMain() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UISystem::Instance().OpenPanelDetached(PanelType::MapPopup, nullptr);
}

}  // namespace game
