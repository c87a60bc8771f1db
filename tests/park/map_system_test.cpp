// Maps: the new player's map list, lookups, map lists from outside, and the map controller's
// switches (the order of their steps and events, re-entry, overlapping switches, a dropped or
// failed switch, and the frame calls reaching only the map in front).
#include "park/map_system.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/pool_service.h"
#include "engine/serialize.h"
#include "park/camera_control.h"
#include "park/map_controller.h"
#include "park/park_components.h"
#include "park_data_fixture.h"

using namespace game;
using parktest::EventRecorder;

namespace {

// ------------------------------------------------------------------ map records and lookups

class MapSystemTest : public parktest::ParkDataTest {};

// Four lines stand ahead of the data. The test appends its own rows in this column order, so
// "2,B,10,p" is map 2, named B, needing a score of 10.
const char* const kMapTable =
    "id,SceneName,unlockScore,SceneImagePath\n"
    "string,string,int,string\n"
    "a,b,c,d\n"
    "x,,,\n";

TEST_F(MapSystemTest, ANewPlayerHasOneLockedMapPerTableRowButTheStartMap) {
  // The start position counts from 0, so position 1 makes map number 2 the current one.
  for (int32_t start : {0, 1}) {
    SCOPED_TRACE("start map position " + std::to_string(start));
    // Two players are started within one test, so the fixture is taken down and set up again by
    // hand. The setting has to be written between SetUp and StartPlayer, since the map list is
    // made when the player starts.
    ParkDataTest::TearDown();
    ParkDataTest::SetUp();
    GameSetting::mapIndex = start;
    StartPlayer();
    const auto& maps = Player().mapDatas;
    ASSERT_EQ(maps.size(), 4u);
    const auto& rows = ConfigService::Instance().mapConfig->GetDataList();
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(maps[i]->mapIndex, static_cast<int32_t>(i + 1));
      EXPECT_EQ(maps[i]->name, rows[i].SceneName);
      EXPECT_EQ(maps[i]->unlockScore, rows[i].unlockScore);
      EXPECT_EQ(maps[i]->isCurrentMap, static_cast<int32_t>(i) == start);
      EXPECT_EQ(maps[i]->isUnlock, static_cast<int32_t>(i) == start);
    }
  }
}

TEST_F(MapSystemTest, AMissingMapRowIsLoggedAndSkippedAndTheMapsAfterItStay) {
  // Row 3 is left out on purpose. The list closes up, so map 4 ends at position 2 and a number can
  // no longer be turned into a position by subtracting 1.
  StartPlayer({{"Assets/HotUpdate/Tables/MapConfig.csv", std::string(kMapTable) + "1,A,0,p\n2,B,10,p\n4,D,30,p\n"}});
  const auto& maps = Player().mapDatas;
  ASSERT_EQ(maps.size(), 3u);
  EXPECT_EQ(maps[0]->mapIndex, 1);
  EXPECT_EQ(maps[1]->mapIndex, 2);
  EXPECT_EQ(maps[2]->mapIndex, 4);
  EXPECT_EQ(maps[2]->name, "D");
  EXPECT_TRUE(eng::Log::Contains("地图3配置数据为空"));
  EXPECT_TRUE(maps[0]->isCurrentMap && maps[0]->isUnlock);
  EXPECT_FALSE(maps[1]->isCurrentMap || maps[1]->isUnlock || maps[2]->isCurrentMap || maps[2]->isUnlock);
  // Found by number, not by list position.
  EXPECT_EQ(MapSystem::Instance().GetMapDataByMapIndex(4), maps[2]);
  EXPECT_EQ(MapSystem::Instance().GetMapDataByMapIndex(3), nullptr);
}

TEST_F(MapSystemTest, LookupsByNumberAndTemplatesOutsideOneToFourGiveNothing) {
  StartPlayer();
  // Number 2 belongs to the record at position 1, as no row is missing here.
  EXPECT_EQ(MapSystem::Instance().GetMapConfigByIndex(2)->SceneName, Player().mapDatas[1]->name);
  EXPECT_EQ(MapSystem::Instance().GetMapConfigByIndex(5), nullptr);
  EXPECT_EQ(MapSystem::Instance().GetMapIncomeConfigDataByIndex(3)->touristBaseValue, 13);
  EXPECT_EQ(MapSystem::Instance().GetMapIncomeConfigDataByIndex(99), nullptr);
  EXPECT_EQ(MapSystem::GetMapData(3, Player().mapDatas), Player().mapDatas[2]);
  EXPECT_EQ(MapSystem::GetMapData(0, Player().mapDatas), nullptr);
  EXPECT_EQ(MapSystem::GetMapData(1, {}), nullptr);
  EXPECT_STREQ(MapSystem::GetMapObjPath(3), "Assets/HotUpdate/Prefabs/Scene03/MapThree.prefab");
  for (int32_t n : {0, 5, -1}) {
    EXPECT_EQ(MapSystem::GetMapObjPath(n), nullptr);
    // For a number outside 1 to 4 the task is finished when it is returned, so a caller gets its
    // null without a frame passing.
    auto task = MapSystem::GetMapObj(n);
    ASSERT_TRUE(task.IsDone()) << n;
    EXPECT_EQ(task.Result(), nullptr);
  }
}

