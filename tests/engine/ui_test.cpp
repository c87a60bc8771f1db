/*
 * Drives the engine's UI layer through its public calls and checks what a player or a screen
 * script would see. A test builds a small scene under one canvas, acts on it by a tap, a drag, a
 * forced layout or a stepped frame, and then reads back receivers, positions, sizes or listener
 * counts. Positions are given from the canvas centre, while taps and raycasts take screen points,
 * so with the default 1080 by 1920 screen (0, 0) on the canvas is (540, 960) on the screen. The
 * engine is process-wide state, so the fixture resets it around each test. Work that the engine
 * defers to a frame shows up only after Application::Step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include <cmath>

#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

using namespace eng;

namespace {

// Gives each test a fresh scene of GameController with Canvas below it, plus helpers that build
// elements there. The paths passed to TapPath start with "GameController/Canvas" because of the
// names chosen here.
class UiTest : public ::testing::Test {
 protected:
  // The reset comes before the objects are created, so a test starts from default engine state,
  // such as the default screen size, whatever ran before it.
  void SetUp() override {
    InitEngine();
    ResetEngine();
    root_ = GameObject::Create("GameController");
    canvas_ = GameObject::Create("Canvas", root_->transform());
    canvas_->AddComponent<Canvas>();
  }
  // Resets again so that a changed screen size or leftover objects do not reach tests outside this
  // fixture.
  void TearDown() override { ResetEngine(); }

  // A UI element at a local position under parent (the canvas by default).
  static GameObject* Element(const char* name, Transform* parent, Vec2 pos, Vec2 size) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return go;
  }
  // A null parent means the canvas. The Image is what makes the element a raycast target; a bare
  // Element takes no hits.
  GameObject* ImageAt(const char* name, Vec2 pos, Vec2 size, Transform* parent = nullptr) {
    auto* go = Element(name, parent ? parent : canvas_->transform(), pos, size);
    go->AddComponent<Image>();
    return go;
  }
  // Builds the Image first, so the button has a graphic that can be hit. The listener keeps the
  // clicks pointer, so the caller's counter must outlive every press of the button.
  Button* ButtonAt(const char* name, Vec2 pos, Vec2 size, int* clicks, Transform* parent = nullptr) {
    auto* b = ImageAt(name, pos, size, parent)->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // Turns a canvas-centred point into a screen point by adding half the screen size: (300, 300)
  // becomes (840, 1260) at 1080 by 1920. The result holds for the size at the time of the call, so
  // convert again after a resize. Tests can still write Screen::width(), because name lookup
  // before "::" skips functions.
  static Vec2 Screen(Vec2 canvasLocal) {
    return {canvasLocal.x + eng::Screen::width() / 2.0f, canvasLocal.y + eng::Screen::height() / 2.0f};
  }

  // Both objects belong to the scene; the fixture only points at them and never deletes them.
  GameObject* root_ = nullptr;
  GameObject* canvas_ = nullptr;
};

// Compares x and y only and leaves z unchecked. The tolerance of a thousandth absorbs float
// rounding from rotations and scales.
void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f);
  EXPECT_NEAR(a.y, b.y, 1e-3f);
}

}  // namespace

// ---------------------------------------------------------------- hit test and dispatch

TEST_F(UiTest, TapPassesThroughGroupThatDoesNotBlockRaycasts) {
  // Two counters tell which of the two stacked buttons was pressed, since both cover the same
  // area.
  int back = 0, front = 0;
  ButtonAt("Back", {0, 0}, {200, 200}, &back);
  auto* overlay = Element("Overlay", canvas_->transform(), {0, 0}, {1080, 1920});
  auto* group = overlay->AddComponent<CanvasGroup>();
  group->blocksRaycasts = false;
  ButtonAt("Front", {0, 0}, {200, 200}, &front, overlay->transform());

  // TapPath uses the path only to find a point on the screen; the tap then goes to whatever a
  // normal hit test finds there. Aiming at Front therefore presses Back, as Front sits in a group
  // that lets hits through.
  TapResult r = EventSystem::TapPath("GameController/Canvas/Overlay/Front");
  EXPECT_TRUE(r.hit);
  EXPECT_TRUE(r.pressed);
  EXPECT_EQ(r.receiverPath, "GameController/Canvas/Back");
  EXPECT_EQ(back, 1);
  EXPECT_EQ(front, 0);

  // A nested group that ignores its parents blocks again.
  auto* own = GameObject::Find("GameController/Canvas/Overlay/Front")->AddComponent<CanvasGroup>();
  // The new group blocks raycasts by default, and ignoring its parents stops the overlay's setting
  // from reaching Front. Front is drawn over Back, so it now gets the tap.
  own->ignoreParentGroups = true;
  r = EventSystem::TapPath("GameController/Canvas/Overlay/Front");
  EXPECT_EQ(r.receiverPath, "GameController/Canvas/Overlay/Front");
  EXPECT_EQ(front, 1);

  // A disabled group has no effect at all.
  own->SetEnabled(false);
  // Both groups have to be off. With only the inner one disabled, the overlay's blocksRaycasts =
  // false would apply to Front again and Back would take the tap.
  group->SetEnabled(false);
  r = EventSystem::TapPath("GameController/Canvas/Overlay/Front");
  EXPECT_EQ(front, 2);
  EXPECT_EQ(back, 1);
}

TEST_F(UiTest, FullScreenImageInFrontSwallowsTap) {
  int clicks = 0;
  ButtonAt("StartGameButton", {0, -300}, {300, 100}, &clicks);
  // The mask has an Image but no Button. It is created later, so it draws in front and takes the
  // hit, and the tap does not fall through to the button behind it.
  auto* mask = ImageAt("WaitMask", {0, 0}, {1080, 1920});

  TapResult r = EventSystem::TapPath("GameController/Canvas/StartGameButton");
  EXPECT_TRUE(r.hit);
  EXPECT_FALSE(r.pressed);
  EXPECT_EQ(r.receiver, mask);
  EXPECT_EQ(r.receiverPath, "GameController/Canvas/WaitMask");
  EXPECT_EQ(clicks, 0);

  // Once the mask is inactive it leaves the hit test, and the same path now reaches the button.
  mask->SetActive(false);
  r = EventSystem::TapPath("GameController/Canvas/StartGameButton");
  EXPECT_TRUE(r.pressed);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, NonInteractableGroupBlocksPressButNotInvoke) {
  auto* panel = Element("Panel", canvas_->transform(), {0, 0}, {600, 600});
  auto* group = panel->AddComponent<CanvasGroup>();
  int clicks = 0;
  Button* b = ButtonAt("Ok", {0, 0}, {100, 100}, &clicks, panel->transform());
  // The button's own flag stays true; only the group above it refuses presses. Press and Describe
  // must therefore take the parent groups into account.
  group->interactable = false;

  TapResult r = EventSystem::TapPath("GameController/Canvas/Panel/Ok");
  EXPECT_EQ(r.receiver, b->gameObject()) << "a disabled button still takes the tap";
  EXPECT_FALSE(r.pressed);
  EXPECT_FALSE(b->Press());
  EXPECT_EQ(b->Describe(), "button disabled");
  EXPECT_EQ(clicks, 0);
  b->onClick.Invoke();  // code may still invoke the listeners
  EXPECT_EQ(clicks, 1);

  group->interactable = true;
  // The reverse case: the group allows presses again and the button's own flag refuses them. Both
  // must be true for a press to go through.
  b->interactable = false;
  EXPECT_FALSE(b->Press());
  b->interactable = true;
  // This is the second count: the first came from the direct Invoke, and the refused presses added
  // none.
  EXPECT_TRUE(EventSystem::TapPath("GameController/Canvas/Panel/Ok").pressed);
  EXPECT_EQ(b->Describe(), "button");
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiTest, TopmostFollowsDrawOrder) {
  auto* first = ImageAt("First", {0, 0}, {100, 100});
  auto* second = ImageAt("Second", {0, 0}, {100, 100});
  const Vec2 centre = Screen({0, 0});
  EXPECT_EQ(EventSystem::RaycastUI(centre), second) << "a later sibling draws over an earlier one";

  auto* child = ImageAt("Child", {0, 0}, {50, 50}, first->transform());
  // Moving First to the end takes its whole subtree along, so Child is now drawn after Second as
  // well.
  first->transform()->SetAsLastSibling();
  EXPECT_EQ(EventSystem::RaycastUI(centre), child) << "a child draws over its parent";
  // At (40, 40) the point is inside First, which reaches 50 from the centre, but outside Child,
  // which reaches 25. Second covers the point too and loses because it is drawn earlier.
  EXPECT_EQ(EventSystem::RaycastUI(Screen({40, 40})), first);

  // A text is no raycast target by default; a disabled graphic takes no hits.
  auto* label = Element("Label", canvas_->transform(), {0, 0}, {100, 100});
  // Label is the last sibling and covers the centre, so it would win the raycast if texts were
  // targets.
  label->AddComponent<Text>()->text = "hello";
  EXPECT_EQ(EventSystem::RaycastUI(centre), child);
  // Only the graphic is disabled, not the object, so the hit falls to the next graphic beneath,
  // which is the parent's.
  child->GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(EventSystem::RaycastUI(centre), first);

  // A canvas with a higher sorting order is on top of one met later in the scene.
  auto* topRoot = GameObject::Create("Overlay");
  // Puts the new canvas before GameController in the scene, so scene order alone would draw it
  // underneath. Any win for Top then has to come from sortingOrder.
  topRoot->transform()->SetAsFirstSibling();
  topRoot->AddComponent<Canvas>()->sortingOrder = 5;
  auto* top = ImageAt("Top", {0, 0}, {10, 10}, topRoot->transform());
  EXPECT_EQ(EventSystem::RaycastUI(centre), top);
  // With -1 the canvas sorts below the fixture's canvas, and First is on top again.
  topRoot->GetComponent<Canvas>()->sortingOrder = -1;
  EXPECT_EQ(EventSystem::RaycastUI(centre), first);
}

TEST_F(UiTest, HitTestHonoursRotationZeroScaleAndMasks) {
  auto* diamond = ImageAt("Diamond", {0, 0}, {100, 100});
  // Turned by 45 degrees, the square of 100 has its tips about 70.7 from the centre, and a point
  // is inside while |x| + |y| stays below that. (60, 0) gives 60 and hits; (45, 45) gives 90 and
  // misses, though it is still within the upright bounding box.
  diamond->transform()->SetLocalRotationZ(45);
  EXPECT_EQ(EventSystem::RaycastUI(Screen({60, 0})), diamond);
  EXPECT_EQ(EventSystem::RaycastUI(Screen({45, 45})), nullptr) << "inside the bounds but outside the rotated rect";
  // A scale of 0 has no inverse, so a screen point cannot be mapped back into the rect. The centre
  // is the critical point, as the collapsed rect lies exactly there.
  diamond->transform()->SetLocalScale({0, 0, 1});
  EXPECT_EQ(EventSystem::RaycastUI(Screen({0, 0})), nullptr) << "a zero-scaled element covers nothing";
  diamond->SetActive(false);

  // Rows scrolled out of a masked viewport cannot be hit.
  auto* viewport = Element("Viewport", canvas_->transform(), {0, 0}, {200, 200});
  // The viewport shows y from -100 to 100. A row 50 high at 150 spans 125 to 175 and is clipped
  // away entirely; at 80 it spans 55 to 105, so the point at 80 lies in the visible part.
  viewport->AddComponent<RectMask2D>();
  auto* row = ImageAt("Row", {0, 150}, {200, 50}, viewport->transform());
  EXPECT_EQ(EventSystem::RaycastUI(Screen({0, 150})), nullptr);
  row->GetComponent<RectTransform>()->SetAnchoredPosition({0, 80});
  EXPECT_EQ(EventSystem::RaycastUI(Screen({0, 80})), row);
  canvas_->GetComponent<Canvas>()->SetEnabled(false);
  EXPECT_EQ(EventSystem::RaycastUI(Screen({0, 80})), nullptr) << "a disabled canvas takes no hits";
}

TEST_F(UiTest, PointsTestedTogetherFindWhatEachFindsAlone) {
  // Overlapping panels across canvases that sort every way: a root canvas met later but sorted
  // lower, a nested canvas sorting above everything and one drawing in its parent's order, a
  // group that lets hits through, a masked list, a disabled image and buttons on rows.
  int clicks = 0;
  ImageAt("Back", {0, 0}, {600, 600});
  auto* list = Element("List", canvas_->transform(), {-100, 0}, {300, 300});
  list->AddComponent<RectMask2D>();
  // The rows sit at y 120, 40, -40, -120, -200 and -280. The mask cuts at 150 either way, so the
  // last two are fully hidden and the first and fourth lose a strip of 5. The grid thus crosses
  // visible, cut and hidden rows.
  for (int i = 0; i < 6; ++i) ButtonAt("Row", {0, 120.0f - 80.0f * static_cast<float>(i)}, {280, 70}, &clicks, list->transform());
  auto* ghost = ImageAt("Ghost", {150, 150}, {300, 300});
  // Ghost is drawn over part of Back and Popup's surroundings but must never be returned by either
  // kind of query.
  ghost->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  ImageAt("Off", {200, -200}, {200, 200})->GetComponent<Image>()->SetEnabled(false);
  auto* popup = ImageAt("Popup", {200, 0}, {250, 250});
  auto* nestedTop = Element("NestedTop", popup->transform(), {0, 0}, {100, 100});
  auto* nestedCanvas = nestedTop->AddComponent<Canvas>();
  // With overrideSorting the nested canvas sorts by its own order of 9, above the root canvases.
  // Inline, further down, leaves the flag alone and keeps its place within the popup.
  nestedCanvas->overrideSorting = true;
  nestedCanvas->sortingOrder = 9;
  ImageAt("Badge", {40, 40}, {60, 60}, nestedTop->transform());
  auto* inline_ = Element("Inline", popup->transform(), {-60, -60}, {80, 80});
  inline_->AddComponent<Canvas>();
  ButtonAt("Close", {0, 0}, {50, 50}, &clicks, inline_->transform());
  auto* under = GameObject::Create("Under");
  under->AddComponent<Canvas>()->sortingOrder = -3;
  ImageAt("Floor", {0, 0}, {900, 900}, under->transform());
  auto* over = GameObject::Create("Over");
  // Over comes first in the scene but has order 2, so order and scene position disagree here, just
  // as they do for Under, which comes last with order -3.
  over->transform()->SetAsFirstSibling();
  over->AddComponent<Canvas>()->sortingOrder = 2;
  ButtonAt("Corner", {250, 250}, {120, 120}, &clicks, over->transform());
  Canvas::PlaceAll();

  std::vector<Vec2> points;
  // A grid of 65 by 65 points, 4225 in all. It runs to 480 while Floor ends at 450, so the
  // outermost points lie outside every element.
  for (int x = -480; x <= 480; x += 15)
    for (int y = -480; y <= 480; y += 15) points.push_back(Screen({static_cast<float>(x), static_cast<float>(y)}));
  // The batch calls fill the output in step with the points, so both vectors are sized to match
  // beforehand.
  std::vector<GameObject*> hits(points.size()), receivers(points.size());
  EventSystem::RaycastUI(points, hits);
  EventSystem::ReceiversAt(points, receivers);
  std::set<GameObject*> seen;
  for (size_t i = 0; i < points.size(); ++i) {
    // The single query is the reference for the batch. ASSERT stops at the first difference, as
    // one error in the batch could otherwise print thousands of failures.
    ASSERT_EQ(hits[i], EventSystem::RaycastUI(points[i])) << "at " << points[i].x << ", " << points[i].y;
    ASSERT_EQ(receivers[i], EventSystem::ReceiverAt(points[i])) << "at " << points[i].x << ", " << points[i].y;
    seen.insert(hits[i]);
  }
  // Guards against a scene in which the comparison proves little: each named layer must have been
  // the topmost hit at some point of the grid. Names are compared because the rows all share one.
  for (const char* name : {"Back", "Row", "Popup", "Badge", "Close", "Floor", "Corner"})
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](GameObject* go) { return go && go->name() == name; })) << name;
  EXPECT_TRUE(seen.count(nullptr)) << "some points hit nothing";
}

TEST_F(UiTest, TapPathReportsMissingInactiveAndEmptyTargets) {
  auto* panel = Element("Panel", canvas_->transform(), {0, 0}, {100, 100});
  int clicks = 0;
  ButtonAt("Btn", {0, 0}, {50, 50}, &clicks, panel->transform());
  // Empty exists and has a position but no graphic, and nothing else lies under it. That separates
  // "nothing to tap" from a path that cannot be resolved; the error carries the screen point, 540
  // + 300 and 960 + 300.
  Element("Empty", canvas_->transform(), {300, 300}, {10, 10});

  struct Case {
    const char* path;
    const char* error;
  } cases[] = {
      {"GameController/Canvas/Nope", "no active object at GameController/Canvas/Nope"},
      {"GameController/Canvas/Panel/Btn/Deeper", "no active object at GameController/Canvas/Panel/Btn/Deeper"},
      {"GameController/Canvas/Empty", "nothing to tap at GameController/Canvas/Empty (840, 1260)"},
  };
  for (const auto& c : cases) {
    TapResult r = EventSystem::TapPath(c.path);
    EXPECT_FALSE(r.hit) << c.path;
    EXPECT_EQ(r.error, c.error);
  }
  // Only the panel is switched off. The button's own flag stays on, yet its path must count as
  // inactive because a parent is.
  panel->SetActive(false);
  TapResult r = EventSystem::TapPath("GameController/Canvas/Panel/Btn");
  EXPECT_EQ(r.error, "no active object at GameController/Canvas/Panel/Btn");
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, ClickThatDestroysItsPanelIsSafe) {
  // Captures the log so that the exception thrown further down can be looked up in it.
  Log::StartCapture();
  auto* panel = ImageAt("Popup", {0, 0}, {400, 400});
  int clicks = 0;
  Button* close = ButtonAt("CloseBtn", {0, 0}, {50, 50}, &clicks, panel->transform());
  // The panel is destroyed while its own button is still calling listeners, so the dispatch must
  // not depend on the button being alive between two calls.
  close->onClick.AddListener([panel] { Object::Destroy(panel); });
  close->onClick.AddListener([&clicks] { ++clicks; });  // runs though its button is gone
  TapResult r = EventSystem::TapPath("GameController/Canvas/Popup/CloseBtn");
  EXPECT_TRUE(r.pressed);
  // The receiver is gone by the time the result is returned and reads as null, while its path is
  // kept as text. Code that runs after a tap should use the path if the click may have closed the
  // panel.
  EXPECT_EQ(r.receiver, nullptr);
  EXPECT_EQ(r.receiverPath, "GameController/Canvas/Popup/CloseBtn");
  // One count comes from ButtonAt's listener and one from the listener added after the destroying
  // one.
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(GameObject::FindAny("GameController/Canvas/Popup"), nullptr);

  // A throwing listener is reported, not passed on.
  int other = 0;
  // The exception has to end inside the dispatch: its message appears both in the tap result and
  // in the log, and the test carries on.
  ButtonAt("Bad", {0, 0}, {50, 50}, &other)->onClick.AddListener([] { throw std::runtime_error("boom"); });
  r = EventSystem::TapPath("GameController/Canvas/Bad");
  EXPECT_NE(r.error.find("boom"), std::string::npos);
  EXPECT_TRUE(Log::Contains("boom"));
  Log::StopCapture();
}

TEST_F(UiTest, TogglesFlipAndPointerHandlersGetTheFullSequence) {
  auto* t = ImageAt("AgreementToggle", {0, 0}, {50, 50})->AddComponent<Toggle>();
  std::vector<bool> seen;
  t->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
  EXPECT_TRUE(EventSystem::TapPath("GameController/Canvas/AgreementToggle").pressed);
  // Turns the toggle off silently, so the following SetIsOn(true) is a real change and notifies.
  // The two entries in seen are the tap and that call; neither the silent change nor the repeated
  // value adds one.
  t->SetIsOnWithoutNotify(false);
  t->SetIsOn(true);
  t->SetIsOn(true);  // no change, no notification
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
  EXPECT_EQ(t->Describe(), "toggle on");

  // A bare component that asks for pointer events through WantsPointer and records the order in
  // which they arrive.
  struct Clicker : Component {
    std::vector<std::string> log;
    bool WantsPointer() const override { return true; }
    void OnPointerDown(const PointerEventData&) override { log.push_back("down"); }
    void OnPointerUp(const PointerEventData&) override { log.push_back("up"); }
    void OnPointerClick(const PointerEventData& e) override { log.push_back("click@" + std::to_string(int(e.position.x))); }
  };
  auto* host = ImageAt("Host", {200, 0}, {100, 100});
  auto* clicker = host->AddComponent<Clicker>();
  ImageAt("Icon", {0, 0}, {20, 20}, host->transform());  // the hit walks up to the handler
  // The point is the centre of both Icon and Host. Icon is on top and is hit first, but it handles
  // nothing, so Host is reported as the receiver. The logged x is 540 + 200 = 740.
  TapResult r = EventSystem::Tap(Screen({200, 0}));
  EXPECT_EQ(r.receiver, host);
  EXPECT_EQ(clicker->log, (std::vector<std::string>{"down", "up", "click@740"}));
}

TEST_F(UiTest, PointerOverUiUsesTheReportedPointer) {
  // The bar covers the bottom of the screen, y 0 to 120, over the full width: its centre is at 960
  // - 900 = 60. The points at y 60 and 10 are on it, and the one at 960 is not.
  ImageAt("Bar", {0, -900}, {1080, 120});
  EventSystem::SetPointerPosition({540, 60});
  EXPECT_TRUE(EventSystem::IsPointerOverUI());
  EventSystem::SetPointerPosition({540, 960});
  EXPECT_FALSE(EventSystem::IsPointerOverUI());
  EXPECT_TRUE(EventSystem::IsPointerOverUI({10, 10}));
}

// ---------------------------------------------------------------- rect transforms and canvas

TEST_F(UiTest, WorldCornersOfScaledRotatedOffsetRect) {
  auto* parent = Element("P", canvas_->transform(), {100, 50}, {10, 10});
  parent->transform()->SetLocalScale({2, 3, 1});
  auto* child = Element("C", parent->transform(), {10, 0}, {40, 20});
  auto* rt = child->GetComponent<RectTransform>();
  // The pivot changes after the position was set and the anchored position stays at (10, 0), so
  // the rect shifts around that point. It now spans x 0 to 40 and y -10 to 10 from the pivot.
  rt->SetPivot({0, 0.5f});
  child->transform()->SetLocalRotationZ(90);
  Vec3 c[4];
  // Corners come in the order bottom left, top left, top right, bottom right, named before
  // rotation. For the third, (40, 10) turns to (-10, 40), moves to (0, 40), scales to (0, 120),
  // and the offsets (100, 50) and (540, 960) give (640, 1130).
  rt->GetWorldCorners(c);
  // Local (0,-10) (0,10) (40,10) (40,-10), turned a quarter, moved by 10, scaled (2,3),
  // moved by the parent's offset and the canvas centre (540, 960).
  ExpectNear(c[0], {680, 1010});
  ExpectNear(c[1], {640, 1010});
  ExpectNear(c[2], {640, 1130});
  ExpectNear(c[3], {680, 1130});
  ExpectNear(rt->WorldCenter(), {660, 1070});
  EXPECT_FLOAT_EQ(rt->rect().x, 0);
  EXPECT_FLOAT_EQ(rt->rect().y, -10);
}

TEST_F(UiTest, RootCanvasSpansTheScreen) {
  // Moves and scales the canvas's parent. A root canvas must cancel both, so its lower left corner
  // still lands on screen point (0, 0).
  root_->transform()->SetLocalPosition({-7, 3, 0});
  root_->transform()->SetLocalScale({2, 2, 1});
  auto* el = Element("Corner", canvas_->transform(), {-540, -960}, {10, 10});
  Canvas::PlaceAll();
  ExpectNear(el->transform()->position(), {0, 0});
  // The canvas takes the new size and centre without a further PlaceAll in the test.
  Screen::SetSize(720, 1280);
  EXPECT_EQ(Screen::width(), 720);
  ExpectNear(canvas_->transform()->position(), {360, 640});
  EXPECT_EQ(canvas_->GetComponent<RectTransform>()->sizeDelta(), (Vec2{720, 1280}));
  // A reset restores the default screen size. TearDown resets once more, so two resets in a row
  // must work.
  ResetEngine();
  EXPECT_EQ(Screen::width(), Screen::kDefaultWidth);
  EXPECT_EQ(Screen::height(), Screen::kDefaultHeight);
}

// Placing is redone each frame only after something it depends on changed; in between the
// canvas keeps its pose untouched, so what lies below keeps its worked-out positions.
TEST_F(UiTest, RootCanvasIsPlacedAgainAfterEveryChangeAndOnlyThen) {
  auto frame = [] { Application::Get().Step(1.0f / 60); };
  Transform* t = canvas_->transform();
  // Reads the screen size at the time of the call, so after the resize it expects (360, 640)
  // without a case of its own.
  auto expectPlaced = [&](const char* when) {
    ExpectNear(t->position(), {Screen::width() * 0.5f, Screen::height() * 0.5f});
    EXPECT_FLOAT_EQ(t->rotationZ(), 0) << when;
    EXPECT_FLOAT_EQ(t->lossyScale().x, 1) << when;
  };
  frame();
  expectPlaced("first frame");
  // The stamp moves when the canvas or something above it is written. An equal stamp after idle
  // frames therefore shows that placing did not write the same pose again.
  const uint64_t placed = t->ChainChangedAt();
  frame();
  frame();
  EXPECT_EQ(t->ChainChangedAt(), placed) << "nothing changed: the canvas is not written";
  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"parent moved", [&] { root_->transform()->SetLocalPosition({-7, 3, 0}); }},
      {"parent scaled", [&] { root_->transform()->SetLocalScale({2, 2, 1}); }},
      {"parent turned", [&] { root_->transform()->SetLocalRotationZ(30); }},
      {"canvas moved", [&] { t->SetLocalPosition({1, 2, 0}); }},
      {"canvas turned", [&] { t->SetLocalRotationZ(10); }},
      {"canvas scaled", [&] { t->SetLocalScale({3, 3, 1}); }},
      {"screen resized", [&] { Screen::SetSize(720, 1280); }},
  };
  // The changes add up: the canvas is moved and turned by hand while its parent is already
  // shifted, scaled by 2 and turned by 30 degrees. Placing has to undo the whole chain each time,
  // not just the latest change.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    frame();
    expectPlaced(s.what);
    // Taken after the frame that repaired the pose; one more frame must leave it alone, or the
    // canvas would be dirty forever after one change.
    const uint64_t at = t->ChainChangedAt();
    frame();
    EXPECT_EQ(t->ChainChangedAt(), at);
  }
}

// ---------------------------------------------------------------- scroll view

namespace {
struct ScrollFixture {
  ScrollRect* scroll;
  RectTransform* content;
};
// Builds the usual chain of view, viewport and content, with the ScrollRect on the view. The
// view's Image makes the whole area hittable, so a drag can also start between rows.
ScrollFixture MakeScroll(Transform* canvas, Vec2 contentSize) {
  auto* view = GameObject::Create("ScrollView", canvas);
  view->AddComponent<RectTransform>()->SetSizeDelta({400, 600});
  view->AddComponent<Image>();
  auto* viewport = GameObject::Create("Viewport", view->transform());
  viewport->AddComponent<RectTransform>()->SetSizeDelta({400, 600});
  auto* content = GameObject::Create("Content", viewport->transform());
  auto* crt = content->AddComponent<RectTransform>();
  crt->SetSizeDelta(contentSize);
  // With the pivot at the top left, the content's anchored position is its top left corner,
  // measured from the viewport's centre.
  crt->SetPivot({0, 1});
  auto* s = view->AddComponent<ScrollRect>();
  s->content = crt;
  s->viewport = viewport->GetComponent<RectTransform>();
  return {s, crt};
}
}  // namespace

TEST_F(UiTest, ScrollNormalizedPositionMapsToContentPosition) {
  auto [scroll, content] = MakeScroll(canvas_->transform(), {1000, 1600});
  // The viewport spans x -200..200, y -300..300; the content's pivot is its top-left corner.
  struct Case {
    Vec2 normalized;
    Vec2 anchored;
  } cases[] = {
      {{0, 1}, {-200, 300}},      // left and top edges aligned
      {{1, 0}, {-800, 1300}},     // right and bottom edges aligned
      {{0.5f, 0.25f}, {-500, 1050}},
  };
  // The content overhangs the view by 600 across and 1000 down, which is the range that 0 to 1
  // covers. For (0.5, 0.25), x is -200 - 0.5 * 600 = -500 and y is 300 + 0.75 * 1000 = 1050.
  // Vertical 1 is the top, so y grows as the value falls.
  for (const auto& c : cases) {
    scroll->SetNormalizedPosition(c.normalized);
    EXPECT_NEAR(content->anchoredPosition().x, c.anchored.x, 1e-2f);
    EXPECT_NEAR(content->anchoredPosition().y, c.anchored.y, 1e-2f);
    // Moves the content away first, so the values read back come from the position set next and
    // not from the normalized position set above.
    content->SetAnchoredPosition({0, 0});
    content->SetAnchoredPosition(c.anchored);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition(), c.normalized.x, 1e-4f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), c.normalized.y, 1e-4f);
  }
  // 7 is taken as 1, which puts the top edges together at y 300.
  scroll->SetVerticalNormalizedPosition(7);  // clamped
  EXPECT_NEAR(content->anchoredPosition().y, 300, 1e-2f);

  // Content no taller than the view reads 1 once its bottom is below the view's, and never moves.
  content->SetSizeDelta({1000, 200});
  // The content is now 200 high in a view of 600, so there is no range to scroll and the value
  // only tells on which side it lies. At 300 its bottom is at 100, above the view's bottom, and it
  // reads 0. At -150 its bottom is at -350, below -300, and it reads 1.
  content->SetAnchoredPosition({-200, 300});
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  content->SetAnchoredPosition({-200, -150});
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, -150);
}

TEST_F(UiTest, AListRefilledWithFewerRowsComesBackIntoTheViewAtTheNextFrame) {
  // A vertical list as the screens build it: rows under a top-pivot content that fits them.
  auto [scroll, content] = MakeScroll(canvas_->transform(), {400, 0});
  scroll->horizontal = false;
  content->SetPivot({0.5f, 1});
  content->SetAnchoredPosition({0, 300});
  content->gameObject()->AddComponent<VerticalLayoutGroup>();
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  // Old rows are hidden, not destroyed, so they pile up as children and the layout must skip them.
  // New rows are 200 high, which makes eight of them 1600.
  auto fill = [&](int rows) {
    for (int i = content->transform()->childCount(); i-- > 0;) content->transform()->GetChild(i)->gameObject()->SetActive(false);
    for (int i = 0; i < rows; ++i) Element("Row", content->transform(), {0, 0}, {400, 200});
  };
  auto frame = [] { Application::Get().Step(1.0f / 60); };
  struct Case {
    int before, after;
    float scrolledTo;  // where the first list was scrolled
    float top;         // the content's top edge in the view after the refill (the view spans -300..300)
  } cases[] = {
      {8, 1, 0, 300},     // scrolled to the bottom of eight rows, then one row: back at the top
      {8, 4, 0, 500},     // four rows (800) are taller than the view: their bottom at the view's
      {8, 8, 0.5f, 800},  // the same rows stay where they were scrolled to
      {8, 2, 0.5f, 300},  // two rows from the middle of eight: at the top
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before * 10 + c.after);
    fill(c.before);
    // The content gets its fitted height only in a frame. Scrolling before that would work with
    // the old height and put the list somewhere else.
    frame();
    scroll->SetVerticalNormalizedPosition(c.scrolledTo);
    frame();
    fill(c.after);
    // The frame has to refit the content and then bring it back into range. From the bottom of
    // eight rows the top edge is at 1300. With one row it returns to 300; with four rows, 800
    // high, it stops at -300 + 800 = 500.
    frame();
    Vec3 corners[4];
    content->GetWorldCorners(corners);
    // Corner 1 is the top left one. Subtracting the canvas centre turns its screen height into a
    // height within the view, which is centred there.
    EXPECT_NEAR(corners[1].y - Screen({0, 0}).y, c.top, 1e-2f);
  }
}

TEST_F(UiTest, DraggingScrollsContentAndCancelsTheClick) {
  auto [scroll, content] = MakeScroll(canvas_->transform(), {400, 1600});
  scroll->horizontal = false;
  content->SetAnchoredPosition({-200, 0});
  // Puts the content's top at y 300, so the row, 50 below it, has its centre at (0, 250), the
  // point used for the pointer.
  scroll->SetVerticalNormalizedPosition(1);
  int clicks = 0;
  ButtonAt("Row", {200, -50}, {400, 100}, &clicks, content->transform());
  const Vec2 rowCentre = Screen({0, 250});

  EXPECT_TRUE(EventSystem::PointerDown(rowCentre));
  EXPECT_FALSE(EventSystem::Drag(rowCentre + Vec2{0, 5})) << "below the drag threshold";
  // Scrolling starts here, and the distance counts from the press, including the 5 units that were
  // ignored before: 300 + 100 = 400.
  EXPECT_TRUE(EventSystem::Drag(rowCentre + Vec2{30, 100}));
  EXPECT_NEAR(content->anchoredPosition().y, 400, 1e-2f) << "the first drag carries the whole movement";
  EXPECT_NEAR(content->anchoredPosition().x, -200, 1e-2f) << "horizontal scrolling is off";
  EXPECT_TRUE(EventSystem::Drag(rowCentre + Vec2{0, 5000}));
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f) << "clamped at the bottom";
  // Once a drag has begun, the release no longer clicks the button that took the press.
  TapResult r = EventSystem::PointerUp(rowCentre + Vec2{0, 5000});
  EXPECT_FALSE(r.pressed);
  EXPECT_EQ(clicks, 0);

  // Scrolls back to the top, as the row has to be under rowCentre again for the tap. It also shows
  // that the cancelled click leaves no state behind.
  scroll->SetVerticalNormalizedPosition(1);
  EXPECT_TRUE(EventSystem::Tap(rowCentre).pressed);
  EXPECT_EQ(clicks, 1);
  scroll->SetEnabled(false);  // a disabled scroll view does not drag
  EXPECT_TRUE(EventSystem::PointerDown(rowCentre));
  EXPECT_FALSE(EventSystem::Drag(rowCentre + Vec2{0, -100}));
  // The row spans y 200 to 300 and the pointer is released at 150. The release still hits
  // something, the scroll view's own Image, but not the pressed button.
  EXPECT_TRUE(EventSystem::PointerUp(rowCentre + Vec2{0, -100}).hit);
  EXPECT_EQ(clicks, 1) << "released away from the button";
}

// ---------------------------------------------------------------- layout

TEST_F(UiTest, VerticalLayoutPlacesActiveChildrenAndFitsContent) {
  auto* content = Element("Content", canvas_->transform(), {0, 0}, {300, 10});
  auto* crt = content->GetComponent<RectTransform>();
  crt->SetPivot({0.5f, 1});
  auto* group = content->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom: the rows start 10 from the left and 30 from the top,
  // and 40 is added below the last one.
  group->padding = {10, 20, 30, 40};
  group->spacing = 5;
  content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* a = Element("A", content->transform(), {0, 0}, {100, 50});
  auto* hidden = Element("Hidden", content->transform(), {7, 7}, {80, 20});
  hidden->SetActive(false);
  auto* free = Element("Free", content->transform(), {9, 9}, {10, 10});
  // Two ways to be left out of the layout: Hidden is inactive, and Free asks to be ignored.
  // Neither may take up height or spacing, and neither may be moved.
  free->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
  auto* b = Element("B", content->transform(), {0, 0}, {120, 70});
  // The preferred height of 60 replaces the 70 of the rect, both in the sum and as the row's new
  // height.
  b->AddComponent<LayoutElement>()->SetPreferredHeight(60);

  // Lays out at once, without a frame, which code needs when it reads sizes right after filling a
  // list. The sum is 185.
  LayoutRebuilder::ForceRebuildLayoutImmediate(crt);
  EXPECT_FLOAT_EQ(crt->height(), 30 + 50 + 5 + 60 + 40);
  EXPECT_FLOAT_EQ(crt->width(), 300) << "no horizontal fit";
  // The content's rect: x -150..150, top at 0. Children hang from the top-left inside the padding.
  EXPECT_EQ(a->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{-150 + 10 + 50, -30 - 25}));
  EXPECT_EQ(b->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{-150 + 10 + 60, -30 - 50 - 5 - 30}));
  EXPECT_FLOAT_EQ(b->GetComponent<RectTransform>()->height(), 60);
  EXPECT_EQ(hidden->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{7, 7}));
  EXPECT_EQ(free->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{9, 9}));

  // A child shown later is laid out at the next frame's LateUpdate.
  hidden->SetActive(true);
  // Hidden stands between A and B in sibling order, so it goes into the middle and pushes B down.
  // The height grows by its 20 and one more spacing of 5, to 210.
  Application::Get().Step(0.016f);
  EXPECT_FLOAT_EQ(crt->height(), 30 + 50 + 5 + 20 + 5 + 60 + 40);
  EXPECT_EQ(hidden->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{-150 + 10 + 40, -30 - 50 - 5 - 10}));
}

TEST_F(UiTest, AColumnLaysOutAgainAtTheNextFrameAfterEachChangeItReadsAndOnlyThen) {
  // Three rows of 50 in a fitted column of 200 that stretches them; each case changes one thing
  // the layout reads (or nothing it reads) and lets one frame run.
  struct Column {
    GameObject* content;
    VerticalLayoutGroup* group;
    GameObject *a, *b, *c;
  };
  // One change and the column expected after it. An empty before means the column is used as
  // built, and rows lists only the rows worth checking, so a hidden or destroyed one is left out.
  struct Case {
    const char* what;
    std::function<void(Column&)> before;  // at building, before the first layout
    std::function<void(Column&)> change;
    float height;                                     // the column's fitted height after
    std::vector<std::pair<const char*, float>> rows;  // a row's y after (its centre; the top is 0)
    float width = 200;                                // row A's width after
  };
  // Rows are stacked from 0 downwards and y is the pivot's height. When B grows to 80, its centre
  // is at -50 - 40 = -90 and C's at -130 - 25 = -155. A row that starts to ignore layout keeps its
  // last place, -75, while C moves up to the same height. A row moved by hand stays at 7, as
  // positions are not something the layout reads.
  const Case cases[] = {
      {"a row grows", nullptr, [](Column& k) { k.b->GetComponent<RectTransform>()->SetHeight(80); }, 180,
       {{"A", -25}, {"B", -90}, {"C", -155}}},
      {"a row's pivot moves", nullptr, [](Column& k) { k.b->GetComponent<RectTransform>()->SetPivot({0.5f, 0}); }, 150,
       {{"A", -25}, {"B", -100}, {"C", -125}}},
      {"a preferred height is set", [](Column& k) { k.b->AddComponent<LayoutElement>(); },
       [](Column& k) { k.b->GetComponent<LayoutElement>()->SetPreferredHeight(30); }, 130,
       {{"A", -25}, {"B", -65}, {"C", -105}}},
      {"a row ignores layout", [](Column& k) { k.b->AddComponent<LayoutElement>(); },
       [](Column& k) { k.b->GetComponent<LayoutElement>()->SetIgnoreLayout(true); }, 100,
       {{"A", -25}, {"B", -75}, {"C", -75}}},
      {"an ignoring layout element is disabled", [](Column& k) { k.b->AddComponent<LayoutElement>()->SetIgnoreLayout(true); },
       [](Column& k) { k.b->GetComponent<LayoutElement>()->SetEnabled(false); }, 150,
       {{"A", -25}, {"B", -75}, {"C", -125}}},
      {"a row moves first", nullptr, [](Column& k) { k.c->transform()->SetAsFirstSibling(); }, 150,
       {{"C", -25}, {"A", -75}, {"B", -125}}},
      {"a row is hidden", nullptr, [](Column& k) { k.b->SetActive(false); }, 100, {{"A", -25}, {"C", -75}}},
      {"a row is destroyed", nullptr, [](Column& k) { Object::DestroyImmediate(k.b); }, 100, {{"A", -25}, {"C", -75}}},
      {"a row is added", nullptr, [](Column& k) { Element("D", k.content->transform(), {}, {100, 20}); }, 170,
       {{"C", -125}, {"D", -160}}},
      {"a child gains a rect", [](Column& k) { GameObject::Create("E", k.content->transform()); },
       [](Column& k) { k.content->transform()->Find("E")->gameObject()->AddComponent<RectTransform>(); }, 250,
       {{"C", -125}, {"E", -200}}},
      {"the spacing changes", nullptr, [](Column& k) { k.group->spacing = 10; }, 170,
       {{"A", -25}, {"B", -85}, {"C", -145}}},
      {"the column widens", nullptr, [](Column& k) { k.content->GetComponent<RectTransform>()->SetWidth(300); }, 150,
       {{"A", -25}}, 300},
      {"a row is moved by hand", nullptr, [](Column& k) { k.b->GetComponent<RectTransform>()->SetAnchoredPosition({0, 7}); },
       150, {{"A", -25}, {"B", 7}, {"C", -125}}},
      {"a row is given the size it has", nullptr,
       [](Column& k) {
         auto* rt = k.b->GetComponent<RectTransform>();
         // The odd position serves as a marker: if setting the same size counted as a change, the
         // next layout would put B back at -75.
         rt->SetAnchoredPosition({0, 7});
         rt->SetSizeDelta(rt->sizeDelta());
       },
       150, {{"B", 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Column k;
    k.content = Element("Content", canvas_->transform(), {0, 0}, {200, 10});
    k.content->GetComponent<RectTransform>()->SetPivot({0.5f, 1});
    k.group = k.content->AddComponent<VerticalLayoutGroup>();
    // Together these stretch rows of 100 to the column's width, which is why A ends up 200 wide,
    // or 300 once the column widens.
    k.group->childControlWidth = k.group->childForceExpandWidth = true;
    k.content->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    k.a = Element("A", k.content->transform(), {}, {100, 50});
    k.b = Element("B", k.content->transform(), {}, {100, 50});
    k.c = Element("C", k.content->transform(), {}, {100, 50});
    if (c.before) c.before(k);
    // The first layout has to be finished before the change. Otherwise the second frame would lay
    // out a new column anyway and prove nothing about noticing the change.
    Application::Get().Step(0.016f);
    c.change(k);
    Application::Get().Step(0.016f);
    EXPECT_FLOAT_EQ(k.content->GetComponent<RectTransform>()->height(), c.height);
    for (const auto& [name, y] : c.rows) EXPECT_FLOAT_EQ(k.content->transform()->Find(name)->localPosition().y, y) << name;
    EXPECT_FLOAT_EQ(k.a->GetComponent<RectTransform>()->width(), c.width);
    // Removes the column at once, so the next case starts with a single one under the canvas.
    Object::DestroyImmediate(k.content);
  }
}

TEST_F(UiTest, RebuildRunsInnerGroupsFirstAndGridFillsRows) {
  auto* outer = Element("Outer", canvas_->transform(), {0, 0}, {400, 10});
  outer->GetComponent<RectTransform>()->SetPivot({0.5f, 1});
  outer->AddComponent<VerticalLayoutGroup>()->spacing = 10;
  outer->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  auto* header = Element("Header", outer->transform(), {0, 0}, {400, 40});
  auto* grid = Element("Grid", outer->transform(), {0, 0}, {400, 10});
  grid->GetComponent<RectTransform>()->SetPivot({0.5f, 1});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  g->spacing = {10, 5};
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  // Three cells in two columns make two rows, so the grid has to fit itself to 50 + 5 + 50 = 105.
  g->constraintCount = 2;
  g->childAlignment = TextAnchor::UpperCenter;
  grid->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 3; ++i) cells.push_back(Element("Cell", grid->transform(), {}, {1, 1})->GetComponent<RectTransform>());

  // The grid starts at a height of 10. Had the outer column been laid out first, it would have
  // summed 40 + 10 + 10 = 60 instead of 155.
  LayoutRebuilder::ForceRebuildLayoutImmediate(outer->GetComponent<RectTransform>());
  EXPECT_FLOAT_EQ(grid->GetComponent<RectTransform>()->height(), 50 + 5 + 50);
  EXPECT_FLOAT_EQ(outer->GetComponent<RectTransform>()->height(), 40 + 10 + 105) << "sees the grid's fitted height";
  EXPECT_EQ(header->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{0, -20}));
  // Two columns of 100 with 10 between, centred in 400: the block spans -105..105.
  EXPECT_EQ(cells[0]->anchoredPosition(), (Vec2{-55, -25}));
  EXPECT_EQ(cells[1]->anchoredPosition(), (Vec2{55, -25}));
  // The last row holds one cell, which stays in the first column; the block is centred as a whole,
  // not row by row. Its centre is at -50 - 5 - 25 = -80.
  EXPECT_EQ(cells[2]->anchoredPosition(), (Vec2{-55, -80}));
  EXPECT_EQ(cells[2]->sizeDelta(), (Vec2{100, 50}));
}

// ---------------------------------------------------------------- graphics

TEST_F(UiTest, RichTextStripping) {
  // Only complete tags of the supported kinds are removed. "<color=>" has no value and stays, yet
  // its closing tag still goes; an unclosed tag, an unsupported one and a lone "<" stay as text.
  // Multi-byte characters next to a tag must come through whole.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<color=#FF0000>100</color>/200", "100/200"},
      {"<size=40><b>Big</b></size> <i>it</i>", "Big it"},
      {"<color=red>a</color><color=#00ff00ff>b</color>", "ab"},
      {"1 < 2 and 3 > 2", "1 < 2 and 3 > 2"},
      {"<color=>x</color>", "<color=>x"},
      {"<color=red unclosed", "<color=red unclosed"},
      {"<u>kept</u>", "<u>kept</u>"},
      {"\xE6\xB8\xB8\xE5\xAE\xA2<b>\xE2\x98\x85</b>", "\xE6\xB8\xB8\xE5\xAE\xA2\xE2\x98\x85"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text::StripRichText(c.in), c.out) << c.in;

  auto* t = Element("T", canvas_->transform(), {}, {10, 10})->AddComponent<Text>();
  t->text = "<color=#fff>x</color>";
  EXPECT_EQ(t->PlainText(), "x");
  // The flag is looked at when PlainText is called, so the same text gives a different result
  // right after the change.
  t->supportRichText = false;
  EXPECT_EQ(t->PlainText(), "<color=#fff>x</color>") << "shown verbatim without rich text";
}

TEST_F(UiTest, ImageFillClampsAndNativeSizeFollowsTheSprite) {
  auto* img = ImageAt("Bar", {}, {10, 10})->GetComponent<Image>();
  struct Case {
    float in, out;
  } cases[] = {{-0.5f, 0}, {0.25f, 0.25f}, {1.5f, 1}};
  for (const auto& c : cases) {
    // Values are clamped to 0..1 when set, so the getter never returns the -0.5 or 1.5 passed in.
    img->SetFillAmount(c.in);
    EXPECT_FLOAT_EQ(img->fillAmount(), c.out);
  }
  auto sprite = std::make_shared<Sprite>();
  sprite->path = "Assets/HotUpdate/Arts/Common/Item/BankNote.png";
  sprite->width = 64;
  sprite->height = 48;
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta(), (Vec2{10, 10})) << "no sprite, no change";
  img->SetSprite(sprite);
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta(), (Vec2{64, 48}));
  // The image holds the same sprite object, so the change counts at the next SetNativeSize without
  // setting the sprite again. At 200 pixels per unit the size is halved, from 64 by 48 to 32 by
  // 24.
  sprite->pixelsPerUnit = 200;
  img->SetNativeSize();
  EXPECT_EQ(img->rectTransform()->sizeDelta(), (Vec2{32, 24}));
  EXPECT_EQ(img->spritePath(), sprite->path);
  img->type = Image::Type::Filled;
  img->SetFillAmount(0.5f);
  // The description uses the file name without folder and extension, and gives the fill with two
  // decimals.
  EXPECT_EQ(img->Describe(), "image BankNote fill=0.50");
}

TEST_F(UiTest, CanvasGroupEffectiveValues) {
  auto* outer = Element("Outer", canvas_->transform(), {}, {10, 10});
  auto* mid = Element("Mid", outer->transform(), {}, {10, 10});
  auto* leaf = Element("Leaf", mid->transform(), {}, {10, 10});
  auto* g1 = outer->AddComponent<CanvasGroup>();
  auto* g2 = mid->AddComponent<CanvasGroup>();
  g1->alpha = 0.5f;
  g2->alpha = 0.5f;
  g1->interactable = false;
  // Alphas multiply on the way up, 0.5 * 0.5 = 0.25, while a single non-interactable group is
  // enough to switch off everything below it.
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(leaf), 0.25f);
  EXPECT_FALSE(CanvasGroup::InteractableAt(leaf));
  EXPECT_TRUE(CanvasGroup::BlocksRaycastsAt(leaf));
  // The walk upwards ends at this group: its own alpha still counts, and the outer group's alpha
  // and interactable flag do not.
  g2->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::AlphaAt(leaf), 0.5f);
  EXPECT_TRUE(CanvasGroup::InteractableAt(leaf));
  auto* img = leaf->AddComponent<Image>();
  img->color.a = 0.5f;
  // The graphic's own alpha multiplies with that of its groups: 0.5 * 0.5, with the outer group
  // still ignored.
  EXPECT_FLOAT_EQ(img->VisibleAlpha(), 0.25f);
  EXPECT_EQ(g1->Describe(), "group alpha=0.50 interactable=off blocksRaycasts=on");
}

// ---------------------------------------------------------------- events

TEST_F(UiTest, EventInvokeRunsOverASnapshot) {
  UiEvent<int> ev;
  std::vector<std::string> log;
  // Captured by reference because the first listener is added before the second one has an id. It
  // has to be filled in before the first Invoke.
  int idB = 0;
  ev.AddListener([&](int v) {
    log.push_back("a" + std::to_string(v));
    ev.RemoveListener(idB);
    ev.AddListener([&](int w) { log.push_back("late" + std::to_string(w)); });
  });
  idB = ev.AddListener([&](int v) { log.push_back("b" + std::to_string(v)); });
  // Invoke works on the listeners present when it starts. Removing b during the call does not stop
  // b this time, and the listener added during the call waits for the next Invoke.
  ev.Invoke(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"})) << "a removed listener still runs this time";
  log.clear();
  ev.Invoke(2);
  // b is gone and the listener added in the first round runs. The first listener has just added
  // another one, which waits in turn, so "late2" appears once.
  EXPECT_EQ(log, (std::vector<std::string>{"a2", "late2"}));
  EXPECT_FALSE(ev.RemoveListener(idB));
  // A null listener is refused with 0, so callers can treat 0 as "not added".
  EXPECT_EQ(ev.AddListener(nullptr), 0);
  ev.RemoveAllListeners();
  EXPECT_EQ(ev.listenerCount(), 0);
}

// ---------------------------------------------------------------- templates

TEST_F(UiTest, TemplateFieldsAndReferences) {
  // The resolver is global and the replacement captures the local sprite by reference, so the old
  // one is put back as soon as both popups are built.
  auto saved = Image::SpriteResolver;
  auto sprite = std::make_shared<Sprite>();
  sprite->path = "Assets/HotUpdate/Arts/Popup/DevicePopup/SceneSelected.png";
  // Knows a single path and returns null for others, which gives the Missing node an image without
  // a sprite.
  Image::SpriteResolver = [&](std::string_view p) { return p == sprite->path ? sprite : nullptr; };
  const auto node = nlohmann::json::parse(R"({
    "name": "Popup",
    "components": [{"type": "RectTransform", "size": [600, 800]}, {"type": "CanvasGroup", "alpha": 0.5}],
    "children": [
      {"name": "Icon", "position": [10, 20, 0],
       "components": [{"type": "RectTransform", "size": [64, 32], "pivot": [0, 1]},
                      {"type": "Image", "sprite": "Assets/HotUpdate/Arts/Popup/DevicePopup/SceneSelected.png",
                       "imageType": "Filled", "fillAmount": 3, "color": [1, 0, 0, 0.5]},
                      {"type": "Button", "interactable": false}]},
      {"name": "Missing", "components": [{"type": "Image", "sprite": "Assets/HotUpdate/Arts/None.png"}]},
      {"name": "ScrollView", "components": [
         {"type": "RectTransform"},
         {"type": "ScrollRect", "content": {"ref": "Viewport/Content"}, "viewport": {"ref": "Viewport"}, "horizontal": false}],
       "children": [{"name": "Viewport", "components": [{"type": "RectTransform"}, {"type": "Mask"}],
                     "children": [{"name": "Content", "components": [{"type": "RectTransform"}]}]}]},
      {"name": "Label", "components": [{"type": "Text", "text": "<color=#FFD700>Gold</color>", "fontSize": 30}]}
    ]})");
  // Builds the same node twice, so that anything shared between the copies would show. The refs in
  // ScrollRect name objects further down the tree, relative to the object that holds the
  // component, so they can be bound only once those children exist.
  GameObject* a = InstantiateJson(node, canvas_->transform());
  GameObject* b = InstantiateJson(node, canvas_->transform());
  Image::SpriteResolver = saved;

  auto* icon = a->transform()->Find("Icon")->gameObject();
  auto* img = icon->GetComponent<Image>();
  EXPECT_EQ(img->sprite(), sprite);
  EXPECT_EQ(img->type, Image::Type::Filled);
  // The template asks for 3; the value is clamped just as it is by SetFillAmount.
  EXPECT_FLOAT_EQ(img->fillAmount(), 1);
  EXPECT_FLOAT_EQ(img->color.a, 0.5f);
  EXPECT_EQ(icon->GetComponent<RectTransform>()->pivot(), (Vec2{0, 1}));
  EXPECT_EQ(icon->GetComponent<RectTransform>()->anchoredPosition(), (Vec2{10, 20}));
  // The template names no target graphic, so the button takes the Image on its own object.
  EXPECT_EQ(icon->GetComponent<Button>()->targetGraphic.get(), img);
  EXPECT_FALSE(icon->GetComponent<Button>()->interactable);

  auto* missing = a->transform()->Find("Missing")->gameObject()->GetComponent<Image>();
  EXPECT_EQ(missing->sprite(), nullptr);
  EXPECT_EQ(missing->spriteName(), "None") << "the path is kept";
  // The Missing node lists no RectTransform; adding the Image brings one.
  EXPECT_NE(missing->rectTransform(), nullptr) << "a graphic gets a rect of its own";

  auto* scroll = a->transform()->Find("ScrollView")->gameObject()->GetComponent<ScrollRect>();
  EXPECT_EQ(scroll->content.get(), a->transform()->Find("ScrollView/Viewport/Content")->gameObject()->GetComponent<RectTransform>());
  EXPECT_EQ(scroll->viewport->gameObject()->name(), "Viewport");
  EXPECT_FALSE(scroll->horizontal);
  auto* text = a->transform()->Find("Label")->gameObject()->GetComponent<Text>();
  EXPECT_EQ(text->PlainText(), "Gold");
  // A text from a template keeps the default of not being a raycast target, so a label over a
  // button does not take its taps.
  EXPECT_FALSE(text->raycastTarget);
  // Describe shows the text as stored, tags included, where PlainText strips them.
  EXPECT_EQ(text->Describe(), "\"<color=#FFD700>Gold</color>\"");

  // The second instance shares nothing with the first.
  auto* scrollB = b->transform()->Find("ScrollView")->gameObject()->GetComponent<ScrollRect>();
  EXPECT_EQ(scrollB->content->gameObject()->transform()->root(), b->transform()->root());
  // Both popups hang from the same root, so this check is what ties the second scroll view to its
  // own content and not to the first popup's.
  EXPECT_TRUE(scrollB->content->transform()->IsChildOf(b->transform()));
  a->GetComponent<CanvasGroup>()->alpha = 1;
  EXPECT_FLOAT_EQ(b->GetComponent<CanvasGroup>()->alpha, 0.5f);
}
