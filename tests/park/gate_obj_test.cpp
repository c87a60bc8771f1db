// Gate scene objects: the stage per level, the door pair, the camera flight after a purchase, the
// employee, and one subscription per binding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "host/startup/game_components.h"
#include "host/startup/host_api.h"
#include "park/camera_control.h"
#include "park/gate_system.h"
#include "park/park_components.h"

using namespace game;

namespace {

// A power of two, so float sums of steps stay exact: 16 steps are 0.25 s and 36 are 0.5625 s.
constexpr float kStep = 1.0f / 64.0f;

// Each test spawns a real gate prefab, binds it to a gate record and an employee record, then
// changes the records and reads what the gate object did. The gate is not called directly for
// these changes; they reach it through the subscriptions made while binding. Effects that need
// time, such as the camera flight and the pop, appear only after stepping frames.
class GateObjTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    RegisterGameComponents();
    ResetGameForTests();
    eng::Log::StartCapture();
    eng::AssetStore::Get().SetRoot(IDLEPARK_ASSET_DIR);
    // The gate is never handed this object, yet a purchase must move it. Its z of -10 has to
    // survive the flight.
    camera_ = eng::GameObject::Create("VirtualCamera");
    camera_->transform()->SetPosition({0, 0, -10});
  }
  void TearDown() override {
    eng::Log::StopCapture();
    ResetGameForTests();
  }

  // Returns null after a recorded failure if the prefab cannot be loaded. The path puts a literal
  // 0 before the number, so it fits single-digit maps only.
  static AStageGradeObject* Spawn(int map) {
    const std::string path = "Assets/HotUpdate/Prefabs/Scene0" + std::to_string(map) + "/MapGate.prefab";
    auto t = eng::AssetStore::Get().LoadSync<eng::Template>(path);
    EXPECT_NE(t, nullptr) << path;
    return t ? eng::Instantiate(*t)->GetComponent<AStageGradeObject>() : nullptr;
  }
  static std::shared_ptr<GateData> GateAt(int level) {
    auto g = std::make_shared<GateData>();
    g->positionIndex = 3;
    g->status = 1;
    g->level = level;
    return g;
  }
  static std::shared_ptr<EmployeeData> Employee(bool hired) {
    auto e = std::make_shared<EmployeeData>();
    e->passagewayIndex = 3;
    e->isUnlock = hired;
    return e;
  }
  // The order matters for what is tested: initialise, attach the records, then refresh once so the
  // current level shows without waiting for a change. The caller keeps its own shared pointers and
  // later drives the gate through them.
  static void Bind(AStageGradeObject& gate, std::shared_ptr<GateData> g, std::shared_ptr<EmployeeData> e) {
    gate.OnInit();
    gate.SetData(std::move(g), std::move(e));
    gate.UpdateGateObejctShow();
  }
  static std::vector<int> Shown(const AStageGradeObject& gate) {
    std::vector<int> shown;
    // Stages count from 1 and parts from 0, and the gate must have at least eight parts.
    for (int k = 1; k <= 8; ++k)
      if (gate.parts[static_cast<size_t>(k - 1)]->activeSelf()) shown.push_back(k);
    return shown;
  }
  static void Steps(int n) {
    for (int i = 0; i < n; ++i) eng::Application::Get().Step(kStep);
  }
  eng::GameObject* camera_ = nullptr;
};