TEST_F(MapSystemTest, AMapListFromOutsideIsDroppedCompletedAndSorted) {
  StartPlayer();
  // The record gets nothing but its number. Its gate list stays empty, so the eight gates found
  // later must have been added by the check.
  auto map = [](int32_t n) {
    auto m = std::make_shared<MapData>();
    m->mapIndex = n;
    return m;
  };
  auto three = map(3);
  three->isCurrentMap = true;
  three->isUnlock = true;  // the one current unlocked map stays current
  auto one = map(1);
  // Map 1 brings its own gates, with the first at level 4. A check that rebuilt existing gates
  // would lose that level.
  one->gateDatas = GateSystem::Instance().CreateGateDataList(1);
  GateSystem::SetGateToLv(*one->gateDatas[0], 4);
  // Null, 7 and 0 are dropped and so is the second 3, which leaves 3 and 1. Maps 2 and 4 are then
  // added and the list is sorted to 1, 2, 3, 4.
  std::vector<std::shared_ptr<MapData>> list = {three, nullptr, map(7), one, map(0), map(3)};
  MapSystem::Instance().CheckMapList(list);
  ASSERT_EQ(list.size(), 4u);
  for (int32_t n = 1; n <= 4; ++n) {
    EXPECT_EQ(list[static_cast<size_t>(n - 1)]->mapIndex, n);
    EXPECT_EQ(list[static_cast<size_t>(n - 1)]->gateDatas.size(), 8u) << n;
  }
  // Pointers are compared: the record handed in stays in the list itself and is not replaced by a
  // rebuilt one. The same check on map 3 below shows that the first of two duplicates wins.
  EXPECT_EQ(list[0], one);
  EXPECT_EQ(one->gateDatas[0]->level, 4);
  EXPECT_EQ(list[2], three);
  EXPECT_TRUE(three->isCurrentMap);
  EXPECT_FALSE(list[1]->isUnlock);  // map 2 was missing: added locked
  EXPECT_EQ(list[1]->name, ConfigService::Instance().mapConfig->GetDataByID("2")->SceneName);
  EXPECT_TRUE(eng::Log::Contains("map 7 is not a park map"));
  EXPECT_TRUE(eng::Log::Contains("map 3 appears twice"));
  EXPECT_TRUE(eng::Log::Contains("map 2 was missing"));
  // Map 3 is already current and unlocked, so the check has no need to choose a current map and
  // must not report that it did.
  EXPECT_FALSE(eng::Log::Contains("made current"));
}

// ------------------------------------------------------------------ map switches

// Stands in for the map scene object and notes what the controller asks of it.
struct Journal {
  // The lines are shared by all instances and outlive them, so one list shows how the calls of
  // different maps interleave. SetUp empties it for each test.
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static int& Instances() {
    static int n = 0;
    return n;
  }
};

// Instances are numbered as they are constructed, and an object reused from its pool keeps its
// number. "m2#1" is map 2 in the first instance made since SetUp, so the journal tells a reused
// object from a new one.
class RecordingMapObj final : public AMapObj {
 public:
  ENG_COMPONENT(RecordingMapObj)
  RecordingMapObj() : instance(++Journal::Instances()) {}
  // The number comes from the field that Start writes into the template; without the field it
  // stays 0.
  void Load(const nlohmann::json& fields, eng::LoadContext&) override { map = fields.value("map", 0); }

