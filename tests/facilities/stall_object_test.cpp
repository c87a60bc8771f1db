// The stalls in the park scene: art by level, the camera flight with the pop and the stars after
// an unlock, and the bubble collected by a tap or by the timer, paid once.
#include <gtest/gtest.h>

#include "app/event_service.h"
#include "economy/main_manager.h"
#include "economy/prop_item_system.h"
#include "ui/main_panel.h"
#include "engine/camera.h"
#include "facilities/facility_components.h"
#include "facilities/stall_system.h"
#include "park/map_controller.h"
#include "park/map_obj.h"
#include "park/popup_fixture.h"

using game::AStallsObject;
using game::StallSystem;

namespace {

// The helpers look up the scene object and its data anew at each call. The data comes from the
// player's map and not from the scene, so Stall can still be read after the park has moved to
// another map.
class StallSceneTest : public popup_test::PopupTest {
 protected:
  // Returns void because the ASSERT macros leave a function with a plain return, which a function
  // with a result could not use.
  void EnterMap1() {
    Start();
    ASSERT_NO_FATAL_FAILURE(EnterMapAndWait(1));
    Res().scoreNum = 100000;
  }
  // The park alone: no screen lies over it.
  static void HideScreens() {
    // The canvas's direct children are switched off, not the canvas itself. Without a canvas there
    // is nothing to hide and the call does nothing.
    if (eng::Transform* canvas = game::UISystem::Instance().canvasTransform())
      for (int i = 0; i < canvas->childCount(); ++i) canvas->GetChild(i)->gameObject()->SetActive(false);
  }
  static AStallsObject* Scene(int position) {
    return game::MapController::Instance().currentMapObj->stallObjectDic.at(position);
  }
  // Positions count from 1 and the list from 0, so position 1 is index 0. A position outside the
  // list throws.
  static std::shared_ptr<game::StallData> Stall(int position) {
    return Map(1)->stallDatas.at(static_cast<size_t>(position - 1));
  }
  static std::string Art(AStallsObject* s) { return s->stallImage->GetComponent<eng::SpriteRenderer>()->spritePath(); }
  // Drops the depth and keeps the screen x and y, the form in which PressAt takes a press.
  static eng::Vec2 ScreenOf(eng::Transform* t) {
    const eng::Vec3 p = eng::Camera::main()->WorldToScreenPoint(t->position());
    return {p.x, p.y};
  }
  static eng::Transform* Camera() { return eng::GameObject::Find("VirtualCamera")->transform(); }
};

}  // namespace

TEST_F(StallSceneTest, AnUnlockFliesTheCameraToTheStallPopsItAndPlaysBothStarsTwice) {
  EnterMap1();
  AStallsObject* scene = Scene(1);
  int redDots = 0;
  // The callback holds a reference to the local counter, so it must be removed before the test
  // returns.
  game::EventService::Instance().Listen(game::Events::CallStallRedDotUpdate, this, "count", [&] { ++redDots; });
  ASSERT_TRUE(StallSystem::Instance().Unlock(*Stall(1)));
  EXPECT_FALSE(StallSystem::Instance().virtualCameraMove) << "the scene stall took the flag";
  EXPECT_GE(redDots, 1);
  game::EventService::Instance().RemoveEvent<>(game::Events::CallStallRedDotUpdate, this, "count");
  Frames(1);
  EXPECT_FALSE(scene->frame->activeSelf());
  EXPECT_TRUE(scene->stallImage->activeSelf());
  EXPECT_EQ(Art(scene), "Assets/HotUpdate/Arts/Scene01/MapStall/StallLv1.png");
  EXPECT_TRUE(scene->leftAnimation->gameObject()->activeSelf());
  EXPECT_TRUE(scene->rightAnimation->gameObject()->activeSelf());
  // The stall's position is read before the flight and serves as the place where the camera must
  // arrive within 0.35 s.
  const eng::Vec3 at = scene->stallImage->transform()->position();
  Seconds(0.35f);
  EXPECT_NEAR(Camera()->position().x, at.x, 1e-3);
  EXPECT_NEAR(Camera()->position().y, at.y, 1e-3);
  // About 0.55 s after the unlock the stall must be visibly enlarged, and by 0.95 s it must be
  // back at its normal size.
  Seconds(0.2f);
  EXPECT_GT(scene->stallImage->transform()->localScale().x, 1.05f) << "popping out";
  Seconds(0.4f);
  EXPECT_NEAR(scene->stallImage->transform()->localScale().x, 1.0f, 1e-3);
  // Each star animation lasts 1 s and plays twice.
  Seconds(0.5f);
  // About 1.45 s have passed, which is after the first play ends at 1 s and before the second ends
  // at 2 s. The next check, at about 2.45 s, lies past both.
  EXPECT_TRUE(scene->leftAnimation->gameObject()->activeSelf()) << "second play";
  Seconds(1);
  EXPECT_FALSE(scene->leftAnimation->gameObject()->activeSelf());
  EXPECT_FALSE(scene->rightAnimation->gameObject()->activeSelf());
}

