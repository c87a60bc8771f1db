/*
 * Builds and shows a screen of map tabs and data rows. Showing and tab switching both run through
 * SetData, which takes a new stamp from builds_ and hands it to Build. Build empties both lists,
 * spawns the tabs, then the rows, and gives up when either spawn returns false. ShowSequence waits
 * for that build before the base panel appears, while a tab switch starts it detached.
 */
#include "park/map_list_screen.h"

#include "app/audio_service.h"
#include "economy/data_manager.h"
#include "economy/scene_parameter.h"
#include "park/map_system.h"

namespace game {

void MapListScreen::OnInit() {
  BasePanel::OnInit();
  sceneTabContent = transform()->Find(layout_.tabContent);
  dataContent = transform()->Find(layout_.rowContent);
  closeButton = Lookup<eng::Button>(layout_.closeButton);
  if (closeButton) closeButton->onClick.AddListener([this] { OnCloseButtonBeClick(); });
}

void MapListScreen::ShowPanel(const PanelParameterPtr& param) {
  if (!param && opening_ == Opening::NeedsParameter) return;
  eng::FireAndForget(ShowSequence(eng::Ref<MapListScreen>(this), param), std::string(TypeName()) + ".ShowPanel");
}

eng::Task<void> MapListScreen::ShowSequence(eng::Ref<MapListScreen> self, PanelParameterPtr param) {
  const auto* scene = dynamic_cast<const SceneParameter*>(param.get());
  if (self->opening_ != Opening::OnSceneParameter || scene) {
    // Without a SceneParameter the map last recorded by Build is used again, or map 1 before any
    // build.
    int32_t map = self->shownMap_;
    if (scene) self->ChooseMap(map = scene->mapIndex);
    co_await self->SetData(map);
    // The screen may be gone after the wait. A superseded build also returns normally, so the
    // panel is still shown then.
    if (!self) co_return;
    if (self->opening_ == Opening::OnSceneParameter) self->UpdateInitialPosition();
  }
  self->BasePanel::ShowPanel(param);
  self->AfterShow();
}

void MapListScreen::SwitchToMap(int32_t mapNumber) {
  ChooseMap(mapNumber);
  if (opening_ == Opening::OnSceneParameter) UpdateInitialPosition();
  eng::FireAndForget(SetData(mapNumber), std::string(TypeName()) + " map tab");
}

void MapListScreen::UpdateInitialPosition() {
  for (eng::Transform* content : {sceneTabContent, dataContent})
    if (auto* rect = content ? content->gameObject()->GetComponent<eng::RectTransform>() : nullptr)
      rect->SetAnchoredPosition({0, 0});
}

eng::Task<void> MapListScreen::SetData(int32_t n) { return Build(builds_.Renew(this), n); }

eng::Task<void> MapListScreen::Build(eng::Fresh<MapListScreen> self, int32_t n) {
  self->ClearLandTabItems();
  self->ClearPageData();
  PlayerData* pd = DataManager::Instance().playerData.get();
  if (!pd) co_return;
  self->sceneTabDataList = pd->mapDatas;
  // A local copy, since another build may replace sceneTabDataList while this one waits.
  const auto maps = self->sceneTabDataList;
  if (!co_await SceneTab::SpawnTabs(self->sceneTabContent, maps, self->tabType_, n, self)) co_return;
  // Turns the 1-based number into a list place: map 3 gives 2. A build stopped at the tabs leaves
  // mapIndex and shownMap_ untouched.
  self->mapIndex = n - 1;
  self->shownMap_ = n;
  const std::shared_ptr<MapData> shown = MapSystem::GetMapData(n, maps);
  if (!co_await self->SpawnMapRows(shown.get(), self)) co_return;
  self->AfterBuild();
}

void MapListScreen::OnCloseButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

void MapListScreen::ClearLandTabItems() { PoolService::Instance().DespawnChildren(sceneTabContent); }
void MapListScreen::ClearPageData() { PoolService::Instance().DespawnChildren(dataContent); }

}  // namespace game