  // The two notes stand on both sides of a frame's wait. A second switch that did not wait its
  // turn would put its lines between them.
  eng::Task<void> OnInitAsync() override {
    Note("init");
    co_await eng::NextFrame();  // a real map may take a while: frames go on meanwhile
    Note("inited");
  }
  // The flag set here and cleared by ExitMap is what BoundMaps counts, so a map that was replaced
  // but never exited still shows up.
  void SetData(const std::shared_ptr<MapData>& mapData) override {
    Note("bind " + std::to_string(mapData->mapIndex));
    bound = true;
  }
  void ExitMap() override {
    Note("exit");
    bound = false;
  }
  void OnUpdate() override { ++updates; }
  void OnFixedUpdate() override { ++steps; }

  std::string Name() const { return "m" + std::to_string(map) + "#" + std::to_string(instance); }
  void Note(const std::string& what) { Journal::Lines().push_back(Name() + " " + what); }

  int instance;
  int map = 0;
  bool bound = false;
  int updates = 0;
  int steps = 0;
};

class MapSwitchTest : public parktest::ParkGameTest {
 protected:
  void SetUp() override {
    ParkGameTest::SetUp();
    eng::ComponentRegistry::Register<RecordingMapObj>("RecordingMapObj");
    Journal::Lines().clear();
    // The instance count starts again with each test; the expected lines rely on the first spawned
    // map being #1.
    Journal::Instances() = 0;
  }

  // Starts the game with the four map templates carrying the recording map object, after
  // letting the test change the asset copy.
  void Start(const std::function<void(const std::string& root)>& change = nullptr) {
    // The templates are changed in a copy, so the real assets stay as they are for other tests.
    const std::string root = CopyAssets();
    for (int32_t n = 1; n <= 4; ++n) {
      const std::string rel = MapSystem::GetMapObjPath(n);
      nlohmann::json t = nlohmann::json::parse(ReadFile(root, rel));
      // Only the first component is replaced. The children stay, which the check on the camera
      // border needs, since it looks up CameraBorder in the spawned map.
      t["components"][0] = {{"type", "RecordingMapObj"}, {"map", n}};
      WriteFile(root, rel, t.dump());
    }
    // The test's own change comes last, so that it can remove a template that was just written.
    if (change) change(root);
    ASSERT_TRUE(StartGame(root)) << StartupError();
  }

  static MapController& Controller() { return MapController::Instance(); }
  static PlayerData& Player() { return econ_test::Player(); }
  static std::shared_ptr<MapData> Map(int32_t n) { return MapSystem::GetMapData(n, Player().mapDatas); }
  // Gives null while no map is in front, as during the loading part of a switch.
  static RecordingMapObj* Front() { return dynamic_cast<RecordingMapObj*>(Controller().currentMapObj.get()); }

  // Runs frames until the switch has ended and rethrows its error.
  static void Finish(eng::Task<void>& task) {
    ASSERT_TRUE(RunUntil([&] { return task.IsDone(); })) << "the switch did not end";
    task.Result();
  }
  // Map objects that are shown under SceneArea / bound and not exited.
  static std::vector<RecordingMapObj*> LiveMaps() {
    std::vector<RecordingMapObj*> out;
    eng::GameObject* area = eng::GameObject::FindAny("SceneArea");
    if (!area) return out;
    std::vector<RecordingMapObj*> all;
    // Inactive objects are left out here, so an instance resting in its pool does not count as
    // live.
    area->GetComponentsInChildren<RecordingMapObj>(all, false);
    return all;
  }
  static int BoundMaps() {
    int n = 0;
    std::vector<RecordingMapObj*> all;
    // Looks through the whole scene and includes inactive objects, unlike LiveMaps. A map put back
    // in its pool without being exited would raise this count to 2.
    for (const auto& root : eng::Scene::Get().roots()) {
      all.clear();
      root->GetComponentsInChildren<RecordingMapObj>(all, true);
      for (auto* m : all) n += m->bound;
    }
    return n;
  }
  // Exactly one map is shown and bound, and it is the map in front, of map number n.
  static void ExpectOneLiveMap(int32_t n) {
    const auto live = LiveMaps();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0], Front());
    EXPECT_EQ(live[0]->map, n);
    EXPECT_TRUE(live[0]->bound);
    EXPECT_EQ(BoundMaps(), 1);
    // The map being left must have been let go by the time the switch ends.
    EXPECT_EQ(Controller().ExitMapObj.get(), nullptr);
    int current = 0;
    // The flags are added up because a stale flag on the old map would go unnoticed if only map n
    // were looked at.
    for (const auto& m : Player().mapDatas) current += m->isCurrentMap;
    EXPECT_EQ(current, 1);
    EXPECT_TRUE(Map(n)->isCurrentMap);
    EXPECT_TRUE(Map(n)->isUnlock);
  }
};

