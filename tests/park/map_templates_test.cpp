// The park's templates: every child the park and facility code looks up, and a layout in which
// tourists can walk from the born points through the entrances into the lines and out.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "facilities/facility_components.h"
#include "host/startup/game_components.h"
#include "host/startup/host_api.h"
#include "park/camera_control.h"
#include "park/park_components.h"

using namespace eng;

namespace {

// Indexed by map number minus 1, like the other lists of four here.
const char* const kMapPaths[4] = {
    "Assets/HotUpdate/Prefabs/Scene01/MapOne.prefab",
    "Assets/HotUpdate/Prefabs/Scene02/MapTwo.prefab",
    "Assets/HotUpdate/Prefabs/Scene03/MapThree.prefab",
    "Assets/HotUpdate/Prefabs/Scene04/MapFour.prefab",
};
const char* const kFourWords[4] = {"One", "Two", "Three", "Four"};
constexpr float kCheckRadius = 1.0f;     // a line's admission search radius
// The smallest body is used where a tourist has to be found, the widest where it has to stay
// clear. A search of radius 1.0 surely finds a body within 1.3 and surely misses one beyond 1.35.
constexpr float kMinTouristRadius = 0.3f;
constexpr float kMaxTouristRadius = 0.35f;
constexpr float kArrive = 0.3f;          // a tourist stops pushing this close to its last waypoint

// No game is started. The tests load the templates straight from the asset directory and look at
// the objects made from them, so the results depend on the templates and the engine alone.
class ParkTemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    game::RegisterGameComponents();
    game::ResetGameForTests();  // services, settings and ResetEngine
    // The root is set after the reset, so that the reset cannot undo it.
    AssetStore::Get().SetRoot(IDLEPARK_ASSET_DIR);
  }
  void TearDown() override { game::ResetGameForTests(); }

  // A missing template fails the test but does not end it, so callers have to check for null
  // before using the object.
  static GameObject* Spawn(const std::string& path) {
    auto t = AssetStore::Get().LoadSync<Template>(path);
    if (!t) {
      ADD_FAILURE() << "no template at " << path;
      return nullptr;
    }
    return Instantiate(*t);
  }
  static Transform* At(GameObject* root, const std::string& path) { return root->transform()->Find(path); }
  // A missing path is reported and stands in as (0, 0), so that the test goes on and can report
  // further missing paths in the same run.
  static Vec2 Pos(GameObject* root, const std::string& path) {
    Transform* t = At(root, path);
    EXPECT_NE(t, nullptr) << path;
    return t ? t->position().xy() : Vec2{};
  }
};

