/*
 * Drives the park camera with injected touches, mouse moves and wheel notches, steps frames of a
 * chosen length and compares where the cameras end up. Two positions matter throughout: the follow
 * camera, which a drag moves freely, and the view camera, which shows the result after the border
 * has confined it. Input is injected first and takes effect in the next Frame(), so a gesture
 * needs one frame to start and another to move. Tests that loop over cases call Fresh() for each
 * one, so position and size begin again at (-2, 0) and 12. Input mode and load path decide the
 * direction of a drag or pinch.
 */
#include "park/camera_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/game_setting.h"
#include "engine/engine.h"
#include "host/startup/game_components.h"
#include "host/startup/host_api.h"
#include "minigame/level_controller.h"
#include "park/start_cameras_fixture.h"

using namespace eng;
using game::AssetLoadPathAndType;
using game::CameraControl;
using game::GameSetting;

namespace {

constexpr Vec2 kCentre{540, 960};

class CameraControlTest : public camera_test::StartCamerasTest {
 protected:
  // The park camera on the start scene's cameras.
  void Fresh() override {
    StartCamerasTest::Fresh();
    // Taken again after the base class has rebuilt the scene, so the pointer belongs to the
    // cameras now in use.
    control_ = &CameraControl::Instance();
  }

  // The position the control writes to; it may lie outside the border during a drag.
  Vec3 Follow() const { return vcam_->transform()->position(); }
  // What the player sees, after the confiner has had its say.
  Vec3 View() const { return cam_->transform()->position(); }

  // One finger down, then moved by delta in the next frame (both frames of dt).
  static void OneFingerMove(Vec2 delta, float dt, bool viaMouse) {
    // The first frame gives the control a starting point and the second a difference to act on.
    // With both injections in one frame there would be no earlier position to measure from. The
    // finger or button stays down until Lift().
    const Vec2 from = kCentre;
    if (viaMouse) {
      Input::InjectMouseMove(from);
      Input::InjectMouseButton(0, true);
      Frame(dt);
      Input::InjectMouseMove(from + delta);
      Frame(dt);
    } else {
      Input::InjectTouch(0, TouchPhase::Began, from);
      Frame(dt);
      Input::InjectTouch(0, TouchPhase::Moved, from + delta);
      Frame(dt);
    }
  }
  // Ends the touch where it last was, so that lifting adds no movement. It steps no frame itself;
  // the caller does.
  static void Lift(bool viaMouse) {
    if (viaMouse) {
      Input::InjectMouseButton(0, false);
    } else {
      Input::InjectTouch(0, TouchPhase::Ended, Input::GetTouch(0).position);
    }
  }

