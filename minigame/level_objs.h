#pragma once
// The level pictures and their input: the four pictures (ALevelObj), the prop hooks, the tap and
// magnifier finders, the cover sprites, the inertial scrolling and the balloon of level "1003".
// Pointer input arrives through the engine's pointer callbacks on objects with colliders; the
// magnifier meets the props through 2D trigger callbacks.
#include <memory>
#include <string>

#include "economy/progress_records.h"
#include "engine/camera.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/sprite.h"
#include "engine/staleness.h"
#include "engine/task.h"

namespace game {

class Hook;

// What tells the four pictures apart.
struct LevelLayout {
  const char* levelId;
  eng::Vec3 bgLocal;     // "Bg" local position
  float halfWidth;       // the scrolling bounds are -halfWidth to halfWidth
  bool magnifier;        // props under "Bg/DisplayImage/HideImage", found with the magnifier
  const char* hookPath;  // the hook template
  float countTimeAtSetUp;  // the tap cooldown at set-up (tap levels); below 0: untouched
  bool balloon;            // "Bg/Balloon", hidden once prop "100314" is found
};

class ALevelObj : public eng::Component {
 public:
  static constexpr const char* kHookPath = "Assets/HotUpdate/Prefabs/QuickSpotLevel/Hook.prefab";
  static constexpr const char* kClickHookPath = "Assets/HotUpdate/Prefabs/QuickSpotLevel/ClickHook.prefab";
  static constexpr const char* kBalloonProp = "100314";

  int32_t index = 0;  // the level's position in the player's level records
  eng::Transform* bg = nullptr;

  virtual const LevelLayout& Layout() const = 0;
  // Sets the picture up: prop records, prop objects and restored finds at once, the hooks as
  // their template loads.
  virtual void OnInitAsync();
  // Back to the pool.
  virtual void ExitLevel();
  void Awake() override;
  void Update() override;
  // Every child of content back to its pool, last first.
  static void CleanItems(eng::Transform* content);

 protected:
  virtual void FindParts();

 private:
  static eng::Task<void> SpawnHooks(eng::Fresh<ALevelObj> self);
  eng::Staleness setups_;  // bumped by every set-up and exit
};

// Levels "1001" and "1002": searched with the magnifier.
class AMagnifierLevelObj : public ALevelObj {
 public:
  eng::Transform* hideImage = nullptr;     // "Bg/DisplayImage/HideImage", the props' parent
  eng::Transform* displayImage = nullptr;  // "Bg/DisplayImage"
  eng::Transform* magnifierAll = nullptr;  // "Magnifier"
  void OnInitAsync() override;

 protected:
  void FindParts() override;
};

class LevelOneObj final : public AMagnifierLevelObj {
 public:
  ENG_COMPONENT(LevelOneObj)
  const LevelLayout& Layout() const override;
};
class LevelTwoObj final : public AMagnifierLevelObj {
 public:
  ENG_COMPONENT(LevelTwoObj)
  const LevelLayout& Layout() const override;
};
class LevelThreeObj final : public ALevelObj {
 public:
  ENG_COMPONENT(LevelThreeObj)
  eng::Transform* balloon = nullptr;  // "Bg/Balloon"
  const LevelLayout& Layout() const override;

 protected:
  void FindParts() override;
};
class LevelFourObj final : public ALevelObj {
 public:
  ENG_COMPONENT(LevelFourObj)
  const LevelLayout& Layout() const override;
};

// The mark under a prop: green once found, red once hinted.
class Hook final : public eng::Component {
 public:
  ENG_COMPONENT(Hook)
  eng::GameObject* greenHook = nullptr;
  eng::GameObject* redHook = nullptr;
  std::shared_ptr<QuickSpotPropData> hookData;

  void Awake() override;
  void SetData(std::shared_ptr<QuickSpotPropData> prop);
  // The prop is found: marked, collected and handed to the level screen.
  void OnClick();
  void AdsClick();
};

// A prop of the tap levels: a press finds it, at most once a second.
class ClickLevelOnClick final : public eng::Component {
 public:
  ENG_COMPONENT(ClickLevelOnClick)
  bool WantsPointer() const override { return true; }
  void OnPointerDown(const eng::PointerEventData& e) override;
  void OnPointerUp(const eng::PointerEventData& e) override;
};

// The magnifier: dragged over the picture; a short press finds the prop under it.
class DragMagnifyingGlass final : public eng::Component {
 public:
  ENG_COMPONENT(DragMagnifyingGlass)
  eng::Vec3 mousePosition{};
  eng::Vec3 dragOffset{};
  eng::Ref<eng::GameObject> collisionGameObject;
  float maxTime = 0.2f;  // the longest press that counts as a tap
  float countTime = 0;   // how long the current press has lasted

