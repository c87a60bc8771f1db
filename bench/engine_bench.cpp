// Cost of one engine frame: the passes over the scene, with and without work in the components;
// and the UI hit test over a full screen.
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