// Pads to two digits as the template names do: 8 gives "08" and 10 stays "10".
std::string Two(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Child paths the map's scene code looks up, per map (1..4).
std::vector<std::string> RequiredPaths(int m) {
  std::vector<std::string> p = {"MapBG", "TouristArea", "TouristArea/bornPointOne", "TouristArea/bornPointTwo",
                                "TouristArea/bornPointThree", "Forward2", "Forward3", "Forward4",
                                "GameEventTwoPoint/Event2Point", "CameraBorder", "ObstacleOne", "ExitArea"};
  for (int i = 1; i <= 3; ++i) p.push_back("GameGainTouristEnters/Point" + std::to_string(i));
  for (int g = 1; g <= 8; ++g) {
    const std::string n = std::to_string(g);
    p.push_back("EnterArea/Enter" + n);
    p.push_back("DestroyArea/Destroy" + n);
    const std::string gate = "MapGates/MapGate" + n + "/";
    for (int k = 1; k <= 8; ++k) p.push_back(gate + "Part" + Two(k));
    for (int k = 1; k <= 8; ++k) {
      const std::string part = gate + "Part" + Two(k) + "/";
      // On maps 1 to 3, parts 1 to 4 have doors and sides, part 5 sides only, and parts 6 to 8 a
      // star. On map 4 only part 1 has doors and sides, and parts 2 to 8 have the star.
      const bool doors = m < 4 ? k <= 4 : k == 1;
      const bool sides = m < 4 ? k <= 5 : k == 1;
      const bool star = m < 4 ? k >= 6 : k >= 2;
      if (doors) p.insert(p.end(), {part + "DoorClosed", part + "DoorOpen"});
      if (sides) p.insert(p.end(), {part + "LeftAnim", part + "RightAnim"});
      if (star) p.push_back(part + "StarAnim");
    }
    p.insert(p.end(), {gate + "NPCPosition/NpcSkeleton", gate + "NPCPosition/StarAnim",
                       gate + "GameEventFiveEffectPosition"});
    const std::string line = "MapLines/MapLineUpArea" + n + "/";
    p.insert(p.end(), {line + "Queue", line + "CheckEnterPoint", line + "CrossBarFill/BG", line + "CrossBarFill/Top",
                       line + "UpSkeleton", line + "RightLine"});
    if (m == 1) p.insert(p.end(), {line + "Pillar", line + "GatewayColor"});
    if (m == 2 || m == 3) p.push_back(line + "Pillar");
    // On maps 1 to 3 the pillar is a single object. On map 4 it holds two children, one for the
    // locked and one for the unlocked state.
    if (m == 4)
      p.insert(p.end(), {line + "NextGatePositionLine", line + "Pillar/PillarLock", line + "Pillar/PillarUnLock"});
  }
  // These places are named by words and not by digits, so map 1 has "MapStalls/StallsTwo/Stall"
  // next to "MapGates/MapGate2".
  for (const char* w : kFourWords) {
    const std::string board = std::string("MapAdvertisingBoard/AdvertisingBoard") + w + "Position/AdvertisingBoard/";
    p.insert(p.end(), {board + "LeftStarAnim", board + "RightStarAnim", board + "BubbleAnimation"});
    p.push_back(std::string("MapGreetGuests/MapGreetGuests") + w + "/GreetGuest");
    const std::string stall = std::string("MapStalls/Stalls") + w + "/";
    p.insert(p.end(), {stall + "Stall", stall + "BubbleAnimation", stall + "LeftStarAnim", stall + "RightStarAnim",
                       stall + "Frame"});
  }
  // Maps 1 and 4 have backgrounds of their own, while maps 2 and 3 share the last list.
  const std::vector<std::string> bg = m == 1   ? std::vector<std::string>{"Door/DoorTitle", "Door/DoorTitleLv2",
                                                                          "Door/DoorLeft", "Door/DoorRight",
                                                                          "LeftLine", "LeftRail", "RightRail",
                                                                          "Cloud01", "Cloud02"}
                                      : m == 4 ? std::vector<std::string>{"Door/DoorTop", "Top", "SubjectBG",
                                                                          "CableCar/Animation"}
                                               : std::vector<std::string>{"Door/DoorTitle", "Door/LedAnimation",
                                                                          "LeftLine", "LeftRail", "RightRail"};
  for (const auto& b : bg) p.push_back("MapBG/" + b);
  for (int k = 1; k <= 4; ++k) {
    // Four levels of the door are looked up, and the part that carries the level differs: the two
    // door wings on map 1, the title on maps 2 and 3, the top on map 4. Level 3 on map 1 needs
    // both "DoorLeftLv3" and "DoorRightLv3".
    const std::string lv = "Lv" + std::to_string(k);
    if (m == 1) p.insert(p.end(), {"MapBG/Door/DoorLeft" + lv, "MapBG/Door/DoorRight" + lv});
    if (m == 2 || m == 3) p.push_back("MapBG/Door/DoorTitle" + lv);
    if (m == 4) p.push_back("MapBG/Door/DoorTop" + lv);
  }
  if (m == 3) p.push_back("MapBG/Ground/Animation");
  return p;
}

// The object at a path under root ("" is root itself).
Transform* Node(GameObject* root, const std::string& path) {
  // The empty path is answered here instead of being handed to Find, so a check can be aimed at
  // the template's root.
  return path.empty() ? root->transform() : root->transform()->Find(path);
}

template <class Base>
void ExpectComponent(GameObject* root, const std::string& path, const std::string& typeName) {
  // The lookup goes by the base class, so it finds the component of any map, and the type name
  // then tells which one it is. A Map03LineObj on map 2 would be found and still fail. A failed
  // ASSERT leaves only this helper; the calling test goes on.
  Transform* t = Node(root, path);
  ASSERT_NE(t, nullptr) << path;
  Base* c = t->gameObject()->GetComponent<Base>();
  ASSERT_NE(c, nullptr) << path << " lacks its " << typeName;
  EXPECT_EQ(std::string(c->TypeName()), typeName) << path;
}

// False covers a missing object, a missing skeleton, a missing animation and a missing skin alike.
// Callers therefore name the path in their message.
bool HasAnimation(GameObject* root, const std::string& path, const char* skin = nullptr) {
  Transform* t = Node(root, path);
  auto* s = t ? t->gameObject()->GetComponent<SkeletonAnimation>() : nullptr;
  return s && s->data().HasAnimation("animation") && (!skin || s->data().HasSkin(skin));
}

// A world box around a box collider, grown by margin.
struct Box {
  Vec2 lo, hi;
  // Points on the edge count as inside.
  bool Contains(Vec2 p) const { return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y; }
};
// Only position, offset and size enter the box, so it holds for objects that are neither rotated
// nor scaled. With a tourist's radius as margin, testing the centre of the tourist against the
// grown box stands for testing its whole body.
Box BoxOf(GameObject* root, const std::string& path, float margin = 0) {
  Transform* t = root->transform()->Find(path);
  auto* box = t ? t->gameObject()->GetComponent<BoxCollider2D>() : nullptr;
  if (!box) {
    ADD_FAILURE() << path << " has no box collider";
    return {};
  }
  const Vec2 c = t->position().xy() + box->offset();
  const Vec2 half = box->size() * 0.5f + Vec2{margin, margin};
  return {c - half, c + half};
}
bool SegmentMeets(Vec2 a, Vec2 b, const Box& box) {
  // The line is tested at points no more than 0.02 apart: a length of 1.01 gives 51 steps. The
  // added 1 keeps the division below from being by zero when both points are the same.
  const int steps = static_cast<int>(Vec2::Distance(a, b) / 0.02f) + 1;
  for (int i = 0; i <= steps; ++i)
    if (box.Contains(a + (b - a) * (static_cast<float>(i) / steps))) return true;
  return false;
}

}  // namespace

