// Finding props: taps on the tap pictures with their cooldown, the magnifier's short press, the
// cover sprites, the scrolling with its clamp and glide.
#include <cmath>

#include "engine/audio.h"
#include "minigame/minigame_fixture.h"

namespace {

using minigametest::MinigameTest;
// Tells accepted presses from refused ones: a press that passes the cooldown plays this clip even
// when it hits no prop, and a refused one stays silent.
constexpr const char* kFindClip = "Assets/HotUpdate/Audio/FindFaultSound.mp3";

int Finds() { return static_cast<int>(game::QuickSpotSystem::Instance().count); }

// The timer starts at 2, above the one-second limit, so the first tap counts and restarts it.
// Sixteen frames later, at about 0.25 s, a tap is refused; 64 more bring it to about 1.25 s and
// the same prop is found.
TEST_F(MinigameTest, TapsFindOncePerSecond) {
  ASSERT_TRUE(Enter("1003"));
  EXPECT_EQ(LC().countTime, 2.0f);
  Press(ScreenOf(Prop(0)), 0);
  EXPECT_TRUE(Collected(0));
  EXPECT_FALSE(Prop(0)->GetComponent<eng::Collider2D>()->enabled()) << "a found prop takes no more presses";
  Steps(16);  // a quarter second
  Press(ScreenOf(Prop(1)), 0);
  EXPECT_FALSE(Collected(1)) << "within the second after a find";
  Steps(64);
  Press(ScreenOf(Prop(1)), 0);
  EXPECT_TRUE(Collected(1));
  Steps(40);
  // Both finds must reach the running count and the level's stored record, not just the flags on
  // the props.
  EXPECT_EQ(Finds(), 2);
  EXPECT_EQ(Record("1003")->quickSpotPropDatas.size(), 2u);
}

TEST_F(MinigameTest, APressBesideThePropsSpendsTheCooldownOnLevelThreeButNotAtFourStart) {
  ASSERT_TRUE(Enter("1003"));
  eng::AudioLog::Clear();
  // An empty spot of the picture: between the prop rows.
  const eng::Vec2 beside = ScreenOf(eng::Vec3{2, 0, 0});
  Press(beside, 0);
  Steps(8);
  EXPECT_EQ(eng::AudioLog::Count(kFindClip), 1);
  EXPECT_EQ(LC().countTime < 1, true);
  Press(ScreenOf(Prop(0)), 0);
  EXPECT_FALSE(Collected(0)) << "the miss restarted the cooldown";
  LC().ExitLevel();

  ASSERT_TRUE(Enter("1004"));
  EXPECT_EQ(LC().countTime, 1.0f);
  // Cleared again so that the count covers level 1004 alone.
  eng::AudioLog::Clear();
  Press(beside, 0);
  Steps(8);
  EXPECT_EQ(eng::AudioLog::Count(kFindClip), 0) << "countTime 1 is not above 1";
  Press(ScreenOf(Prop(0)), 0);
  EXPECT_TRUE(Collected(0)) << "the first prop tap is accepted";
}


class MagnifierTest : public MinigameTest {
 protected:
  // Drags the magnifier from wherever it now is onto a prop. The drag has to outlast a short
  // press, or letting go would already find the prop before the test makes its own press.
  void OverProp(size_t i) {
    const eng::Vec2 from = ScreenOf(Magnifier());
    const eng::Vec2 to = ScreenOf(Prop(i));
    DragTo(from, to, 30);
    Steps(8);
  }
};

// The limit lies between 12 frames (0.1875 s), which still finds, and 13 frames (about 0.203 s),
// which does not. A change to the limit or to the frame length moves this edge.
TEST_F(MagnifierTest, AShortPressOverAnUnfoundPropFindsItALongerOneOnlyMoves) {
  struct Case {
    int heldFrames;  // frames of 1/64 s
    bool finds;
  } cases[] = {{0, true}, {9, true}, {12, true}, {13, false}, {19, false}};
  ASSERT_TRUE(Enter("1001"));
  size_t prop = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heldFrames);
    OverProp(prop);
    EXPECT_FALSE(Collected(prop)) << "the drag there is a long press";
    LC().countTime = 0;  // the tap cooldown does not apply to the magnifier
    Press(ScreenOf(Magnifier()), c.heldFrames);
    EXPECT_EQ(Collected(prop), c.finds);
    // Moves on only after a find: holds of 0, 9 and 12 frames use up props 0, 1 and 2, and both
    // longer holds are then tried on prop 3, which is still unfound.
    if (c.finds) {
      EXPECT_FALSE(Prop(prop)->GetComponent<eng::Collider2D>()->enabled());
      ++prop;
    }
  }
}