TEST_F(StallSceneTest, TheArtFollowsTheLevel) {
  EnterMap1();
  AStallsObject* scene = Scene(1);
  struct Case {
    int32_t level;
    const char* art;
  };
  // The levels sit on both sides of each change of art: 1 and 2 share the first, 3 to 5 the
  // second, and 6 has the third.
  for (const Case c : {Case{1, "StallLv1"}, Case{2, "StallLv1"}, Case{3, "StallLv2"}, Case{5, "StallLv2"}, Case{6, "StallLv3"}})
    EXPECT_EQ(scene->ArtPath(c.level), std::string("Assets/HotUpdate/Arts/Scene01/MapStall/") + c.art + ".png");
  // Levels just outside 1 to 6 have no art and give an empty path.
  EXPECT_EQ(scene->ArtPath(0), "");
  EXPECT_EQ(Scene(1)->ArtPath(7), "");

  ASSERT_TRUE(StallSystem::Instance().Unlock(*Stall(1)));
  // The level is set to just below a change of art, so the one upgrade from 2 to 3 must swap the
  // picture. The step from 5 to 6 below does the same for the last one.
  Stall(1)->SetLevel(2);
  game::MainManager::Instance().AddItem("1001", 1000);
  ASSERT_TRUE(StallSystem::Instance().Upgrade(*Stall(1), 20));
  Frames(2);
  EXPECT_EQ(Art(scene), "Assets/HotUpdate/Arts/Scene01/MapStall/StallLv2.png");
  Stall(1)->SetLevel(5);
  ASSERT_TRUE(StallSystem::Instance().Upgrade(*Stall(1), 60));
  Frames(2);
  EXPECT_EQ(Art(scene), "Assets/HotUpdate/Arts/Scene01/MapStall/StallLv3.png");
}

TEST_F(StallSceneTest, ATappedBubblePaysOnceAfterItsPopAndTheTimerThenPaysNothing) {
  EnterMap1();
  AStallsObject* scene = Scene(1);
  ASSERT_TRUE(StallSystem::Instance().Unlock(*Stall(1)));
  Seconds(1);
  // The earning is read before the bubble is collected, so the payment is compared with the amount
  // due at that moment.
  const int32_t earning = StallSystem::Instance().Earnings(*Stall(1)).value();
  Stall(1)->SetBubbleStatus(1);
  ASSERT_TRUE(scene->bubbleAnimation->activeSelf());
  const int32_t before = Res().bankNoteNum;
  // Two seconds is well inside the five-second wait, so the timer is still pending when the tap
  // comes.
  Seconds(2);
  // A press on a screen over the bubble is the screen's.
  EXPECT_FALSE(game::StallBubbleEvent::PressAt(ScreenOf(scene->bubbleAnimation->transform())));
  HideScreens();
  // A press beside the bubble picks nothing.
  eng::Vec2 beside = ScreenOf(scene->bubbleAnimation->transform());
  // Moves the press 400 to the side on the screen. It comes after the screens are hidden, so the
  // refusal is due to the distance and not to a screen on top.
  beside.x += 400;
  EXPECT_FALSE(game::StallBubbleEvent::PressAt(beside));
  ASSERT_TRUE(game::StallBubbleEvent::PressAt(ScreenOf(scene->bubbleAnimation->transform())));
  // The bubble is still unpaid 0.15 s after the tap and paid by 0.25 s, so the payment belongs to
  // the end of the pop and not to the press.
  Seconds(0.15f);
  EXPECT_EQ(Stall(1)->bubbleStatus, 1) << "paid when the pop ends";
  Seconds(0.1f);
  EXPECT_EQ(Stall(1)->bubbleStatus, 0);
  EXPECT_EQ(Res().bankNoteNum, before + earning);
  EXPECT_FALSE(scene->bubbleAnimation->activeSelf());
  // With these four seconds the bubble is more than 6 s old, past the 5.2 s at which the timer
  // would have paid.
  Seconds(4);
  EXPECT_EQ(Res().bankNoteNum, before + earning) << "the timer finds no bubble";
}