TEST_F(ParkTemplatesTest, EveryMapHasTheChildrenAndComponentsItsCodeLooksUp) {
  for (int m = 1; m <= 4; ++m) {
    SCOPED_TRACE(kMapPaths[m - 1]);
    GameObject* map = Spawn(kMapPaths[m - 1]);
    ASSERT_NE(map, nullptr);
    const std::string mm = "Map" + Two(m);
    ASSERT_NE(map->GetComponent<game::AMapObj>(), nullptr);
    EXPECT_EQ(std::string(map->GetComponent<game::AMapObj>()->TypeName()), mm + "Obj");
    // EXPECT lets the loop go on, so one run lists all the missing paths of a map.
    for (const std::string& path : RequiredPaths(m)) EXPECT_NE(At(map, path), nullptr) << path;

    ExpectComponent<game::AAmbienceObject>(map, "MapBG", mm + "AmbienceObject");
    for (int g = 1; g <= 8; ++g) {
      const std::string n = std::to_string(g);
      ExpectComponent<game::AGateObjectBase>(map, "MapGates/MapGate" + n, mm + "GradeObject");
      ExpectComponent<game::ALineObjectBase>(map, "MapLines/MapLineUpArea" + n, mm + "LineObj");
      const std::string line = "MapLines/MapLineUpArea" + n + "/";
      ExpectComponent<game::CrossBarFill>(map, line + "CrossBarFill", "CrossBarFill");
      auto* top = At(map, line + "CrossBarFill/Top")->gameObject()->GetComponent<SpriteRenderer>();
      ASSERT_NE(top, nullptr);
      // The bar's upper picture has to carry a material value of this name; a sprite with another
      // material would pass the lookup above and fail here.
      EXPECT_TRUE(top->HasMaterialFloat("_Fill")) << line;
      EXPECT_NE(At(map, line + "RightLine")->gameObject()->GetComponent<SpriteRenderer>(), nullptr) << line;
      const std::string gate = "MapGates/MapGate" + n + "/";
      // The skin is named after the gate, so the skeleton at gate 3 must have a skin "3".
      EXPECT_TRUE(HasAnimation(map, gate + "NPCPosition/NpcSkeleton", n.c_str())) << gate;
      EXPECT_TRUE(HasAnimation(map, gate + "NPCPosition/StarAnim")) << gate;
      // Part01 has side animations and Part08 a star animation on every map, so these two checks
      // need no case for map 4.
      EXPECT_TRUE(HasAnimation(map, gate + "Part01/LeftAnim")) << gate;
      EXPECT_TRUE(HasAnimation(map, gate + "Part08/StarAnim")) << gate;
    }
    for (const char* w : kFourWords) {
      const std::string board = std::string("MapAdvertisingBoard/AdvertisingBoard") + w + "Position";
      ExpectComponent<game::AdvertisingObject>(map, board, "AdvertisingObject");
      ExpectComponent<game::HospitalityObject>(map, std::string("MapGreetGuests/MapGreetGuests") + w,
                                               "HospitalityObject");
      const std::string stall = std::string("MapStalls/Stalls") + w;
      ExpectComponent<game::AStallsObject>(map, stall, mm + "StallsObject");
      EXPECT_NE(At(map, stall + "/BubbleAnimation")->gameObject()->GetComponent<Collider2D>(), nullptr) << stall;
    }
    if (m == 4) {
      // Only map 4 has the cable car, and its skeleton needs the skin "02" besides the animation.
      EXPECT_TRUE(HasAnimation(map, "MapBG/CableCar/Animation", "02"));
    }

    auto* border = At(map, "CameraBorder")->gameObject()->GetComponent<PolygonCollider2D>();
    ASSERT_NE(border, nullptr);
    // A trigger reports contacts without blocking, so the border around the park does not stop
    // walkers. The exit area is checked for the same reason; the obstacle below must be solid.
    EXPECT_TRUE(border->isTrigger());
    GameObject* exit = At(map, "ExitArea")->gameObject();
    ASSERT_NE(exit->GetComponent<Collider2D>(), nullptr);
    EXPECT_TRUE(exit->GetComponent<Collider2D>()->isTrigger());
    EXPECT_NE(exit->GetComponent<game::ExitArea>(), nullptr);
    auto* obstacle = At(map, "ObstacleOne")->gameObject()->GetComponent<Collider2D>();
    ASSERT_NE(obstacle, nullptr);
    EXPECT_FALSE(obstacle->isTrigger());
    // The map is removed before the next one is spawned, so the objects of two maps never share
    // the scene.
    Object::DestroyImmediate(map);
  }
}