// The magnifier is pressed where the level puts it, so this relies on its starting place in level
// 1002 being clear of the props.
TEST_F(MagnifierTest, NothingIsFoundBesideAProp) {
  ASSERT_TRUE(Enter("1002"));
  Press(ScreenOf(Magnifier()), 0);
  Steps(8);
  for (size_t i = 0; i < QS().levelProps.size(); ++i) EXPECT_FALSE(Collected(i));
}

TEST_F(MagnifierTest, CoversTurnSeeThroughUnderTheMagnifier) {
  ASSERT_TRUE(Enter("1001"));
  eng::Transform* cover = LC().currentLevelObj->transform()->Find("Bg/DisplayImage/LevelGate1");
  ASSERT_NE(cover, nullptr);
  auto* sprite = cover->gameObject()->GetComponent<eng::SpriteRenderer>();
  EXPECT_EQ(sprite->color.a, 1.0f);
  DragTo(ScreenOf(Magnifier()), ScreenOf(cover->gameObject()), 20);
  Steps(8);
  EXPECT_FLOAT_EQ(sprite->color.a, 0.3f);
  // Moving the magnifier away must bring the cover back to full opacity, so the fade is not a
  // one-way change.
  DragTo(ScreenOf(Magnifier()), ScreenOf(eng::Vec3{0, -4, 0}), 20);
  Steps(8);
  EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);
}

TEST_F(MagnifierTest, NoFindWhileTheHintListIsShown) {
  ASSERT_TRUE(Enter("1001"));
  OverProp(0);
  game::UISystem::Instance().OpenPanelDetached(game::PanelType::LevelTipPopup);
  // The panel opens detached, so frames are run until it is really shown; pressing earlier would
  // test the wrong state.
  ASSERT_TRUE(RunUntil([] { return game::UISystem::Instance().CachedShown(game::PanelType::LevelTipPopup) != nullptr; }));
  // The list covers the screen: the press goes straight to the scene as a direct call would.
  auto* glass = Magnifier()->GetComponent<game::DragMagnifyingGlass>();
  eng::PointerEventData e;
  e.worldPosition = Magnifier()->transform()->position();
  // Down and up follow each other with no frame between them, a hold that finds the prop in the
  // short-press test. The shown list is therefore what prevents the find.
  glass->OnPointerDown(e);
  glass->OnPointerUp(e);
  EXPECT_FALSE(Collected(0));
}

// ------------------------------------------------------------------ scrolling

TEST_F(MinigameTest, ThePictureScrollsWithinItsBoundsAndGlides) {
  ASSERT_TRUE(Enter("1003"));
  eng::Transform* bg = LC().currentLevelObj->bg;
  auto* follow = bg->gameObject()->GetComponent<game::QuickSpotFollow>();
  ASSERT_NE(follow, nullptr);
  const float y = bg->position().y;
  // A long fling to the left: the picture stops at its bound.
  DragTo(ScreenOf(eng::Vec3{3.5f, 0.2f, 0}), ScreenOf(eng::Vec3{-3.5f, 0.2f, 0}), 4);
  // About 1.9 seconds, in which a glide keeps less than half a percent of its starting speed.
  Steps(120);
  const float h = 7.0f * 1080.0f / 1920.0f;
  EXPECT_NEAR(h, 3.9375f, 1e-6);
  // Half the view is 3.9375 units wide, so the picture's centre can go no further than 6.45 -
  // 3.9375 = 2.5125 to either side.
  EXPECT_NEAR(bg->position().x, -6.45f + h, 1e-4);
  EXPECT_EQ(bg->position().y, y) << "the height never changes";
  EXPECT_FALSE(follow->isTag) << "the glide has ended";
  // Back to the right by hand: the clamp holds at the other bound.
  for (int i = 0; i < 3; ++i) DragTo(ScreenOf(eng::Vec3{-3.5f, 0.2f, 0}), ScreenOf(eng::Vec3{3.5f, 0.2f, 0}), 4);
  Steps(120);
  EXPECT_NEAR(bg->position().x, 6.45f - h, 1e-4);
}

