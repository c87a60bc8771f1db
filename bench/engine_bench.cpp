// Cost of one engine frame: the passes over the scene, with and without work in the components.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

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