TEST_F(StallSceneTest, AnUntappedBubblePulsesAfterFiveSecondsAndPaysOnceAtTheEndOfThePulse) {
  EnterMap1();
  AStallsObject* scene = Scene(1);
  ASSERT_TRUE(StallSystem::Instance().Unlock(*Stall(1)));
  Seconds(1);
  // The icons fly to the main screen's banknote counter.
  ASSERT_NE(Open<game::MainPanel>(game::PanelType::MainPanel, nullptr, 0.5f), nullptr);
  eng::Transform* counter = game::PropItemSystem::GetTargetPropItemParent(game::PropItemType::Paper);
  ASSERT_NE(counter, nullptr);
  auto icons = [counter] {
    std::vector<game::PropFlyItem*> found;
    counter->gameObject()->GetComponentsInChildren(found);
    return found.size();
  };
  // Waits until no icon is left under the counter, so the three counted at the end can only come
  // from this bubble.
  ASSERT_TRUE(RunUntil([&] { return icons() == 0; }, 600));
  const int32_t earning = StallSystem::Instance().Earnings(*Stall(1)).value();
  Stall(1)->SetBubbleStatus(1);
  const int32_t before = Res().bankNoteNum;
  // The transform is kept because the bubble is switched off after payment, not destroyed, and its
  // scale is still read then.
  eng::Transform* bubble = scene->bubbleAnimation->transform();
  // The steps add up to 4.95, 5.05, 5.15 and 5.2 s. The pulse runs from 5 to 5.2 s, shrinking
  // towards 0.8 and growing back to 1, and the payment falls at its end.
  Seconds(4.95f);
  EXPECT_NEAR(bubble->localScale().x, 1.0f, 1e-4) << "still waiting";
  Seconds(0.1f);
  EXPECT_LT(bubble->localScale().x, 0.95f) << "pulsing towards 0.8";
  EXPECT_EQ(Stall(1)->bubbleStatus, 1);
  Seconds(0.1f);
  EXPECT_EQ(Stall(1)->bubbleStatus, 1) << "paid only when the pulse is back at 1, at 5.2 s";
  EXPECT_EQ(Res().bankNoteNum, before);
  Seconds(0.05f);
  EXPECT_EQ(Stall(1)->bubbleStatus, 0);
  EXPECT_EQ(Res().bankNoteNum, before + earning);
  EXPECT_FALSE(scene->bubbleAnimation->activeSelf());
  // The scale must be back at 1 so that the next bubble does not appear shrunken.
  EXPECT_NEAR(bubble->localScale().x, 1.0f, 1e-4);
  EXPECT_TRUE(RunUntil([&] { return icons() == 3; }, 60)) << "three banknote icons fly";
  Seconds(3);
  EXPECT_EQ(Res().bankNoteNum, before + earning) << "paid once";
}

TEST_F(StallSceneTest, LeavingTheMapDuringTheWaitCollectsNothing) {
  EnterMap1();
  ASSERT_TRUE(StallSystem::Instance().Unlock(*Stall(1)));
  Seconds(1);
  Stall(1)->SetBubbleStatus(1);
  const int32_t before = Res().bankNoteNum;
  // The map is left two seconds into the wait, while the timer is still running.
  Seconds(2);
  auto task = game::MapController::Instance().EnterMap(Map(2));
  ASSERT_TRUE(RunUntil([&] { return task.IsDone(); }));
  // At least 8 s have now passed since the bubble appeared, so a timer that survived the change of
  // map would have paid by now.
  Seconds(6);
  EXPECT_EQ(Stall(1)->bubbleStatus, 1) << "the bubble waits for the map's next visit";
  EXPECT_EQ(Res().bankNoteNum, before);
}