TEST_F(ParkTemplatesTest, LinesQueueFromTheGateAndAdmitAtTheirEntrances) {
  for (int m = 1; m <= 4; ++m) {
    SCOPED_TRACE(kMapPaths[m - 1]);
    GameObject* map = Spawn(kMapPaths[m - 1]);
    ASSERT_NE(map, nullptr);
    // Taken without a margin, because the slots are compared with the fence's own upper edge.
    const Box fence = BoxOf(map, "ObstacleOne");
    for (int g = 1; g <= 8; ++g) {
      const std::string n = std::to_string(g);
      const std::string line = "MapLines/MapLineUpArea" + n;
      Transform* queue = At(map, line + "/Queue");
      ASSERT_NE(queue, nullptr);
      // Eight slots are the least a line may have. The loop below walks all that are there, so
      // added slots have to follow the same order.
      ASSERT_GE(queue->childCount(), 8) << line;
      const Vec2 gate = Pos(map, "MapGates/MapGate" + n);
      const Vec2 entry = Pos(map, line + "/CheckEnterPoint");
      const Vec2 enter = Pos(map, "EnterArea/Enter" + n);
      // Slot 0 at the gate, each further slot further from it, the entry point beyond the last.
      float previous = -1;
      // The slots' order is the order of the children, so moving a child in the template changes
      // the queue. The distance starts at -1 so that a first slot exactly on the gate still
      // passes.
      for (int k = 0; k < queue->childCount(); ++k) {
        const Vec2 slot = queue->GetChild(k)->position().xy();
        const float d = Vec2::Distance(slot, gate);
        EXPECT_GT(d, previous) << line << " slot " << k;
        previous = d;
        EXPECT_GT(slot.y, fence.hi.y) << line << " slot " << k << " lies beyond the fence";
      }
      EXPECT_LT(Vec2::Distance(queue->GetChild(0)->position().xy(), gate), 1.0f) << line;
      // The variable now holds the distance of the last slot, the farthest one.
      EXPECT_GT(Vec2::Distance(entry, gate), previous) << line;
      // A settled queue never reaches the admission circle, so it cannot stall admission.
      const Vec2 lastSlot = queue->GetChild(queue->childCount() - 1)->position().xy();
      // The two radii add up to 1.35. Even the widest tourist on the last slot then stays out of
      // the circle searched around the entry point.
      EXPECT_GT(Vec2::Distance(lastSlot, entry), kCheckRadius + kMaxTouristRadius) << line;
      // The entrance lies below the entry point, close enough that a tourist resting there is found.
      EXPECT_LT(enter.y, entry.y) << line;
      EXPECT_NEAR(enter.x, entry.x, 0.1f) << line;
      // A tourist may rest up to 0.3 short of its entrance. With 1.0 + 0.3 on the other side, this
      // asks for less than 1.0 between the entrance and the entry point.
      EXPECT_LT(Vec2::Distance(enter, entry) + kArrive, kCheckRadius + kMinTouristRadius) << line;
      // The gate's exit point lies past the gate, on the far side from the queue.
      EXPECT_GT(Pos(map, "DestroyArea/Destroy" + n).y, gate.y) << line;
      // The fence spans the line, so walkers cannot slip round it into the queue.
      EXPECT_LT(fence.lo.x, entry.x - 1.5f) << line;
      // Together with the line above, the fence has to reach more than 1.5 to either side of each
      // of the eight entry points.
      EXPECT_GT(fence.hi.x, entry.x + 1.5f) << line;
    }
    Object::DestroyImmediate(map);
  }
}

