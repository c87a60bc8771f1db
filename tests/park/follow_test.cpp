// The alternative park camera: pinch by the fingers' distance ratio, drag with a glide that slows
// down after release, and its fixed bounds, frame by frame on the simulated clock.
#include "park/follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "host/startup/game_components.h"
#include "host/startup/host_api.h"
#include "minigame/level_controller.h"
#include "park/start_cameras_fixture.h"

using namespace eng;
using game::Follow;

namespace {

constexpr Vec2 kCentre{540, 960};

class FollowTest : public camera_test::StartCamerasTest {
 protected:
  // An object carrying Follow on the start scene's cameras (the park camera is not made).
  void Fresh() override {
    StartCamerasTest::Fresh();
    follow_ = GameObject::Create("Follow")->AddComponent<Follow>();
    Input::SetMode(InputMode::Mouse);
  }
  // The rendering camera takes a lens size (one idle frame for the brain to copy it), and the
  // follow camera a position.
  void Setup(float renderSize, Vec2 at) {
    vcam_->orthographicSize = renderSize;
    Frame(0.25f);
    ASSERT_FLOAT_EQ(cam_->orthographicSize, renderSize);
    vcam_->transform()->SetPosition({at.x, at.y, -10});
  }

  Vec3 At() const { return vcam_->transform()->position(); }
  static void Press(Vec2 p) {
    Input::InjectMouseMove(p);
    Input::InjectMouseButton(0, true);
  }

  Follow* follow_ = nullptr;
};

}  // namespace

TEST_F(FollowTest, StartsAtItsOwnPositionAndSize) {
  EXPECT_EQ(At(), (Vec3{2, 0, -10}));
  EXPECT_FLOAT_EQ(vcam_->orthographicSize, 12);
}

TEST_F(FollowTest, ADragMovesWithThePointerThenGlidesSlowerEachFrameUntilBelowOneUnitPerSecond) {
  // Rendering size 6 on a 1920-px-high screen: 160 px are one world unit.
  Setup(6, {2, 0});
  struct Step {
    const char* what;
    enum { Press, Move, Release, Idle } input;
    float pointerX;  // pixels from the centre
    float x;         // the follow camera afterwards
    float speedX;    // the remembered speed afterwards
  };
  // dt 0.25: a glide frame keeps 0.1^0.25 of the speed and moves by the kept speed * dt.
  const float keep = std::pow(0.1f, 0.25f);
  const float v1 = -8 * keep, v2 = v1 * keep, v3 = v2 * keep;
  const Step steps[] = {
      {"press", Step::Press, 0, 2, 0},
      {"two units left in a quarter second", Step::Move, -320, 4, -8},
      {"held still: no move, the speed is kept", Step::Move, -320, 4, -8},
      {"release: the first glide frame", Step::Release, -320, 4 - v1 * 0.25f, v1},
      {"second glide frame", Step::Idle, 0, 4 - (v1 + v2) * 0.25f, v2},
      {"third glide frame", Step::Idle, 0, 4 - (v1 + v2 + v3) * 0.25f, v3},
      {"0.8 units per second is below one: stops", Step::Idle, 0, 4 - (v1 + v2 + v3) * 0.25f, 0},
      {"stays", Step::Idle, 0, 4 - (v1 + v2 + v3) * 0.25f, 0},
  };
  for (const Step& s : steps) {
    switch (s.input) {
      case Step::Press: Press(kCentre); break;
      case Step::Move: Input::InjectMouseMove(kCentre + Vec2{s.pointerX, 0}); break;
      case Step::Release: Input::InjectMouseButton(0, false); break;
      case Step::Idle: break;
    }
    Frame(0.25f);
    EXPECT_NEAR(At().x, s.x, 1e-4f) << s.what;
    EXPECT_NEAR(At().y, 0, 1e-6f) << s.what;
    EXPECT_NEAR(follow_->speed().x, s.speedX, 1e-4f) << s.what;
  }
}

