// A touch through the wired engine: the UI takes it first, else the scene's collider under it,
// and a scene handler asking whether the pointer is over the UI is asked about this touch.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

using namespace eng;

namespace {

struct OverUiProbe : Component {
  ENG_COMPONENT(OverUiProbe)
  bool WantsPointer() const override { return true; }
  void OnPointerDown(const PointerEventData&) override {
    ++downs;
    overUiAtDown = EventSystem::IsPointerOverUI();
  }
  int downs = 0;
  bool overUiAtDown = false;
};

class PointerPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitEngine();
    WireEngineModules();  // other tests put their own hooks in
    ResetEngine();
    auto* cam = GameObject::Create("Main Camera");
    cam->SetTag("MainCamera");
    cam->transform()->SetPosition({0, 0, -10});
    camera = cam->AddComponent<Camera>();
    camera->orthographicSize = 5;
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    button = GameObject::Create("Button", canvas->transform());
    auto* rt = button->AddComponent<RectTransform>();
    rt->SetSizeDelta({200, 200});
    rt->SetAnchoredPosition({-300, -700});  // the lower left of the screen
    button->AddComponent<Image>();
    button->AddComponent<Button>()->onClick.AddListener([this] { ++clicks; });
    marker = GameObject::Create("Marker");
    marker->transform()->SetPosition({2, 2, 0});
    marker->AddComponent<BoxCollider2D>()->SetSize({1, 1});
    probe = marker->AddComponent<OverUiProbe>();
    Frames(2);
  }
  void TearDown() override { ResetEngine(); }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Application::Get().Step(1.0f / 60);
  }
  Vec2 ScreenOf(Vec3 world) const {
    const Vec3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  Vec2 ButtonScreen() const {
    Canvas::PlaceAll();
    const Vec3 c = button->GetComponent<RectTransform>()->WorldCenter();
    return {c.x, c.y};
  }

  Camera* camera = nullptr;
  GameObject* button = nullptr;
  GameObject* marker = nullptr;
  OverUiProbe* probe = nullptr;
  int clicks = 0;
};

}  // namespace

TEST_F(PointerPathTest, TheUiComesFirstThenTheColliderAndTheQueriesAgree) {
  ASSERT_EQ(Camera::main(), camera);
  EXPECT_EQ(EventSystem::ReceiverAt(ButtonScreen()), button);
  EXPECT_EQ(Input::SceneReceiverAt(ButtonScreen()), nullptr) << "the UI takes that point";
  EXPECT_EQ(Input::SceneReceiverAt(ScreenOf({2, 2, 0})), marker);
  EXPECT_EQ(Input::SceneReceiverAt(ScreenOf({-2, 2, 0})), nullptr);

  // A UI button over the marker takes the touch; the marker hears nothing.
  const Vec3 under = camera->ScreenToWorldPoint({ButtonScreen().x, ButtonScreen().y, 0});
  marker->transform()->SetPosition({under.x, under.y, 0});
  Frames(2);
  Input::Tap(ButtonScreen());
  Frames(4);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->downs, 0);
  EXPECT_EQ(EventSystem::lastRelease().receiverPath, "Canvas/Button");
}

TEST_F(PointerPathTest, ASceneHandlerSeesTheUiTestOfItsOwnTouchNotTheLastOne) {
  // The last touch lifted over the button...
  Input::Tap(ButtonScreen());
  Frames(4);
  ASSERT_EQ(clicks, 1);
  // ...and the next one lands on the marker, clear of the UI.
  Input::Tap(ScreenOf({2, 2, 0}));
  Frames(4);
  ASSERT_EQ(probe->downs, 1);
  EXPECT_FALSE(probe->overUiAtDown);
}

TEST_F(PointerPathTest, ALeftOutSubtreeIsSeenThroughAtAnyDepth) {
  // A full-screen overlay two levels under the canvas, drawn over the button, takes clicks itself.
  auto* holder = GameObject::Create("Holder", button->transform()->parent());
  holder->AddComponent<RectTransform>()->SetSizeDelta({4000, 4000});
  auto* overlay = GameObject::Create("Overlay", holder->transform());
  overlay->AddComponent<RectTransform>()->SetSizeDelta({4000, 4000});
  overlay->AddComponent<Image>();
  overlay->AddComponent<Button>();
  Frames(1);
  const Vec2 at = ButtonScreen();
  ASSERT_EQ(EventSystem::ReceiverAt(at), overlay);

  struct Case {
    const char* what;
    std::vector<const GameObject*> leftOut;
    GameObject* expected;
  };
  const Case cases[] = {
      {"the overlay left out", {overlay}, button},
      {"its holder left out", {holder}, button},
      {"an unrelated object left out", {marker}, overlay},
      {"nothing left out", {}, overlay},
  };
  for (const Case& c : cases) EXPECT_EQ(EventSystem::ReceiverAt(at, c.leftOut), c.expected) << c.what;
  // The plain test still sees the overlay after tests that left it out.
  EXPECT_EQ(EventSystem::ReceiverAt(at), overlay);
  EXPECT_TRUE(EventSystem::IsPointerOverUI(at));
}