  CameraControl* control_ = nullptr;
};

void ExpectXY(Vec3 actual, Vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

}  // namespace

TEST_F(CameraControlTest, StartsAtItsStartPositionAndSizeWithAConfiner) {
  ExpectXY(Follow(), {-2, 0}, "follow camera");
  EXPECT_FLOAT_EQ(Follow().z, -10);
  EXPECT_FLOAT_EQ(vcam_->orthographicSize, 12);
  EXPECT_EQ(control_->targetPostion, (Vec3{-2, 0, -10}));
  ASSERT_TRUE(control_->virtualCameraConfiner);
  // The confiner has to sit on the follow camera's own object.
  EXPECT_EQ(control_->virtualCameraConfiner->gameObject(), vcam_->gameObject());
  Frame(1.0f / 60);  // no touch: the re-alignment finds both cameras together
  ExpectXY(Follow(), {-2, 0}, "after a frame");
  ExpectXY(View(), {-2, 0}, "view");
}

TEST_F(CameraControlTest, OneFingerDragMovesByTheInputModesSense) {
  struct Case {
    const char* name;
    InputMode mode;
    AssetLoadPathAndType loadPath;
    Vec2 delta;     // pixels this frame
    Vec2 expected;  // world units the follow camera moves
  };
  // With dt 0.1 a pixel is worth 0.03 units, so 10 px give 0.3. A phone moves the camera against
  // the finger. Web mode reverses that, and so does the WebGL load path under touch, while the
  // mouse keeps the phone's direction even with that load path.
  const Case cases[] = {
      {"phone right", InputMode::Touch, AssetLoadPathAndType::LocalStreamingAssetsPath, {10, 0}, {-0.3f, 0}},
      {"phone down", InputMode::Touch, AssetLoadPathAndType::LocalStreamingAssetsPath, {0, -20}, {0, 0.6f}},
      {"web mode", InputMode::Web, AssetLoadPathAndType::LocalStreamingAssetsPath, {10, 0}, {0.3f, 0}},
      {"web load path", InputMode::Touch, AssetLoadPathAndType::WebGLPath, {10, 5}, {0.3f, 0.15f}},
      {"mouse", InputMode::Mouse, AssetLoadPathAndType::WebGLPath, {10, 0}, {-0.3f, 0}},
  };
  for (const Case& c : cases) {
    Fresh();
    Input::SetMode(c.mode);
    GameSetting::assetLoadPathType = c.loadPath;
    const Vec3 before = Follow();
    OneFingerMove(c.delta, 0.1f, c.mode == InputMode::Mouse);
    const Vec3 after = Follow();
    // Compares the distance moved, so the start position does not enter into the expected values.
    ExpectXY(after - before, c.expected, c.name);
    EXPECT_FLOAT_EQ(after.z, -10) << c.name;
  }
}

TEST_F(CameraControlTest, ZoomFollowsTheGestureAndStaysWithinItsLimits) {
  enum class Gesture { Pinch, Wheel };
  struct Case {
    const char* name;
    InputMode mode;
    Gesture gesture;
    float amount;  // pinch: change of the fingers' distance in pixels; wheel: notches
    float dt;
    float expected;
  };
  // Size starts at 12 and ends between 6 and 23. At dt 0.1 a 10 px spread takes off 2, and at 0.2
  // it takes off 4. At 0.05 the target is 11 but only half the way is covered, giving 11.5. Web
  // mode turns the direction round. One wheel notch gives the full 2 even in a 0.01 frame.
  const Case cases[] = {
      // long frames (dt >= 0.1) jump straight to the target
      {"phone spread", InputMode::Touch, Gesture::Pinch, 10, 0.1f, 10},
      {"phone close", InputMode::Touch, Gesture::Pinch, -10, 0.1f, 14},
      {"phone spread, very long frame", InputMode::Touch, Gesture::Pinch, 10, 0.2f, 8},
      {"phone spread, half way", InputMode::Touch, Gesture::Pinch, 10, 0.05f, 11.5f},
      {"phone spread far", InputMode::Touch, Gesture::Pinch, 1000, 0.1f, 6},
      {"phone close far", InputMode::Touch, Gesture::Pinch, -1000, 0.1f, 23},
      {"web spread", InputMode::Web, Gesture::Pinch, 10, 0.1f, 14},
      {"web spread far", InputMode::Web, Gesture::Pinch, 1000, 0.1f, 23},
      {"web close far", InputMode::Web, Gesture::Pinch, -1000, 0.1f, 6},
      {"wheel up, short frame", InputMode::Mouse, Gesture::Wheel, 1, 0.01f, 10},
      {"wheel down, short frame", InputMode::Mouse, Gesture::Wheel, -1, 0.01f, 14},
      {"wheel up far", InputMode::Mouse, Gesture::Wheel, 3, 0.1f, 6},
      {"wheel down far", InputMode::Mouse, Gesture::Wheel, -3, 0.1f, 23},
  };
  for (const Case& c : cases) {
    Fresh();
    Input::SetMode(c.mode);
    if (c.gesture == Gesture::Pinch) {
      // Wide enough that closing by 1000 px still leaves the fingers 200 apart.
      const float start = 1200;
      Input::InjectTouch(0, TouchPhase::Began, kCentre - Vec2{start / 2, 0});
      Input::InjectTouch(1, TouchPhase::Began, kCentre + Vec2{start / 2, 0});
      // Puts both fingers on record; without this frame there is no earlier distance to compare,
      // and the size must not react yet.
      Frame(c.dt);
      EXPECT_FLOAT_EQ(vcam_->orthographicSize, 12) << c.name << ": fingers down only";
      const float end = start + c.amount;
      Input::InjectTouch(0, TouchPhase::Moved, kCentre - Vec2{end / 2, 0});
      Input::InjectTouch(1, TouchPhase::Moved, kCentre + Vec2{end / 2, 0});
    } else {
      Input::InjectScroll({0, c.amount});
    }
    Frame(c.dt);
    EXPECT_NEAR(vcam_->orthographicSize, c.expected, 1e-4f) << c.name;
  }
}

// The distance grows from 100 to 2500 px and returns to 100, far more than either limit needs.
// Touch meets 6 first and 23 later, web mode the other way round, so both extremes must be reached
// exactly and never passed.
TEST_F(CameraControlTest, KeepsPinchingWithinLimitsOverManyFrames) {
  for (InputMode mode : {InputMode::Touch, InputMode::Web}) {
    Fresh();
    Input::SetMode(mode);
    float lo = 1e9f, hi = -1e9f;
    float distance = 100;
    Input::InjectTouch(0, TouchPhase::Began, kCentre - Vec2{distance / 2, 0});
    Input::InjectTouch(1, TouchPhase::Began, kCentre + Vec2{distance / 2, 0});
    for (int i = 0; i < 120; ++i) {
      distance += i < 60 ? 40.0f : -40.0f;  // spread, then close again
      Input::InjectTouch(0, TouchPhase::Moved, kCentre - Vec2{distance / 2, 0});
      Input::InjectTouch(1, TouchPhase::Moved, kCentre + Vec2{distance / 2, 0});
      Frame(1.0f / 30);
      lo = std::min(lo, vcam_->orthographicSize);
      hi = std::max(hi, vcam_->orthographicSize);
    }
    EXPECT_FLOAT_EQ(lo, 6) << static_cast<int>(mode);
    EXPECT_FLOAT_EQ(hi, 23) << static_cast<int>(mode);
  }
}

TEST_F(CameraControlTest, IgnoresInputWhileALevelIsOpenOrThePointerIsOnTheUi) {
  // A mini-game level is open.
  game::LevelController::Instance().levelFlag = true;
  OneFingerMove({100, 0}, 0.1f, false);
  Lift(false);
  // These frames let the lifted finger disappear before the level closes; otherwise it could mix
  // with the next drag.
  Frame(0.1f);
  Frame(0.1f);
  ExpectXY(Follow(), {-2, 0}, "level open");
  game::LevelController::Instance().levelFlag = false;
  OneFingerMove({100, 0}, 0.1f, false);
  // 100 px at dt 0.1 are 3 units, so -2 becomes -5. This also proves that the same gesture was
  // really held back by the flag above.
  ExpectXY(Follow(), {-5, 0}, "level closed");

  // A finger on a button of the screen.
  Fresh();
  auto* canvas = GameObject::Create("Canvas");
  canvas->AddComponent<Canvas>();
  auto* buttonGo = GameObject::Create("Button", canvas->transform());
  auto* rect = buttonGo->AddComponent<RectTransform>();
  rect->SetSizeDelta({300, 300});
  buttonGo->AddComponent<Image>();
  buttonGo->AddComponent<Button>();
  // Confirms the setup first: if the button did not cover the point, the camera would move for a
  // reason unrelated to the rule.
  ASSERT_TRUE(EventSystem::IsPointerOverUI(kCentre));
  OneFingerMove({100, 0}, 0.1f, false);
  ExpectXY(Follow(), {-2, 0}, "finger on a button");
  Lift(false);
  Frame(0.1f);
  Frame(0.1f);
  Input::SetMode(InputMode::Mouse);
  Input::InjectScroll({0, 3});
  // The wheel has no position of its own, so the pointer is put on the button; three notches would
  // otherwise bring the size to 6.
  Input::InjectMouseMove(kCentre);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(vcam_->orthographicSize, 12) << "wheel over the UI";
}

TEST_F(CameraControlTest, ReleaseAfterDraggingPastTheBorderSnapsToTheConfinedView) {
  for (InputMode mode : {InputMode::Touch, InputMode::Web, InputMode::Mouse}) {
    Fresh();
    Input::SetMode(mode);
    const bool mouse = mode == InputMode::Mouse;
    auto* borderGo = GameObject::Create("CameraBorder");
    auto* border = borderGo->AddComponent<PolygonCollider2D>();
    // A box 20 wide and 30 high around the origin, large enough for the view at size 12.
    border->SetPoints({{-10, -15}, {10, -15}, {10, 15}, {-10, 15}});
    control_->SetCameraBorder(border);
    Frame(0.1f);
    ExpectXY(View(), {-2, 0}, "start view fits");

    // 1000 px at dt 0.1 is 30 units: far beyond the border's left edge on a phone and with the
    // mouse, beyond its right edge on the web.
    OneFingerMove({1000, 0}, 0.1f, mouse);
    const float followX = mode == InputMode::Web ? 28 : -32;
    // Half the view is 12 high and 12 * 540 / 960 = 6.75 wide, so its centre can go no further
    // than 10 - 6.75 = 3.25 from the middle.
    const float viewX = mode == InputMode::Web ? 3.25f : -3.25f;  // edge -/+ half the view width
    ExpectXY(Follow(), {followX, 0}, "dragged past");
    ExpectXY(View(), {viewX, 0}, "view held at the border");
    Lift(mouse);
    Frame(0.1f);
    if (!mouse) Frame(0.1f);  // the lifted finger counts for one more frame
    ExpectXY(Follow(), {viewX, 0}, "snapped back");
    Frame(0.1f);
    ExpectXY(Follow(), {viewX, 0}, "stays");

    // Without a border the view goes where the drag takes it.
    control_->ClearCameraBorder();
    OneFingerMove({100, 0}, 0.1f, mouse);
    // Starts from the snapped position: had the follow camera stayed at -32 or 28, this 3-unit
    // drag would end far from here.
    const float moved = viewX + (mode == InputMode::Web ? 3.0f : -3.0f);
    ExpectXY(View(), {moved, 0}, "no border");
  }
}
