// A tutorial chain followed tap by tap on the simulated clock: per row the step and where its hand
// lies, the tap on the step, the hand-off flags it leaves, the step that follows (and when), and the
// held-back uploads that go out, recorded into `sent` by the test's session sink.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/ui_system.h"
#include "engine/ui_events.h"
#include "net/net_system.h"
#include "park/popup_fixture.h"
#include "tutorial/guide_panel.h"
#include "tutorial/guide_system.h"

namespace guide_test {

class GuideChainTest : public popup_test::PopupTest {
 protected:
  struct Row {
    const char* step;
    const char* handOver;  // tail of the control the hand points at ("" for none)
    const char* flagsAfterTap;
    const char* next;  // the step that follows ("" for the last step)
    float nextAfter;   // seconds from the tap to the next step, when timed (0: not timed)
    std::vector<int32_t> uploads;
    std::function<void()> afterTap = nullptr;  // further checks once the row has run
    bool testWaitsForNext = false;             // with no `next`: not a last step, the test waits
  };

  void TearDown() override {
    game::GameSetting::loginType = game::LoginType::local;
    popup_test::PopupTest::TearDown();
  }

  // Starts the game and enters it from the login screen (in local mode, the only mode that plays
  // here).
  void EnterFromLogin() {
    Start();
    ASSERT_TRUE(RunUntil([] { return eng::EventSystem::TapPath("GameController/Canvas/LoginPanel/StartGameButton").pressed; }));
    ASSERT_TRUE(RunUntil([] { return Shown(game::PanelType::MainPanel); }));
  }
  // From here the session uploads as in server mode, into the recorder: the commands `watched`
  // picks go into `sent`, each then to afterSent when set.
  void RecordUploads(bool (*watched)(int32_t)) {
    game::GameSetting::loginType = game::LoginType::deviceUID;
    auto& net = game::NetSystem::Instance();
    net.sender.sink = [this, watched](int32_t cmd, std::span<const uint8_t>) {
      if (!watched(cmd)) return;
      sent.push_back(cmd);
      if (afterSent) afterSent(cmd);
    };
    net.InitSystem();
  }

  // The hand-off flags that are set, by the names the rows use.
  virtual std::string Flags() const = 0;
  static std::string SetFlags(std::initializer_list<std::pair<const char*, const bool*>> flags) {
    std::string s;
    for (auto& [name, flag] : flags)
      if (*flag) s += (s.empty() ? "" : " ") + std::string(name);
    return s;
  }

  // The live step of that name under the canvas.
  static game::IGuidePanel* Step(const std::string& name) {
    eng::Transform* t = eng::GameObject::Find("Canvas")->transform()->Find(name);
    return t && !t->gameObject()->destroyPending() ? t->gameObject()->GetComponent<game::IGuidePanel>() : nullptr;
  }
  // The live steps on the canvas, by name.
  static std::string LiveSteps() {
    std::string s;
    eng::Transform* canvas = eng::GameObject::Find("Canvas")->transform();
    for (int i = 0; i < canvas->childCount(); ++i) {
      eng::GameObject* go = canvas->GetChild(i)->gameObject();
      if (!go->destroyPending() && go->GetComponent<game::IGuidePanel>()) s += (s.empty() ? "" : " ") + go->name();
    }
    return s;
  }

  // Per row: the step is there and its hand lies where the row says; a tap at its tap area lands on
  // it (it lies over the control); then the flags, the next step (and no other), the uploads. After
  // a last step no step, mask or running tutorial is left.
  void Follow(const std::vector<Row>& rows) {
    using game::GuideSystem;
    using game::PanelType;
    for (const Row& r : rows) {
      SCOPED_TRACE(r.step);
      ASSERT_TRUE(RunUntil([&] { return Step(r.step) != nullptr; }, 300)) << "live: " << LiveSteps();
      game::IGuidePanel* step = Step(r.step);
      if (*r.handOver) {
        ASSERT_NE(step->pointsAt.get(), nullptr);
        const std::string at = step->pointsAt->transform()->IndexedPath();
        EXPECT_TRUE(at.ends_with(r.handOver)) << at;
      }
      ASSERT_NE(step->button, nullptr);
      Frames(2);  // the blockers of the hand-off before have gone
      sent.clear();
      const std::string tapArea = step->button->transform()->IndexedPath();
      eng::TapResult tap = eng::EventSystem::TapPath(tapArea);
      EXPECT_TRUE(tap.pressed) << tap.error;
      EXPECT_EQ(tap.receiverPath, tapArea) << "the step's tap area is topmost";
      EXPECT_EQ(Flags(), r.flagsAfterTap);
      if (*r.next) {
        int frames = 0;
        ASSERT_TRUE(RunUntil([&] { return ++frames, Step(r.next) != nullptr; }, 600));
        if (r.nextAfter > 0) {
          EXPECT_NEAR((frames - 1) / 60.0f, r.nextAfter, 3.0f / 60) << "when " << r.next << " came";
        }
        Frames(2);
        EXPECT_EQ(Flags(), "") << "the receiver took every flag";
        EXPECT_EQ(LiveSteps(), r.next);
        EXPECT_FALSE(Shown(PanelType::GuideMaskPopup));
      } else if (r.testWaitsForNext) {
        Frames(2);
      } else {
        Seconds(0.5f);
        EXPECT_EQ(LiveSteps(), "");
        EXPECT_FALSE(Shown(PanelType::GuideMaskPopup));
        EXPECT_EQ(GuideSystem::Instance().runningType(), game::GuideType::Null);
      }
      EXPECT_EQ(sent, r.uploads);
      if (r.afterTap) r.afterTap();
    }
  }

  std::vector<int32_t> sent;
  std::function<void(int32_t)> afterSent;
};

}  // namespace guide_test
