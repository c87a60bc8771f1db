#pragma once
// A quiet park on map 1 with the real incidents and wave registered, and helpers to stage
// tourists in lines and at the incident point and to start an incident as the scheduler does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "facilities/game_event_logic.h"
#include "facilities/game_event_popups.h"
#include "facilities/game_event_system.h"
#include "park/line_obj.h"
#include "park/park_scene_fixture.h"
#include "park/touris_obj.h"

namespace inctest {

using parktest::kStep;
constexpr int kSecond = 64;  // physics steps (and frames) per second

class IncidentTest : public parktest::ParkSceneTest {
 protected:
  // A tourist standing in the line's slot, queued there.
  static game::TourisObjBase* Queue(game::ALineObjectBase& line, int slot) {
    game::TourisObjBase* t = SpawnTourist(line.Slot(slot));
    t->haveLine = true;
    t->myCollider->SetIsTrigger(true);
    t->SetMoveTarget(line.Slot(slot).x, line.Slot(slot).y);
    line.tourisObjList.emplace_back(t);
    return t;
  }
  // A tourist standing at an offset from the incident point, on the walking list.
  static game::TourisObjBase* Walker(eng::Vec2 offset) {
    game::TourisObjBase* t = SpawnTourist(EventPoint() + offset);
    Map().tourisObjs.emplace_back(t);
    return t;
  }
  static eng::Vec2 EventPoint() { return At("GameEventTwoPoint/Event2Point"); }

  static std::shared_ptr<game::GameEventData> Record(const std::string& id) {
    for (const auto& e : Player().gameEventDatas)
      if (e->id == id) return e;
    return nullptr;
  }
  // Makes the incident of the id current and begins it, as the scheduler's draw does.
  static game::GameEventBase& Start(const std::string& id) {
    auto logic = game::GameEventLogics::Instance().GetGameEventLogicByID(id);
    EXPECT_NE(logic, nullptr) << id;
    game::MainManager& mm = MM();
    mm.currentGameEventData = Record(id);
    mm.canCountGameEvent = false;
    mm.currentGameEvent = logic;
    logic->OnGameEventBegin();
    return *logic;
  }
  static bool Staged(const game::GameEventBase& e, int maxFrames = 120) {
    return RunUntil([&] { return e.canCount; }, maxFrames);
  }
  static game::MapGameEvent* Marker(const game::GameEventBase& e) { return e.gameEventShow.get(); }
  static bool Current(const game::GameEventBase& e) { return MM().currentGameEvent.get() == &e; }
  static int32_t Diamonds() { return Player().ResouceData->diamondNum; }
  // Live (not pooled) instances of a template's root name in the scene.
  static int LiveObjects(const std::string& name) {
    int n = 0;
    std::vector<eng::Transform*> stack;
    for (auto& r : eng::Scene::Get().roots()) stack.push_back(r->transform());
    while (!stack.empty()) {
      eng::Transform* t = stack.back();
      stack.pop_back();
      if (!t->gameObject()->activeInHierarchy()) continue;
      if (t->gameObject()->name() == name) ++n;
      for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    }
    return n;
  }
  // Runs the 30-s countdown out.
  static void RunOut() { Steps(30 * kSecond + 2); }
};

}  // namespace inctest
