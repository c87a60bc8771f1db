// Cost of one engine frame: the passes over the scene, with and without work in the components;
// the UI hit test over a full screen; and a UI frame of laid-out panels and a scroll list.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/ui_events.h"

namespace {
struct Spinner : eng::Component {
  float angle = 0;
  void Update() override {
    angle += eng::Time::deltaTime();
    transform()->SetLocalRotationZ(angle);
  }
};

void BuildScene(int objects) {
  eng::InitEngine();
  eng::ResetEngine();
  for (int i = 0; i < objects; ++i) {
    auto* parent = eng::GameObject::Create("Parent");
    auto* child = eng::GameObject::Create("Child", parent->transform());
    child->AddComponent<Spinner>();
  }
}

void BM_EmptyFrame(benchmark::State& state) {
  BuildScene(0);
  for (auto _ : state) eng::Application::Get().Step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithObjects(benchmark::State& state) {
  BuildScene(static_cast<int>(state.range(0)));
  for (auto _ : state) eng::Application::Get().Step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithObjects)->Arg(100)->Arg(1000);
}  // namespace

// The UI hit test the park camera runs every frame, over a screen of n elements in nested panels
// (buttons with icons and red dots), beside a scene of objects without any canvas.
namespace {
void BuildScreen(int elements) {
  eng::InitEngine();
  eng::ResetEngine();
  auto* scenery = eng::GameObject::Create("SceneArea");
  for (int i = 0; i < 1500; ++i) eng::GameObject::Create("Scenery", scenery->transform());
  auto* controller = eng::GameObject::Create("GameController");
  auto* canvas = eng::GameObject::Create("Canvas", controller->transform());
  canvas->AddComponent<eng::Canvas>();
  eng::Transform* panel = nullptr;
  for (int i = 0; i < elements; ++i) {
    if (i % 20 == 0) {
      auto* p = eng::GameObject::Create("Panel", canvas->transform());
      p->AddComponent<eng::RectTransform>()->SetSizeDelta({1080, 300});
      p->transform()->SetLocalPosition({0, static_cast<float>(i % 200) * 8 - 800, 0});
      panel = p->transform();
      ++i;
    }
    auto* e = eng::GameObject::Create("Button", panel);
    auto* rt = e->AddComponent<eng::RectTransform>();
    rt->SetSizeDelta({120, 120});
    e->transform()->SetLocalPosition({static_cast<float>(i % 20) * 50 - 500, 0, 0});
    e->AddComponent<eng::Image>();
    if (i % 3 == 0) e->AddComponent<eng::Button>();
  }
  eng::Application::Get().Step(1.0f / 60.0f);
}

void BM_UiPointerOverUi(benchmark::State& state) {
  BuildScreen(static_cast<int>(state.range(0)));
  eng::EventSystem::SetPointerPosition({540, 100});
  int over = 0;
  for (auto _ : state) over += eng::EventSystem::IsPointerOverUI() ? 1 : 0;
  benchmark::DoNotOptimize(over);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  eng::ResetEngine();
}
BENCHMARK(BM_UiPointerOverUi)->Arg(100)->Arg(200)->Arg(400);
}  // namespace

// One frame of a screen as the panels build it: a column of sections, each a row of icons with
// labels, beside a scroll list of rows (a fitted column of rows of an icon, a label and a button)
// under a mask; n rows in the list. With `changing` set, one row of the list changes its height
// every frame, so the list lays out again each frame.
namespace {
eng::GameObject* UiElement(const char* name, eng::Transform* parent, eng::Vec2 size) {
  auto* go = eng::GameObject::Create(name, parent);
  go->AddComponent<eng::RectTransform>()->SetSizeDelta(size);
  return go;
}

eng::RectTransform* BuildLaidOutScreen(int rows) {
  eng::InitEngine();
  eng::ResetEngine();
  auto* canvas = eng::GameObject::Create("Canvas", eng::GameObject::Create("GameController")->transform());
  canvas->AddComponent<eng::Canvas>();
  auto* panel = UiElement("Panel", canvas->transform(), {1080, 900});
  panel->AddComponent<eng::VerticalLayoutGroup>()->spacing = 10;
  panel->AddComponent<eng::ContentSizeFitter>()->verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
  for (int s = 0; s < 10; ++s) {
    auto* section = UiElement("Section", panel->transform(), {1080, 80});
    section->AddComponent<eng::HorizontalLayoutGroup>()->spacing = 8;
    for (int i = 0; i < 8; ++i) {
      auto* item = UiElement("Item", section->transform(), {120, 80});
      item->AddComponent<eng::Image>();
      UiElement("Label", item->transform(), {120, 30})->AddComponent<eng::Text>()->text = "item";
    }
  }
  auto* view = UiElement("ScrollView", canvas->transform(), {1000, 800});
  view->AddComponent<eng::Image>();
  auto* viewport = UiElement("Viewport", view->transform(), {1000, 800});
  viewport->AddComponent<eng::RectMask2D>();
  auto* content = UiElement("Content", viewport->transform(), {1000, 0});
  auto* crt = content->GetComponent<eng::RectTransform>();
  crt->SetPivot({0.5f, 1});
  content->AddComponent<eng::VerticalLayoutGroup>()->spacing = 4;
  content->AddComponent<eng::ContentSizeFitter>()->verticalFit = eng::ContentSizeFitter::FitMode::PreferredSize;
  auto* scroll = view->AddComponent<eng::ScrollRect>();
  scroll->content = crt;
  scroll->viewport = viewport->GetComponent<eng::RectTransform>();
  scroll->horizontal = false;
  for (int r = 0; r < rows; ++r) {
    auto* row = UiElement("Row", content->transform(), {1000, 100});
    auto* g = row->AddComponent<eng::HorizontalLayoutGroup>();
    g->childAlignment = eng::TextAnchor::MiddleLeft;
    UiElement("Icon", row->transform(), {100, 100})->AddComponent<eng::Image>();
    UiElement("Name", row->transform(), {600, 60})->AddComponent<eng::Text>()->text = "row";
    auto* button = UiElement("Button", row->transform(), {200, 80});
    button->AddComponent<eng::Image>();
    button->AddComponent<eng::Button>();
  }
  eng::Application::Get().Step(1.0f / 60.0f);
  return crt;
}

void BM_UiFrameWithLayouts(benchmark::State& state) {
  eng::RectTransform* content = BuildLaidOutScreen(static_cast<int>(state.range(0)));
  const bool changing = state.range(1) != 0;
  auto* row = content->transform()->GetChild(0)->gameObject()->GetComponent<eng::RectTransform>();
  int frame = 0;
  for (auto _ : state) {
    if (changing) row->SetHeight(++frame % 2 ? 110.0f : 100.0f);
    eng::Application::Get().Step(1.0f / 60.0f);
  }
  benchmark::DoNotOptimize(content->height());
  state.SetItemsProcessed(state.iterations());
  eng::ResetEngine();
}
BENCHMARK(BM_UiFrameWithLayouts)->Args({100, 0})->Args({100, 1})->ArgNames({"rows", "changing"});
}  // namespace