TEST_F(ParkTemplatesTest, WalkersReachEveryEntranceClearOfTheFenceAndLeaversReachTheExit) {
  for (int m = 1; m <= 4; ++m) {
    SCOPED_TRACE(kMapPaths[m - 1]);
    GameObject* map = Spawn(kMapPaths[m - 1]);
    ASSERT_NE(map, nullptr);
    // Both boxes are grown by the widest radius, so a plain line between two points can stand for
    // the path of a whole body.
    const Box fence = BoxOf(map, "ObstacleOne", kMaxTouristRadius);
    const Box exitArea = BoxOf(map, "ExitArea", kMaxTouristRadius);
    std::vector<Vec2> born;
    for (const char* b : {"bornPointOne", "bornPointTwo", "bornPointThree"})
      born.push_back(Pos(map, std::string("TouristArea/") + b));
    // Tourists gained through a game event start elsewhere, so these three points join the born
    // points. Six starts and eight entrances make 48 lines per map.
    for (int i = 1; i <= 3; ++i) born.push_back(Pos(map, "GameGainTouristEnters/Point" + std::to_string(i)));
    for (int g = 1; g <= 8; ++g) {
      const Vec2 enter = Pos(map, "EnterArea/Enter" + std::to_string(g));
      for (const Vec2& b : born) {
        // Straight lines are tested because the steering pushes straight at its target and finds
        // no way round an obstacle.
        EXPECT_FALSE(SegmentMeets(b, enter, fence)) << "born (" << b.x << ", " << b.y << ") to Enter" << g;
        // A walker that crosses the exit area on its way in would touch the exit before it had
        // ever queued.
        EXPECT_FALSE(SegmentMeets(b, enter, exitArea)) << "born (" << b.x << ", " << b.y << ") to Enter" << g;
      }
      // The exit route runs clear of the walkers' side and ends inside the exit area.
      const std::vector<Vec2> route = {Pos(map, "DestroyArea/Destroy" + std::to_string(g)), Pos(map, "Forward2"),
                                       Pos(map, "Forward3"), Pos(map, "Forward4")};
      // If all points lie above the grown fence, the straight stretches between them do too, so
      // the stretches need no test of their own.
      for (const Vec2& p : route) EXPECT_GT(p.y, fence.hi.y) << "exit route of gate " << g;
    }
    // The end of the route is tested against the plain box, so the tourist's centre gets inside
    // and not just its edge.
    EXPECT_TRUE(BoxOf(map, "ExitArea").Contains(Pos(map, "Forward4")));
    // The point before it is tested against the grown box: a tourist there must not touch the exit
    // yet, whatever its width.
    EXPECT_FALSE(exitArea.Contains(Pos(map, "Forward3")));
    Object::DestroyImmediate(map);
  }
}

