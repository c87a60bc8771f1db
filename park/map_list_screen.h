#pragma once
// The shape the per-map list screens share: opened on a map (a SceneParameter), rebuilt on a map
// (tabs first, then one pooled row per record), with each rebuild superseding the ones begun
// before it, so overlapping rebuilds leave only the latest map's tabs and rows.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/asset_service.h"
#include "app/base_panel.h"
#include "app/pool_service.h"
#include "economy/map_records.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "engine/template.h"
#include "engine/ui.h"
#include "park/scene_tab.h"

namespace game {

// One pooled row per record under content, from the row template at prefabPath, named
// name(record), at the content's origin, then bind(row, record) (awaited when it gives a task).
// Null records get no row. Gives false as soon as `current` stops holding after a wait (a newer
// build began or the screen is gone): the caller stops there too.
template <class Row, class Record, class Name, class Bind>
eng::Task<bool> SpawnRows(eng::Transform* content, std::string prefabPath, std::vector<std::shared_ptr<Record>> records,
                          Name name, Bind bind, eng::Current current) {
  for (const auto& record : records) {
    if (!record) continue;
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(prefabPath);
    if (!current) co_return false;
    if (!prefab || !content) continue;
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, content);
    if (!go) continue;
    go->SetName(name(*record));
    go->transform()->SetLocalPosition({0, 0, 0});
    Row* row = go->GetComponent<Row>();
    if (!row) continue;
    if constexpr (std::is_same_v<std::invoke_result_t<Bind&, Row&, const std::shared_ptr<Record>&>, eng::Task<void>>) {
      co_await bind(*row, record);
      if (!current) co_return false;
    } else {
      bind(*row, record);
    }
  }
  co_return true;
}

// A map's records of one kind that are shown (status not 0), in list order; none without a map.
template <class Record>
std::vector<std::shared_ptr<Record>> ShownRecords(const MapData* map, std::vector<std::shared_ptr<Record>> MapData::*list) {
  std::vector<std::shared_ptr<Record>> shown;
  if (map)
    for (const auto& r : map->*list)
      if (r && r->status != 0) shown.push_back(r);
  return shown;
}

// Where a list screen's controls are.
struct MapListLayout {
  const char* tabContent = "SceneTabScrollView/Viewport/Content";
  const char* rowContent = "DataScrollView/Viewport/Content";
  const char* closeButton = "CloseButton";
};

// A per-map list screen: map tabs, one row per record of the shown map, and a close button.
class MapListScreen : public BasePanel, public MapTabScreen {
 public:
  eng::Transform* sceneTabContent = nullptr;  // the layout's tabContent
  eng::Transform* dataContent = nullptr;      // the layout's rowContent
  eng::Button* closeButton = nullptr;         // the layout's closeButton
  std::vector<std::shared_ptr<MapData>> sceneTabDataList;
  // The map number being opened or switched to; after a build, the shown map's 0-based place.
  int32_t mapIndex = 0;

  // Finds the controls and binds the close button.
  void OnInit() override;
  // By the screen's Opening (below), builds a map, then shows, then AfterShow.
  void ShowPanel(const PanelParameterPtr& param) override;
  // Rebuilds tabs and rows for map n (1-based); a later build supersedes this one at its next wait.
  eng::Task<void> SetData(int32_t n);
  void SwitchToMap(int32_t mapNumber) override;
  // Both lists back at their start (anchored position 0, 0).
  void UpdateInitialPosition();
  void OnCloseButtonBeClick();
  void ClearLandTabItems();
  void ClearPageData();

 protected:
  enum class Opening {
    // Builds the SceneParameter's map; any other parameter rebuilds the map built last.
    AnyParameter,
    // As AnyParameter, but without a parameter nothing happens.
    NeedsParameter,
    // Only a SceneParameter rebuilds, then the lists go back to their start; any other parameter
    // shows the screen as it stands. A tab's switch goes back to the start before it rebuilds.
    OnSceneParameter,
  };
  MapListScreen(SceneTabType tabType, Opening opening, MapListLayout layout = {})
      : tabType_(tabType), opening_(opening), layout_(layout) {}

  // Takes the map that is opened or switched to as the screen's map.
  virtual void ChooseMap(int32_t mapNumber) { mapIndex = mapNumber; }
  // The rows of the shown map (through SpawnRows; null when the player has no such map); false
  // when a newer build superseded this one.
  virtual eng::Task<bool> SpawnMapRows(const MapData* shown, eng::Current current) = 0;
  // After a build that was not superseded.
  virtual void AfterBuild() {}
  // After the screen is shown.
  virtual void AfterShow() {}

  // Begins a build of part of the screen that supersedes the builds begun before it; the stamp
  // holds while it is the latest and the screen lives.
  eng::Current BeginBuild() { return builds_.Renew(this); }

  template <class Row>
  std::vector<Row*> RowsOf() const {
    return eng::ComponentsOfChildren<Row>(dataContent);
  }

 private:
  static eng::Task<void> ShowSequence(eng::Ref<MapListScreen> self, PanelParameterPtr param);
  static eng::Task<void> Build(eng::Fresh<MapListScreen> self, int32_t n);

  SceneTabType tabType_;
  Opening opening_;
  MapListLayout layout_;
  eng::Staleness builds_;
  int32_t shownMap_ = 1;  // the number of the map built last
};

}  // namespace game