TEST_F(MapSwitchTest, EnteringANeverEnteredMapPreparesItAndRaisesTheEventsInOrder) {
  Start();
  const auto map2 = Map(2);
  ASSERT_FALSE(map2->isUnlock);
  const int32_t score = Player().ResouceData->scoreNum;
  // Listening starts after the game has, so events raised by the start do not get into the list.
  EventRecorder rec;
  parktest::ListenToParkEvents(rec);

  auto task = Controller().EnterMap(map2);
  // Everything before the template load has run at the call.
  ASSERT_FALSE(task.IsDone());
  EXPECT_EQ(Controller().currentMapObj.get(), nullptr);
  // Even before the template is there, a first entry has raised the score events and then the gate
  // events, all within the call.
  std::vector<std::string> expected = parktest::ScoreEvents();
  expected.insert(expected.end(), {"mOnGateChange", "onGateChangeToNet(1)", "onGateChangeToNet(2)",
                                   "onGateChangeToNet(3)", "onGateChangeToNet(4)"});
  EXPECT_EQ(rec.events, expected);

  Finish(task);
  // The recorder is not emptied in between. Comparing the whole list again also shows that no
  // earlier event was raised a second time.
  expected.insert(expected.end(), {"CallMapIconRedDotUpdate", "onCurrentMapChange", "CallDeviceRedDotUpdate"});
  EXPECT_EQ(rec.events, expected);
  ExpectOneLiveMap(2);
  EXPECT_EQ(Controller().currentMapData, map2);
  const GateData& gate1 = *map2->gateDatas[0];
  // The first entry opens gate 1 at level 1 with its first device only, and the score rises by 5.
  EXPECT_EQ(gate1.status, 1);
  EXPECT_EQ(gate1.level, 1);
  EXPECT_EQ(gate1.deviceItemDatas[0]->status, 1);
  EXPECT_EQ(gate1.deviceItemDatas[1]->status, 0);
  EXPECT_EQ(Player().ResouceData->scoreNum, score + 5);
  // The map is bound to its record only after its preparation has ended. There is no exit line,
  // because no map was in front before.
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"m2#1 init", "m2#1 inited", "m2#1 bind 2"}));
  // Spawned at the origin under SceneArea, with the camera held inside its border.
  EXPECT_EQ(Front()->transform()->parent(), Controller().mapRoot->transform());
  EXPECT_TRUE(Front()->transform()->position() == (eng::Vec3{0, 0, 0}));
  auto* confiner = CameraControl::Instance().virtualCameraConfiner.get();
  ASSERT_NE(confiner, nullptr);
  // The camera has to be held by the border of this very instance, not by that of another spawned
  // map.
  EXPECT_EQ(confiner->boundingShapeObject(), Front()->transform()->Find("CameraBorder")->gameObject());
}

TEST_F(MapSwitchTest, ReEnteringTheMapInFrontChangesNoRecordAndSwapsInASecondInstance) {
  Start();
  auto first = Controller().EnterMap(Map(2));
  Finish(first);
  RecordingMapObj* old = Front();
  const int32_t score = Player().ResouceData->scoreNum;
  // The whole player is turned into JSON, so one comparison covers every field that is written
  // out.
  const nlohmann::json records = [] {
    nlohmann::json j;
    to_json(j, *DataManager::Instance().playerData);
    return j;
  }();
  // Only the lines are cleared, not the instance count, so the next object made is #2.
  Journal::Lines().clear();

  auto again = Controller().EnterMap(Map(2));
  Finish(again);
  EXPECT_EQ(Player().ResouceData->scoreNum, score);
  nlohmann::json now;
  to_json(now, Player());
  EXPECT_EQ(now, records);
  ASSERT_NE(Front(), old);
  // The old instance is exited only once the new one is prepared, so there is still a map to show
  // while the new one loads.
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"m2#2 init", "m2#2 inited", "m2#1 exit", "m2#2 bind 2"}));
  ExpectOneLiveMap(2);
  // The old instance is back in its pool, ready for a later entry.
  EXPECT_FALSE(old->gameObject()->activeSelf());
  EXPECT_NE(old->transform()->parent(), Controller().mapRoot->transform());

  // A later switch away and back reuses it.
  auto away = Controller().EnterMap(Map(3));
  Finish(away);
  auto back = Controller().EnterMap(Map(2));
  Finish(back);
  // Both instances of map 2 have been left by now. The one put back first is handed out again.
  EXPECT_EQ(Front(), old);
  ExpectOneLiveMap(2);
}

