// The developer tools: off by default, the frame-rate overlay, and the test keys read from the
// engine's input layer.
#include <gtest/gtest.h>

#include "app/game_setting.h"
#include "economy/main_manager.h"
#include "economy/notice_system.h"
#include "engine/input.h"
#include "engine/log.h"
#include "net/ranking_system.h"
#include "park/gate_system.h"
#include "park/popup_fixture.h"
#include "ui/debug_tools.h"

namespace {

class DebugToolsTest : public popup_test::PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    Start();
    // The object is created once the game runs, and each tool under test is added to it as a
    // component.
    tools_ = eng::GameObject::Create("DebugTools");
  }
  template <class T>
  T* Add() {
    T* c = tools_->AddComponent<T>();
    // One frame passes so that the component's start code has run before the test looks at it.
    Frames(1);
    return c;
  }
  static void Press(std::initializer_list<eng::Key> keys) {
    // All keys go down before the frame, so the tool meets them together in one update. The second
    // frame, after the release, lets the same key count as a new press next time.
    for (auto k : keys) eng::Input::InjectKey(k, true);
    Frames(1);
    for (auto k : keys) eng::Input::InjectKey(k, false);
    Frames(1);
  }
  eng::GameObject* tools_ = nullptr;
};

TEST_F(DebugToolsTest, OffByDefaultTheToolsCreateAndDoNothing) {
  ASSERT_FALSE(game::GameSetting::debugTools);
  auto* fps = Add<game::FPSDisplay>();
  auto* gate = Add<game::GateTest>();
  // The queue may hold notices already, so the test compares its length instead of expecting it
  // empty.
  const size_t notices = game::NoticeSystem::Instance().contentList.size();
  // With the tools on, Q would raise the level counter from 1 to 2 and A would queue a notice.
  // Both must stay as they were.
  Press({eng::Key::Q, eng::Key::A});
  EXPECT_EQ(fps->fpsText, nullptr);
  EXPECT_EQ(tools_->transform()->Find("FPSText"), nullptr);
  EXPECT_EQ(gate->gateLv, 1);
  EXPECT_EQ(game::NoticeSystem::Instance().contentList.size(), notices);
}

TEST_F(DebugToolsTest, TheOverlayIsMadeOnceAndShowsTheMeasuredRateWithTwoDecimals) {
  game::GameSetting::debugTools = true;
  auto* fps = Add<game::FPSDisplay>();
  eng::Transform* made = tools_->transform()->Find("FPSText");
  ASSERT_NE(made, nullptr);
  ASSERT_NE(fps->fpsText, nullptr);
  EXPECT_NE(made->gameObject()->GetComponent<eng::Canvas>(), nullptr) << "an overlay canvas of its own";
  EXPECT_EQ(fps->fpsText->transform()->parent(), made);
  EXPECT_EQ(fps->fpsText->fontSize, 24);
  EXPECT_EQ(fps->fpsText->alignment, "UpperLeft");
  Frames(1);
  // The text's top left corner sits 10 right of and 10 below the canvas's.
  auto* rect = fps->fpsText->gameObject()->GetComponent<eng::RectTransform>();
  const auto* canvas = made->gameObject()->GetComponent<eng::RectTransform>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(rect->pivot().x, 0);
  EXPECT_EQ(rect->pivot().y, 1);
  // The pivot is the text's top left corner and positions count from the canvas centre. On a
  // canvas 1000 wide the left edge is at -500, so the corner sits at -490.
  EXPECT_FLOAT_EQ(rect->anchoredPosition().x, -canvas->sizeDelta().x / 2 + 10);
  EXPECT_FLOAT_EQ(rect->anchoredPosition().y, canvas->sizeDelta().y / 2 - 10);
  // The rate is set by hand and Update called directly, with no frame between them that could
  // measure a new rate.
  game::MainManager::Instance().fps = 59.94f;
  fps->Update();
  EXPECT_EQ(fps->fpsText->text, "FPS: 59.94");

  // A text set already is used as it is.
  eng::GameObject* other = eng::GameObject::Create("Other");
  auto* own = other->AddComponent<eng::Text>();
  auto* second = other->AddComponent<game::FPSDisplay>();
  // The text is assigned before the component's first frame, where it would otherwise make one.
  second->fpsText = own;
  Frames(1);
  EXPECT_EQ(other->transform()->Find("FPSText"), nullptr);
  // The rate of a real frame is not fixed, so just the prefix is compared.
  EXPECT_EQ(own->text.rfind("FPS: ", 0), 0u);
}

TEST_F(DebugToolsTest, QBuysTheDeviceTheAdvancedCounterNamesAndWrapsFromEightToTheNextGate) {
  game::GameSetting::debugTools = true;
  auto* gate = Add<game::GateTest>();
  Res().bankNoteNum = 1000000;
  const int32_t map = game::GameSetting::mapIndex;
  auto device = game::GateSystem::Instance().GetDeviceItemData(map, 1, 2);
  ASSERT_NE(device, nullptr);
  const int32_t beforeLv = device->gateLv, beforePos = device->gatePosition;
  // The counter moves on before the purchase, from level 1 to 2 at gate 1, and the device bought
  // is the one it then names.
  Press({eng::Key::Q});
  EXPECT_EQ(gate->gateLv, 2);
  EXPECT_EQ(gate->gatePosition, 1);
  EXPECT_EQ(device->gateLv, beforeLv) << "the record keeps describing its own device";
  EXPECT_EQ(device->gatePosition, beforePos);
  // Level 8 is the last of a gate, so the next step goes to level 1 of gate 2.
  gate->gateLv = 8;
  gate->BuyNextDevice();
  EXPECT_EQ(gate->gateLv, 1);
  EXPECT_EQ(gate->gatePosition, 2);
  // Past the start map's last gate the lookup finds nothing and nothing is bought.
  gate->gatePosition = 1000;
  // The balance is read after the earlier purchases, so any spending by the failed lookup would
  // show.
  const int32_t banknotes = Res().bankNoteNum;
  gate->BuyNextDevice();
  EXPECT_EQ(Res().bankNoteNum, banknotes);
}

TEST_F(DebugToolsTest, QWAndAInOneFrameRunInThatOrderAndAQueuesTheTestNotice) {
  game::GameSetting::debugTools = true;
  auto* gate = Add<game::GateTest>();
  Res().bankNoteNum = 1000000;
  game::RankingSystem::Instance().likedSidList = {4, 9};
  eng::Log::StartCapture();
  // The keys are injected in the reverse of the order in the test's name, since the order of
  // injection must not matter. All three effects have to come from this one press.
  Press({eng::Key::A, eng::Key::W, eng::Key::Q});
  const bool logged = eng::Log::Contains("已清空当天已点赞列表数据");
  eng::Log::StopCapture();
  EXPECT_EQ(gate->gateLv, 2);
  EXPECT_TRUE(game::RankingSystem::Instance().likedSidList.empty());
  EXPECT_TRUE(logged) << "W says what it cleared";
  const auto& queue = game::NoticeSystem::Instance().contentList;
  // The notice is searched for anywhere in the queue, because other notices may stand before it.
  EXPECT_TRUE(std::find(queue.begin(), queue.end(), game::GateTest::kNotice) != queue.end());
}

}  // namespace
