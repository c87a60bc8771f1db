#pragma once
// Switches the map in front and forwards the frame and physics-step calls to its scene object.
//
// Map switches run one at a time: an EnterMap called while another is under way waits until that
// one has finished (or failed, or was dropped by its caller) and then runs, in call order. So at
// most one map instance is being brought up, and every instance left behind is exited.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/singleton.h"
#include "economy/map_records.h"
#include "engine/object.h"
#include "engine/task.h"
#include "park/camera_control.h"
#include "park/park_components.h"

namespace game {

namespace detail {
// The queue of map switches, shared with the switches themselves so that one whose caller
// dropped it still leaves the queue, and so that none resumes after the controller is gone.
struct MapSwitchQueue {
  std::deque<uint64_t> order;  // waiting and running switches, the running one first
  uint64_t next = 1;
  bool alive = true;
};
}  // namespace detail

class MapController : public Singleton<MapController> {
 public:
  MapController();
  ~MapController();

  // At the first entry into the game: finds "SceneArea" (creating it when the scene lacks it)
  // and creates the park camera. EnterMap runs it when nobody has.
  void OnInit();

  // Makes the map in front the one of this record:
  //  1. the map in front becomes ExitMapObj (no frame calls reach a map from here to step 6);
  //  2. the gate handler, then the facility systems' map handlers;
  //  3. isCurrentMap on exactly the entered map of the player's list (which is also unlocked),
  //     and onGateChangeToNet for every map of the list, in list order;
  //  4. currentMapData;  5. awaits the map's template;  6. spawns it from the pool at the origin
  //     under SceneArea: its AMapObj becomes currentMapObj;  7. awaits its OnInitAsync;
  //  8. exits the old map (ExitMap2);  9. SetData;  10. the camera's border;
  //  11. a running tourist wave whose timer is paused begins again on this map;
  //  12. CallMapIconRedDotUpdate, onCurrentMapChange, CallDeviceRedDotUpdate.
  // A failure faults the returned task. Before step 6 the old map goes back in front (and is
  // marked current again); from step 6 on the new map stays in front and the old one is exited.
  // Either way exactly one map instance is left live.
  eng::Task<void> EnterMap(std::shared_ptr<MapData> mapData);
  // Clears the camera border, exits ExitMapObj, returns it to the pool and forgets it.
  void ExitMap2();
  // The same for the map in front.
  void ExitMap();

  // Each frame / each physics step: forwarded to the map in front, if any.
  void OnUpdate();
  void OnFixedUpdate();

  // A switch is running or waiting.
  bool IsSwitching() const { return !switches_->order.empty(); }

  std::shared_ptr<MapData> currentMapData;  // the record of the map last entered
  eng::Ref<eng::GameObject> mapRoot;        // "SceneArea", parent of the spawned maps
  eng::Ref<AMapObj> currentMapObj;          // the map in front; none from step 1 to step 6 of a switch
  eng::Ref<AMapObj> ExitMapObj;             // the map being left during a switch
  eng::Ref<CameraControl> cameraControl;

  // Step 2 after the gate handler: the map handlers of the systems above the park, run in list
  // order. The start-up fills it (InstallGameHooks); empty, a switch hands the records to the
  // gates only.
  using MapHandler = void (*)(MapData&);
  static inline std::vector<MapHandler> mapHandlers;

 private:
  // Step 2.
  void RunMapHandlers(const std::shared_ptr<MapData>& mapData);
  // isCurrentMap (and isUnlock) by map number over the player's list, optionally raising
  // onGateChangeToNet for each map.
  static void MarkCurrent(int32_t mapIndex, bool raise);
  // Step 11.
  static void ResumeRunningWave();
  static eng::Collider2D* MapBorderOf(AMapObj& map);
  // Puts things back after a failed switch (see EnterMap).
  void Recover(bool spawned, const std::shared_ptr<MapData>& previous) noexcept;

  std::shared_ptr<detail::MapSwitchQueue> switches_;
};

}  // namespace game