TEST_F(MinigameTest, TheGlideStartsFromTheLastDragVelocityAndDecaysByFivePercentASecond) {
  ASSERT_TRUE(Enter("1001"));
  auto* follow = LC().currentLevelObj->bg->gameObject()->GetComponent<game::QuickSpotFollow>();
  // No half view and very distant bounds take the clamp out of play, so the movement measured
  // below is the glide alone.
  follow->cameraHalfWidth = 0;
  follow->minPosX = -1000;
  follow->maxPosX = 1000;
  // Sets up the state after a drag is released: flag holds the last drag velocity and Speed is
  // empty, so the speed seen later must have been taken from flag.
  follow->flag = {100, 0, 0};
  follow->Speed = {};
  follow->flagMoveSpeed = true;
  follow->isTag = true;
  const float x0 = follow->transform()->position().x;
  Steps(64);  // one second
  // Each second leaves 5 percent of the speed, so 100 becomes 5 after 64 frames. The distance
  // covered meanwhile is about 95 / ln 20, or 32 units, well over the 20 asked for below.
  EXPECT_NEAR(follow->Speed.x, 100 * 0.05f, 1e-2) << "0.05 to the power of the elapsed time";
  EXPECT_GT(follow->transform()->position().x, x0 + 20);
  // At 104 frames in total the speed would be about 0.77, under the cut-off of 1, so it is set to
  // zero instead of creeping on.
  Steps(40);  // 100 * 0.05^1.625 < 1
  EXPECT_EQ(follow->Speed.x, 0.0f) << "below 1 u/s the glide stops";
  EXPECT_EQ(follow->flag.x, 0.0f);
  EXPECT_FALSE(follow->isTag);
}

TEST_F(MinigameTest, TheClampCentresAViewWiderThanThePictureAndAZeroFrameTimeStillFollows) {
  ASSERT_TRUE(Enter("1001"));
  auto* follow = LC().currentLevelObj->bg->gameObject()->GetComponent<game::QuickSpotFollow>();
  // With this level's bounds, a half view of 3.9375 leaves 0.6625 of travel to each side. A half
  // view of 8 is wider than the picture, so the lower limit would pass the upper one; the result
  // is then 0 whatever the input.
  struct Case {
    float half, in, out;
  } cases[] = {{3.9375f, 5, 0.6625f}, {3.9375f, -5, -0.6625f}, {3.9375f, 0.3f, 0.3f}, {8, 2, 0}, {8, -2, 0}};
  for (const auto& c : cases) {
    follow->cameraHalfWidth = c.half;
    EXPECT_NEAR(follow->ClampX(c.in), c.out, 1e-5) << c.half << " " << c.in;
  }
  // A drag event in a frame of no time moves by the finger and computes no speed.
  Press(ScreenOf(eng::Vec3{0, -2, 0}), 0);  // the pointer rests over the picture
  // Set after the press and followed by a direct OnDrag call with no frame stepped, so the zero is
  // still in place when the speed would be worked out. Dividing by it would give an infinite or
  // undefined speed that the glide could carry on.
  eng::Time::state().delta = 0;
  follow->cameraHalfWidth = 3.9375f;
  // Stands in for the start of a drag: the handler measures the finger's movement from
  // prevMousePos, here 0.25 units.
  follow->mouseIsDrag = true;
  follow->prevMousePos = ScreenOf(eng::Vec3{0, 0, 0});
  follow->Speed = {};
  eng::PointerEventData e;
  e.position = ScreenOf(eng::Vec3{0.25f, 0, 0});
  const float x0 = follow->transform()->position().x;
  follow->OnDrag(e);
  EXPECT_NEAR(follow->transform()->position().x, x0 + 0.25f, 1e-4);
  EXPECT_TRUE(std::isfinite(follow->Speed.x));
  EXPECT_EQ(follow->Speed.x, 0.0f);
}

}  // namespace

namespace {

TEST_F(MinigameTest, TheBalloonFliesOffWhenPressedAndStaysHiddenOnceItsPropIsFound) {
  ASSERT_TRUE(Enter("1003"));
  auto* three = dynamic_cast<game::LevelThreeObj*>(LC().currentLevelObj.get());
  ASSERT_NE(three, nullptr);
  ASSERT_NE(three->balloon, nullptr);
  // This pointer is used again after the level is left and re-entered, so the test depends on the
  // picture's objects outliving the exit.
  eng::GameObject* balloon = three->balloon->gameObject();
  ASSERT_TRUE(balloon->activeSelf());
  LC().countTime = 0;  // the balloon obeys no cooldown
  Press(ScreenOf(balloon), 0);
  Steps(64);
  EXPECT_TRUE(balloon->activeSelf()) << "two seconds of flight";
  // 144 frames, or 2.25 seconds, since the press: just past the end of the flight, while the check
  // at one second was well inside it.
  Steps(80);
  EXPECT_FALSE(balloon->activeSelf());
  LC().ExitLevel();

  // Shown again for the next visit; a record holding prop 100314 hides it at set-up.
  balloon->SetActive(true);
  auto found = QS().CreatePropData("100314");
  found->isCollected = true;
  Record("1003")->quickSpotPropDatas.push_back(found);
  ASSERT_TRUE(Enter("1003"));
  EXPECT_FALSE(balloon->activeSelf());
  // The very record stored with the player, not a copy with equal values, must take the prop's
  // place in the level's list, and its collider is off from the start.
  EXPECT_EQ(QS().levelProps[13], found);
  EXPECT_FALSE(Prop(13)->GetComponent<eng::Collider2D>()->enabled());
}

}  // namespace