TEST_F(FollowTest, EveryDragMoveStaysWithinTheFixedBounds) {
  struct Case {
    const char* what;
    float renderSize;
    Vec2 start;
    Vec2 pointer;  // pixels moved in one frame
    Vec2 expected;
  };
  // Portrait 1080x1920: h = size * 0.5625.
  const Case cases[] = {
      {"inside", 6, {2, 0}, {-640, 0}, {6, 0}},
      {"held at the right edge, 10 - 3.375", 6, {2, 0}, {-1000, 0}, {6.625f, 0}},
      {"held at the bottom edge, -12.5 + 6", 6, {2, 0}, {0, 1600}, {2, -6.5f}},
      {"a view above size 12 stays at y 0", 15, {0.3f, 0.4f}, {-64, 0}, {1.3f, 0}},
      {"a view wider than the bounds sits in their middle", 20, {0.3f, 0.4f}, {-64, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    Fresh();
    Setup(c.renderSize, c.start);
    Press(kCentre);
    Frame(0.25f);
    Input::InjectMouseMove(kCentre + c.pointer);
    Frame(0.25f);
    EXPECT_NEAR(At().x, c.expected.x, 1e-4f) << c.what;
    EXPECT_NEAR(At().y, c.expected.y, 1e-4f) << c.what;
  }
}

TEST_F(FollowTest, APinchScalesByTheStartDistanceOverTheCurrentOneAndPlacesTheCamera) {
  struct Case {
    const char* what;
    float startSize;
    float startDistance, distance;  // pixels between the fingers
    float size;                     // after one moved frame
    Vec2 at;                        // from (2, 3)
  };
  const Case cases[] = {
      // up to size 12: x within -9 + h .. 9 - h; y within -11.5 + s .. 11.5 - s, empty for the
      // rendering size 12 (y 0)
      {"spread a quarter", 12, 400, 500, 11.8f, {2, 0}},
      {"spread to the limit (rendering size 6.5: y within -5 .. 5)", 6.5f, 400, 4000, 6, {2, 3}},
      // above 12: y within -19 + size .. 22 - size
      {"close to half", 12, 400, 200, 13, {9 - 13 * 0.5625f, 3}},
      {"close to the limit", 12, 400, 40, 20, {0, 2}},
  };
  for (const Case& c : cases) {
    Fresh();
    Input::SetMode(InputMode::Touch);
    Setup(12, {2, 3});
    vcam_->orthographicSize = c.startSize;
    // Finger 0 stays put, so the drag does not move the camera.
    const Vec2 f0 = kCentre - Vec2{200, 0};
    Input::InjectTouch(0, TouchPhase::Began, f0);
    Input::InjectTouch(1, TouchPhase::Began, f0 + Vec2{c.startDistance, 0});
    Frame(0.1f);
    EXPECT_FLOAT_EQ(vcam_->orthographicSize, c.startSize) << c.what << ": the first frame takes the start line";
    EXPECT_FLOAT_EQ(follow_->initLine.x, -c.startDistance) << c.what;
    Input::InjectTouch(1, TouchPhase::Moved, f0 + Vec2{c.distance, 0});
    Frame(0.1f);
    EXPECT_NEAR(vcam_->orthographicSize, c.size, 1e-4f) << c.what;
    EXPECT_NEAR(At().x, c.at.x, 1e-4f) << c.what;
    EXPECT_NEAR(At().y, c.at.y, 1e-4f) << c.what;
  }
  // Fingers held apart keep scaling each frame; lifting one ends the pinch.
  Fresh();
  Input::SetMode(InputMode::Touch);
  const Vec2 f0 = kCentre - Vec2{200, 0};
  Input::InjectTouch(0, TouchPhase::Began, f0);
  Input::InjectTouch(1, TouchPhase::Began, f0 + Vec2{400, 0});
  Frame(0.1f);
  Input::InjectTouch(1, TouchPhase::Moved, f0 + Vec2{500, 0});
  Frame(0.1f);
  Frame(0.1f);
  EXPECT_NEAR(vcam_->orthographicSize, 11.6f, 1e-4f) << "held";
  Input::InjectTouch(1, TouchPhase::Ended, f0 + Vec2{500, 0});
  Frame(0.1f);
  Frame(0.1f);
  EXPECT_EQ(follow_->initLine, (Vec2{0, 0}));
}

TEST_F(FollowTest, TestModeHoldsTheSizeWithinItsLimits) {
  for (const auto& [testSize, expected] : std::vector<std::pair<float, float>>{{2, 6}, {9, 9}, {30, 20}}) {
    follow_->isTest = true;
    follow_->testSize = testSize;
    Frame(0.1f);
    EXPECT_FLOAT_EQ(vcam_->orthographicSize, expected) << testSize;
  }
}

TEST_F(FollowTest, IgnoresInputWhileALevelIsOpenAndAFrameWithoutTimeMovesNothing) {
  Setup(6, {2, 0});
  game::LevelController::Instance().levelFlag = true;
  Press(kCentre);
  Frame(0.25f);
  Input::InjectMouseMove(kCentre + Vec2{-320, 0});
  Frame(0.25f);
  EXPECT_FLOAT_EQ(At().x, 2) << "level open";
  game::LevelController::Instance().levelFlag = false;

  Fresh();
  Setup(6, {2, 0});
  Press(kCentre);
  Frame(0.25f);
  Input::InjectMouseMove(kCentre + Vec2{-320, 0});
  Frame(0);
  EXPECT_FLOAT_EQ(At().x, 2) << "no time";
  EXPECT_TRUE(std::isfinite(follow_->speed().x));
  Frame(0.25f);
  EXPECT_NEAR(At().x, 4, 1e-4f) << "the next timed frame measures the whole move";
}