TEST_F(MapSwitchTest, OverlappingSwitchesRunOneAfterTheOtherAndLeaveOneLiveMap) {
  Start();
  auto a = Controller().EnterMap(Map(2));
  auto b = Controller().EnterMap(Map(3));
  // Map 3 is asked for twice, so its re-entry has to wait as well, until the first entry to map 3
  // is complete.
  auto c = Controller().EnterMap(Map(3));
  // The later switches wait: map 3 is not touched before map 2 is in.
  EXPECT_FALSE(Map(3)->isUnlock);
  EXPECT_TRUE(Controller().IsSwitching());
  Finish(a);
  Finish(b);
  Finish(c);
  EXPECT_FALSE(Controller().IsSwitching());
  ExpectOneLiveMap(3);
  // The lines come in whole blocks: no "init" of a later switch appears before the "bind" of the
  // one ahead of it. The last block is a re-entry, in which m3#2 gives way to m3#3.
  EXPECT_EQ(Journal::Lines(), (std::vector<std::string>{"m2#1 init", "m2#1 inited", "m2#1 bind 2",               //
                                                        "m3#2 init", "m3#2 inited", "m2#1 exit", "m3#2 bind 3",  //
                                                        "m3#3 init", "m3#3 inited", "m3#2 exit", "m3#3 bind 3"}));
}

TEST_F(MapSwitchTest, ASwitchDroppedByItsCallerDoesNotHoldUpTheNextOne) {
  Start();
  auto first = Controller().EnterMap(Map(1));
  Finish(first);
  {
    auto dropped = Controller().EnterMap(Map(2));
    auto next = Controller().EnterMap(Map(4));
    // One frame lets the first switch get under way, so that it is cancelled at work and not
    // before it began.
    Frames(1);
    // Assigning an empty task destroys the running one. The turn it held must pass on, or the
    // switch to map 4 would never end.
    dropped = eng::Task<void>();  // cancelled in the middle of its switch
    Finish(next);
  }
  ExpectOneLiveMap(4);
  // A few more frames would bring out anything the dropped switch still finished late, such as a
  // second live map.
  Frames(3);
  ExpectOneLiveMap(4);
}

TEST_F(MapSwitchTest, FrameAndStepCallsReachOnlyTheMapInFront) {
  Start();
  auto first = Controller().EnterMap(Map(1));
  Finish(first);
  RecordingMapObj* one = Front();
  Frames(10);
  EXPECT_GT(one->updates, 0);
  EXPECT_GT(one->steps, 0);

  // The counts are taken before the switch starts, so the frames that run while map 2 loads are
  // covered too: the old map must get none of them.
  const int updates = one->updates, steps = one->steps;
  auto second = Controller().EnterMap(Map(2));
  EXPECT_EQ(Controller().currentMapObj.get(), nullptr) << "no map is in front until the new one is spawned";
  Finish(second);
  Frames(10);
  EXPECT_EQ(one->updates, updates);
  EXPECT_EQ(one->steps, steps);
  EXPECT_GT(Front()->updates, 0);
  EXPECT_GT(Front()->steps, 0);
}

TEST_F(MapSwitchTest, AFailedSwitchPutsTheOldMapBackInFront) {
  // The template of map 3 is deleted before the game starts, so the switch fails when it loads the
  // map, after map 2 has been taken from the front.
  Start([](const std::string& root) {
    std::filesystem::remove(std::filesystem::path(root) / MapSystem::GetMapObjPath(3));
  });
  auto first = Controller().EnterMap(Map(2));
  Finish(first);
  RecordingMapObj* two = Front();

  auto broken = Controller().EnterMap(Map(3));
  // Finish would throw the switch's error into the test, so the wait is done here and the error is
  // looked at separately.
  ASSERT_TRUE(RunUntil([&] { return broken.IsDone(); }));
  ASSERT_TRUE(broken.HasError());
  EXPECT_THROW(broken.Result(), std::runtime_error);
  // The same instance returns to the front; map 2 is not spawned anew.
  EXPECT_EQ(Front(), two);
  EXPECT_EQ(Controller().currentMapData, Map(2));
  ExpectOneLiveMap(2);
  const int updates = two->updates;
  Frames(2);
  // Being in front again also means getting frame calls again, which the pointer alone would not
  // show.
  EXPECT_GT(two->updates, updates);
  // The next switch goes through.
  auto next = Controller().EnterMap(Map(4));
  Finish(next);
  ExpectOneLiveMap(4);
}

}  // namespace