TEST_F(ParkTemplatesTest, TheCameraBorderHoldsTheWholeParkAndTheStartView) {
  for (int m = 1; m <= 4; ++m) {
    SCOPED_TRACE(kMapPaths[m - 1]);
    GameObject* map = Spawn(kMapPaths[m - 1]);
    ASSERT_NE(map, nullptr);
    auto* confiner = GameObject::Create("Confiner")->AddComponent<CameraConfiner2D>();
    confiner->SetBoundingShape(At(map, "CameraBorder")->gameObject());
    Vec2 lo, hi;
    ASSERT_TRUE(confiner->GetBounds(lo, hi));
    // The whole tree is walked with a list of objects still to visit. The order does not matter,
    // since each object is checked on its own.
    std::vector<Transform*> pending = {map->transform()};
    int checked = 0;
    while (!pending.empty()) {
      Transform* t = pending.back();
      pending.pop_back();
      for (int i = 0; i < t->childCount(); ++i) pending.push_back(t->GetChild(i));
      const Vec2 p = t->position().xy();
      // An object without a picture counts as a single point.
      Vec2 half{};
      if (auto* r = t->gameObject()->GetComponent<SpriteRenderer>(); r && !r->spritePath().empty()) {
        // Every picture the map names is known to the asset store; its extent counts too.
        auto sp = AssetStore::Get().LoadSync<Sprite>(r->spritePath());
        EXPECT_NE(sp, nullptr) << r->spritePath();
        // Half the picture's size in world units: 200 pixels at 100 pixels per unit give 1.0. The
        // object's scale does not enter.
        if (sp) half = Vec2{sp->width, sp->height} * (0.5f / sp->pixelsPerUnit);
      }
      EXPECT_TRUE(p.x - half.x >= lo.x && p.x + half.x <= hi.x && p.y - half.y >= lo.y && p.y + half.y <= hi.y)
          << t->Path() << " at (" << p.x << ", " << p.y << ")";
      ++checked;
    }
    // Guards against a walk that passes because it saw next to nothing, as with a map whose
    // children were not loaded.
    EXPECT_GT(checked, 400);
    // The park camera's start view fits, so confining it moves nothing.
    const float aspect = static_cast<float>(ScreenSize::width()) / static_cast<float>(ScreenSize::height());
    // An unchanged position means that the whole view, at its start size and this screen's shape,
    // already lies within the border. A border too narrow for it would shift the result.
    EXPECT_EQ(confiner->Confine(game::CameraControl::kStartPosition, game::CameraControl::kStartSize, aspect),
              game::CameraControl::kStartPosition);
    // The confiner is not part of the map, so it has to be removed separately.
    Object::DestroyImmediate(confiner->gameObject());
    Object::DestroyImmediate(map);
  }
}

TEST_F(ParkTemplatesTest, TouristAndBarTemplatesHaveTheirPartsAndBodies) {
  struct Case {
    const char* path;
    const char* component;
    std::vector<std::string> children;
  };
  // The special tourist has a face and a bubble but no hair or eye pictures of its own.
  const Case tourists[] = {
      {"Assets/HotUpdate/Prefabs/Tourist/NormalTourist.prefab", "NormalTourisObj",
       {"ShowArea/face", "ShowArea/hair", "ShowArea/eye", "ShowArea/bubble"}},
      {"Assets/HotUpdate/Prefabs/Tourist/SpecialTourist.prefab", "SpecialTouristObj",
       {"ShowArea/face", "ShowArea/bubble"}},
  };
  for (const Case& c : tourists) {
    SCOPED_TRACE(c.path);
    GameObject* go = Spawn(c.path);
    ASSERT_NE(go, nullptr);
    // The search for tourists at a line uses a mask of this layer alone, so a body on another
    // layer would never be found there.
    EXPECT_EQ(go->layer(), Layers::NameToLayer("Tourist"));
    auto* body = go->GetComponent<Rigidbody2D>();
    ASSERT_NE(body, nullptr);
    // Tourists are moved by forces, and forces move only dynamic bodies.
    EXPECT_EQ(body->bodyType(), RigidbodyType2D::Dynamic);
    // The mass decides how a push works out: the steering force of 30 gives 30 / 5 = 6 units per
    // second squared, before drag.
    EXPECT_FLOAT_EQ(body->mass(), 5);
    // The park is seen from above, with y as a direction on the ground, so gravity would pull
    // tourists down the map.
    EXPECT_FLOAT_EQ(body->gravityScale(), 0);
    EXPECT_GT(body->linearDrag(), 0);  // a pushed tourist settles instead of sliding on
    auto* circle = go->GetComponent<CircleCollider2D>();
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(circle->isTrigger());
    // Ties the template to the two radius limits. The layout tests calculate with those limits, so
    // a radius outside them would make their results say nothing about real tourists.
    EXPECT_GE(circle->radius(), kMinTouristRadius);
    EXPECT_LE(circle->radius(), kMaxTouristRadius);
    EXPECT_NE(go->GetComponent<SortingGroup>(), nullptr);
    // The empty path aims the check at the tourist's root object.
    ExpectComponent<game::TourisObjBase>(go, "", c.component);
    for (const auto& ch : c.children) {
      Transform* t = At(go, ch);
      ASSERT_NE(t, nullptr) << ch;
      EXPECT_NE(t->gameObject()->GetComponent<SpriteRenderer>(), nullptr) << ch;
    }
    Object::DestroyImmediate(go);
  }

  GameObject* goods = Spawn("Assets/HotUpdate/Prefabs/Tourist/GoodsSkeletonAnimation.prefab");
  ASSERT_NE(goods, nullptr);
  // The goods are told apart by skins named "1" to "7" on one skeleton.
  for (int skin = 1; skin <= 7; ++skin) EXPECT_TRUE(HasAnimation(goods, "", std::to_string(skin).c_str())) << skin;
  GameObject* light = Spawn("Assets/HotUpdate/Prefabs/Tourist/TouristLight.prefab");
  ASSERT_NE(light, nullptr);
  EXPECT_NE(light->GetComponent<game::TouristLight>(), nullptr);
  GameObject* bar = Spawn("Assets/HotUpdate/Prefabs/Popup/GateCrossPopup/CrossBar.prefab");
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(bar->GetComponent<game::CrossBar>(), nullptr);
  ASSERT_NE(At(bar, "BG"), nullptr);
  ASSERT_NE(At(bar, "Top"), nullptr);
  auto* fill = At(bar, "Top")->gameObject()->GetComponent<Image>();
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->type, Image::Type::Filled);
}