  bool WantsPointer() const override { return true; }
  void OnPointerDown(const eng::PointerEventData& e) override;
  void OnDrag(const eng::PointerEventData& e) override;
  void OnPointerUp(const eng::PointerEventData& e) override;
  // The press lasts through frames in which the finger stands still too.
  void Update() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  void OnTriggerStay2D(eng::Collider2D* other) override;
  void OnTriggerExit2D(eng::Collider2D* other) override;

 private:
  bool pressed_ = false;
  int64_t pressFrame_ = 0;
};

// Moves its parent under the finger, without finding anything.
class Drag final : public eng::Component {
 public:
  ENG_COMPONENT(Drag)
  eng::Vec3 mousePosition{};
  eng::Vec3 dragOffset{};
  bool WantsPointer() const override { return true; }
  void OnPointerDown(const eng::PointerEventData& e) override;
  void OnDrag(const eng::PointerEventData& e) override;
  void OnPointerUp(const eng::PointerEventData& e) override;
};

// A cover sprite that turns see-through under the magnifier.
class LevelGate final : public eng::Component {
 public:
  ENG_COMPONENT(LevelGate)
  static constexpr float kSeeThrough = 0.3f;
  eng::SpriteRenderer* spriteRenderer = nullptr;
  eng::Color currentColor = eng::Color::White();
  void Awake() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  void OnTriggerStay2D(eng::Collider2D* other) override;
  void OnTriggerExit2D(eng::Collider2D* other) override;

 private:
  void SetAlpha(float a);
};

// Sideways scrolling of a picture under the finger, gliding on after the release.
class QuickSpotFollow : public eng::Component {
 public:
  ENG_COMPONENT(QuickSpotFollow)
  static constexpr float kStopSpeed = 1;  // world units per second

  float x = 0;
  float cameraHalfWidth = 0;
  float minPosX = 0, maxPosX = 0;
  float decelerationRate = 0.05f;
  eng::Vec2 prevMousePos{};
  eng::Vec3 curMousePosition{};
  eng::Vec3 flag{};    // the last non-zero drag velocity
  eng::Vec3 Speed{};   // world units per second
  eng::Vec3 offset{};  // the last pointer movement, world units
  eng::Ref<eng::Camera> m_camera;  // "Main Camera"
  float lastY = 0;
  bool mouseIsDrag = false;
  bool flagMoveSpeed = false;
  bool isTag = false;  // gliding

  bool WantsPointer() const override { return true; }
  void Awake() override;
  void OnPointerDown(const eng::PointerEventData& e) override;
  void OnDrag(const eng::PointerEventData& e) override;
  void OnPointerUp(const eng::PointerEventData& e) override;
  void Update() override;
  void Move(eng::Vec3 velocity);
  void cc(eng::Vec3 velocity);
  // x within [minPosX + h, maxPosX - h]; the centre of the bounds when the view is wider than them.
  float ClampX(float value) const;

 protected:
  virtual void OnPressTaken() {}

 private:
  void MoveBy(eng::Vec3 delta);
  eng::Camera* Cam();
  eng::Vec3 ScreenToWorld(eng::Vec2 screen);
};

// The tap levels' scrolling: a press on the picture beside the props spends the tap cooldown.
class QuickSpotFollow2 final : public QuickSpotFollow {
 public:
  ENG_COMPONENT(QuickSpotFollow2)

 protected:
  void OnPressTaken() override;
};

// Level "1003"'s balloon: a press sends it to the last child of its parent, then it hides.
class Balloon final : public eng::Component {
 public:
  ENG_COMPONENT(Balloon)
  static constexpr float kFlyTime = 2;
  bool WantsPointer() const override { return true; }
  void OnPointerDown(const eng::PointerEventData& e) override;
  void FlyTo(eng::Vec3 target, float seconds);
  void MoveFinish();
};

}  // namespace game
