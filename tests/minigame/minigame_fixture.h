/*
 * Lets a test play the mini-game through the real controller and touch input. Enter starts the
 * level as a task and steps frames until its props, hooks and strip are ready; Press and DragTo
 * then feed touches into the engine frame by frame. The helpers keep no state of their own and
 * read the game's singletons and the player's records at each call. Enter has to succeed before
 * props are pressed or read.
 */
#pragma once
// A quiet park with the mini-game at hand: enter a level, open its screen, press its props.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/engine.h"
#include "minigame/level_controller.h"
#include "minigame/level_objs.h"
#include "minigame/level_popup.h"
#include "minigame/quick_spot_system.h"
#include "park/park_scene_fixture.h"

namespace minigametest {

// The helpers are static, so the captureless lambdas given to RunUntil can call them.
class MinigameTest : public parktest::ParkSceneTest {
 protected:
  // The park scene must stand before it can be quieted; a fatal failure here keeps the test body
  // from running.
  void SetUp() override {
    ParkSceneTest::SetUp();
    ASSERT_TRUE(QuietPark());
  }

  static game::LevelController& LC() { return game::LevelController::Instance(); }
  static game::QuickSpotSystem& QS() { return game::QuickSpotSystem::Instance(); }
  // Returns the player's own record, so changes to it reach the game; null when no record has the
  // id.
  static std::shared_ptr<game::QuickSpotLevelData> Record(const std::string& id) {
    for (auto& l : Player().quickSpotLevelDatas)
      if (l->id == id) return l;
    return nullptr;
  }
  static eng::VirtualCamera* VCam() { return eng::GameObject::Find("VirtualCamera")->GetComponent<eng::VirtualCamera>(); }

  // Enters the level as its card does and waits for the picture and its hooks.
  static bool Enter(const std::string& id, bool withScreen = true) {
    auto record = Record(id);
    if (!record) return false;
    // The task needs frames to get on, and RunUntil below supplies them.
    eng::FireAndForget(EnterTask(record, withScreen), "test enter");
    return RunUntil([withScreen] {
      if (!LC().currentLevelObj || QS().objects.empty()) return false;
      // The null checks come first, as the screen and its content appear later than the level. A
      // strip is complete when it has one row for each prop.
      if (withScreen && (!Screen() || !Screen()->content || Screen()->content->childCount() != static_cast<int>(QS().objects.size())))
        return false;
      for (auto& o : QS().objects)
        if (!o || o->transform()->childCount() == 0) return false;
      return true;
    });
  }
  // Takes the record by value, so the coroutine keeps it alive across its waits.
  static eng::Task<void> EnterTask(std::shared_ptr<game::QuickSpotLevelData> record, bool withScreen) {
    co_await LC().EnterLevel(record);
    if (!withScreen) co_return;
    auto param = std::make_shared<game::LevelPanelParam>();
    param->levelData = record;
    co_await game::UISystem::Instance().OpenPanel(game::PanelType::LevelPopup, param);
  }
  static game::LevelPopup* Screen() { return game::LevelPopup::Cached(); }

  // Throws when i is past the level's props; the pointer stays owned by the system.
  static eng::GameObject* Prop(size_t i) { return QS().objects.at(i).get(); }
  static eng::Vec2 ScreenOf(eng::Vec3 world) {
    const eng::Vec3 s = eng::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  static eng::Vec2 ScreenOf(eng::GameObject* go) { return ScreenOf(go->transform()->position()); }
  // A finger on the point for `frames` frames after the press frame, then lifted.
  static void Press(eng::Vec2 at, int frames) {
    // Down and up get a frame each, so a press lasts frames + 2 steps, and a tap with 0 lasts two.
    eng::Input::InjectTouch(0, eng::TouchPhase::Began, at);
    Steps(1);
    for (int i = 0; i < frames; ++i) {
      eng::Input::InjectTouch(0, eng::TouchPhase::Stationary, at);
      Steps(1);
    }
    eng::Input::InjectTouch(0, eng::TouchPhase::Ended, at);
    Steps(1);
  }
  // Drags from one point to another over `frames` frames and lifts.
  static void DragTo(eng::Vec2 from, eng::Vec2 to, int frames) {
    eng::Input::InjectTouch(0, eng::TouchPhase::Began, from);
    Steps(1);
    // Counts from 1 so the last move lands on the end point: 4 frames give 0.25, 0.5, 0.75 and 1.
    // With 0 frames there is no move and no division.
    for (int i = 1; i <= frames; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(frames);
      eng::Input::InjectTouch(0, eng::TouchPhase::Moved, from + (to - from) * t);
      Steps(1);
    }
    eng::Input::InjectTouch(0, eng::TouchPhase::Ended, to);
    Steps(1);
  }
  static bool Collected(size_t i) { return QS().levelProps.at(i)->isCollected; }
  static eng::GameObject* Magnifier() { return QS().magnifier.get(); }
};

}  // namespace minigametest