namespace {

// Pushes its body towards each waypoint in turn as the park's steering does: a force of
// unit(target - position) x 30 per physics step, the next waypoint within 0.3, nothing at the last.
struct Walker : Component {
  std::vector<Vec2> route;
  size_t index = 0;
  bool arrived = false;
  // A walker is used for several routes in turn, so the index and the arrival mark have to start
  // afresh; otherwise the next walk would count as finished at once.
  void Go(std::vector<Vec2> r) {
    route = std::move(r);
    index = 0;
    arrived = false;
  }
  void FixedUpdate() override {
    // Until Go is called there is no route, and route[0] below would not exist.
    if (route.empty()) return;
    const Vec2 pos = transform()->position().xy();
    if (Vec2::Distance(pos, route[index]) < kArrive) {
      // The mark is set at the last waypoint and stays set until the next Go. No force is added
      // there, and the drag lets the body come to rest.
      if (index + 1 >= route.size()) {
        arrived = true;
        return;
      }
      // The step that reaches a waypoint already pushes towards the next one, so the body does not
      // pause in between.
      ++index;
    }
    // The push is equally strong at any distance. It is the body's drag that limits the speed, not
    // a slowing down near the target.
    gameObject()->GetComponent<Rigidbody2D>()->AddForce((route[index] - pos).Normalized() * 30.0f);
  }
};

// Counts contacts with its object's collider.
struct ContactProbe : Component {
  // The counts only rise. One probe serves all the tourists of a map, so the test compares with
  // the count taken before each walk.
  int collisions = 0;
  int triggers = 0;
  void OnCollisionEnter2D(const Collision2D&) override { ++collisions; }
  void OnTriggerEnter2D(Collider2D*) override { ++triggers; }
};

}  // namespace