TEST_F(GateObjTest, EachLevelShowsItsStageAndDoorPair) {
  struct Case {
    int map;
    int level;
    std::vector<int> parts;
    int doors;
  };
  // On maps 1 to 3 a level up to 3 shows its own stage alone, and from 4 on the stages add up
  // starting at 4, with door pair 4. Map 4 adds up from stage 1, keeps door pair 1, and drops
  // stage 3 from level 7.
  const Case cases[] = {
      {1, 0, {}, 0},          {1, 1, {1}, 1},         {1, 3, {3}, 3},          {1, 4, {4}, 4},
      {1, 6, {4, 5, 6}, 4},   {2, 6, {4, 5, 6}, 4},   {3, 8, {4, 5, 6, 7, 8}, 4}, {4, 1, {1}, 1},
      {4, 6, {1, 2, 3, 4, 5, 6}, 1}, {4, 7, {1, 2, 4, 5, 6, 7}, 1}, {4, 8, {1, 2, 4, 5, 6, 7, 8}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("map " + std::to_string(c.map) + " level " + std::to_string(c.level));
    AStageGradeObject* gate = Spawn(c.map);
    ASSERT_NE(gate, nullptr);
    Bind(*gate, GateAt(c.level), Employee(false));
    EXPECT_EQ(Shown(*gate), c.parts);
    // Door pairs count from 1; 0 stands for level 0, where no pair is chosen.
    if (c.doors) {
      EXPECT_EQ(gate->closeGameObject, gate->doorClosed[static_cast<size_t>(c.doors - 1)]);
      EXPECT_EQ(gate->openGameObject, gate->doorOpen[static_cast<size_t>(c.doors - 1)]);
    } else {
      EXPECT_EQ(gate->closeGameObject, nullptr);
    }
    eng::Object::DestroyImmediate(gate->gameObject());
  }
}

TEST_F(GateObjTest, APurchaseFliesTheCameraToTheNewPartThenPopsAndAnimatesIt) {
  AStageGradeObject* gate = Spawn(1);
  auto record = GateAt(1);
  Bind(*gate, record, Employee(false));
  GateSystem& gates = GateSystem::Instance();
  EXPECT_EQ(camera_->transform()->position(), eng::Vec3(0, 0, -10)) << "binding with the flag clear moves nothing";

  // Must be set before the level changes, because the change handler reads and clears it within
  // the SetLevel call, before any frame runs.
  gates.virtualCameraMove = true;
  record->SetLevel(2);
  EXPECT_FALSE(gates.virtualCameraMove) << "the flag clears at once";
  EXPECT_EQ(Shown(*gate), std::vector<int>{2});
  eng::SkeletonAnimation* left = gate->leftAnimation[1];
  Steps(16);
  EXPECT_FALSE(left->gameObject()->activeSelf()) << "nothing plays before the flight ends";
  EXPECT_EQ(gate->parts[1]->transform()->localScale(), eng::Vec3(1, 1, 1));
  // This brings the time to 0.5625 s: the flight, still under way at 0.25 s, is over and the pop
  // is in progress, so the scale is above 1.
  Steps(20);
  const eng::Vec3 part = gate->parts[1]->transform()->position();
  EXPECT_NEAR(camera_->transform()->position().x, part.x, 1e-4);
  EXPECT_NEAR(camera_->transform()->position().y, part.y, 1e-4);
  EXPECT_EQ(camera_->transform()->position().z, -10.0f);
  EXPECT_TRUE(left->gameObject()->activeSelf());
  ASSERT_NE(left->animationState().GetCurrent(0), nullptr);
  EXPECT_EQ(left->animationState().GetCurrent(0)->name, "animation");
  EXPECT_GT(gate->parts[1]->transform()->localScale().x, 1.0f) << "the pop";
  Steps(64 * 2);
  EXPECT_FLOAT_EQ(gate->parts[1]->transform()->localScale().x, 1.0f);
  EXPECT_FALSE(left->gameObject()->activeSelf()) << "a finished \"animation\" hides the animations";

  // A refresh with the flag clear shows the stage and leaves the camera where it is.
  const eng::Vec3 cam = camera_->transform()->position();
  record->SetLevel(3);
  Steps(40);
  EXPECT_EQ(camera_->transform()->position(), cam);
  EXPECT_EQ(Shown(*gate), std::vector<int>{3});
}

TEST_F(GateObjTest, HiringTheEmployeeShowsItAndAimsTheParkCamera) {
  AStageGradeObject* gate = Spawn(1);
  auto employee = Employee(false);
  Bind(*gate, GateAt(1), employee);
  EXPECT_FALSE(gate->npcPosition->activeSelf());
  EXPECT_EQ(gate->npcAnimation->skeleton().skinName(), "3");
  CameraControl& cc = CameraControl::Instance();
  // Only x and y may follow the employee; the target's depth is saved to check that it is kept.
  const float z = cc.targetPostion.z;
  employee->SetIsUnlock(true);
  EXPECT_TRUE(gate->npcPosition->activeSelf());
  const eng::Vec3 npc = gate->npcPosition->transform()->position();
  EXPECT_EQ(cc.targetPostion, eng::Vec3(npc.x, npc.y, z));
  EXPECT_TRUE(gate->npcStarAnimation->gameObject()->activeSelf());
  ASSERT_NE(gate->npcStarAnimation->animationState().GetCurrent(0), nullptr);
}

TEST_F(GateObjTest, EveryBindingHoldsOneSubscriptionAndLeavingTheMapDropsIt) {
  AStageGradeObject* gate = Spawn(1);
  auto record = GateAt(1);
  auto employee = Employee(false);
  // Binds repeatedly without leaving the map in between, so each binding must replace the previous
  // subscription; adding to it would give counts of 2 and 3.
  for (int entry = 0; entry < 3; ++entry) {
    Bind(*gate, record, employee);
    EXPECT_EQ(record->levelChanged.Count(), 1u);
    EXPECT_EQ(employee->onUnlockChange.Count(), 1u);
  }
  gate->OnExitMap();
  EXPECT_EQ(record->levelChanged.Count(), 0u);
  EXPECT_EQ(employee->onUnlockChange.Count(), 0u);
  // A gate object left behind no longer consumes the purchase's camera flag.
  GateSystem::Instance().virtualCameraMove = true;
  record->SetLevel(2);
  EXPECT_TRUE(GateSystem::Instance().virtualCameraMove);
  GateSystem::Instance().virtualCameraMove = false;
}

}  // namespace