// Walks a real body through the engine's physics in three stages: to the entrance, through the
// line to the gate, and out. It covers what the geometric tests above cannot, such as drag,
// overshooting at waypoints and contacts reported on the way.
TEST_F(ParkTemplatesTest, ATouristWalksFromABornPointThroughTheLineAndOut) {
  const char* const bornNames[3] = {"bornPointOne", "bornPointTwo", "bornPointThree"};
  for (int m = 1; m <= 4; ++m) {
    GameObject* map = Spawn(kMapPaths[m - 1]);
    ASSERT_NE(map, nullptr);
    // Only the geometry is under test: the map's own spawning and the lines' admission stay off.
    std::vector<Component*> behaviours;
    map->GetComponentsInChildren(behaviours, true);
    // Disabling the components leaves their objects and colliders in place, so the layout stays
    // complete while nothing else spawns or moves tourists.
    for (Component* c : behaviours)
      if (dynamic_cast<game::AMapObj*>(c) || dynamic_cast<game::ALineObjectBase*>(c)) c->SetEnabled(false);
    // The fence is solid and the exit a trigger, so the first probe is read by its collisions and
    // the second by its triggers.
    auto* fenceProbe = At(map, "ObstacleOne")->gameObject()->AddComponent<ContactProbe>();
    auto* exitProbe = At(map, "ExitArea")->gameObject()->AddComponent<ContactProbe>();
    auto* fence = At(map, "ObstacleOne")->gameObject()->GetComponent<Collider2D>();
    const uint32_t touristMask = Layers::GetMask({"Tourist"});
    // Every gate and born point on the first map; the outermost gates on the others.
    for (int g = 1; g <= 8; g += m == 1 ? 1 : 7) {
      // The gate number goes up by 1 on map 1 and by 7 on the others, which gives gates 1 and 8
      // there. The born point is (g - 1) % 3, so gates 1, 4 and 7 use the first and gate 8 the
      // second.
      const std::string n = std::to_string(g);
      SCOPED_TRACE(std::string(kMapPaths[m - 1]) + ", gate " + n + ", " + bornNames[(g - 1) % 3]);
      GameObject* tourist = Spawn("Assets/HotUpdate/Prefabs/Tourist/NormalTourist.prefab");
      ASSERT_NE(tourist, nullptr);
      // The tourist's own behaviour is switched off, so that the walker alone pushes the body.
      if (auto* own = tourist->GetComponent<game::TourisObjBase>()) own->SetEnabled(false);
      auto* walker = tourist->AddComponent<Walker>();
      auto* body = tourist->GetComponent<Rigidbody2D>();
      auto* circle = tourist->GetComponent<CircleCollider2D>();
      // The widest allowed body is the hardest to bring past the fence, so a narrower one is
      // covered as well.
      circle->SetRadius(kMaxTouristRadius);
      body->SetPosition(Pos(map, std::string("TouristArea/") + bornNames[(g - 1) % 3]));
      // Both counts are taken for each tourist, because contacts of the tourists before it are
      // still in them.
      const int fenceBefore = fenceProbe->collisions;
      const int exitBefore = exitProbe->triggers;
      auto walk = [&](float seconds) {
        // Three physics steps a frame: the walk is pushed per step, the frames only cost time.
        for (int i = 0; i < static_cast<int>(seconds / 0.06f) && !walker->arrived; ++i) Application::Get().Step(0.06f);
        return walker->arrived;
      };

      // Walking: a solid body to its entrance, where the line's admission search finds it.
      walker->Go({Pos(map, "EnterArea/Enter" + n)});
      // The limit is simulated time, so a blocked walker fails here after a fixed number of frames
      // instead of hanging the test.
      ASSERT_TRUE(walk(30)) << "never reached its entrance";
      EXPECT_EQ(fenceProbe->collisions, fenceBefore) << "ran into the fence";
      // The search writes no more hits than the array holds. Five places are plenty, as only one
      // tourist exists at a time.
      std::array<Collider2D*, 5> hits{};
      const int found = Physics2D::OverlapCircleNonAlloc(Pos(map, "MapLines/MapLineUpArea" + n + "/CheckEnterPoint"),
                                                         kCheckRadius, hits, touristMask);
      // Only the first entries, as many as were found, are searched. The rest of the array is
      // still null.
      EXPECT_NE(std::find(hits.begin(), hits.begin() + found, circle), hits.begin() + found)
          << "not admissible";

      // Queued: a trigger that passes the fence, via the entry point to slot 0 at the gate.
      circle->SetIsTrigger(true);
      Physics2D::IgnoreCollision(circle, fence, true);
      const std::string line = "MapLines/MapLineUpArea" + n;
      walker->Go({Pos(map, line + "/CheckEnterPoint"), Pos(map, line + "/Queue/Slot0")});
      ASSERT_TRUE(walk(30)) << "never reached the head of its line";
      // The walker stops pushing within 0.3 of the slot; the limit of 0.5 leaves 0.2 for drifting
      // on.
      EXPECT_LE(Vec2::Distance(tourist->transform()->position().xy(), Pos(map, line + "/Queue/Slot0")), 0.5f);
      // The exit must not be touched while queueing, or the tourist would count as leaving before
      // it has passed the gate.
      EXPECT_EQ(exitProbe->triggers, exitBefore) << "touched the exit before crossing";

      // Leaving: through the gate and along the exit route into the exit area.
      Physics2D::IgnoreCollision(circle, fence, false);
      walker->Go({Pos(map, "DestroyArea/Destroy" + n), Pos(map, "Forward2"), Pos(map, "Forward3"),
                  Pos(map, "Forward4")});
      ASSERT_TRUE(walk(40)) << "never reached the exit";
      // Arriving near the last waypoint is not enough: the exit's own collider has to have
      // reported the tourist.
      EXPECT_GT(exitProbe->triggers, exitBefore) << "never entered the exit area";
      std::array<Collider2D*, 10> exitHits{};
      // The tourist stops within 0.3 of the last waypoint, so a search of 0.4 around it has to
      // find the body, even as a trigger.
      EXPECT_GE(Physics2D::OverlapCircleNonAlloc(Pos(map, "Forward4"), 0.4f, exitHits, touristMask), 1);
      // Removed before the next gate's turn, so that the searches and contact counts there see
      // only their own tourist.
      Object::DestroyImmediate(tourist);
    }
    Object::DestroyImmediate(map);
  }
}
