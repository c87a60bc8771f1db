// Cost of a load of an asset the store holds already, awaited by a coroutine: the request, its
// completion on the next frame and the resumption (the path every spawn of a tourist takes).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/engine.h"

namespace {
const std::string kTable = "Assets/HotUpdate/Tables/AudioConfig.csv";

eng::Task<void> AwaitOne(eng::LoadHandle request, int* resumed) {
  auto asset = co_await request;
  *resumed += asset ? 1 : 0;
}

void BM_AwaitLoadedAsset(benchmark::State& state) {
  eng::InitEngine();
  eng::ResetEngine();
  auto& store = eng::AssetStore::Get();
  store.SetRoot(IDLEPARK_ASSET_DIR);
  auto held = store.LoadSync<eng::TextAsset>(kTable);
  const int perFrame = static_cast<int>(state.range(0));
  std::vector<eng::Task<void>> tasks;
  tasks.reserve(static_cast<size_t>(perFrame));
  int resumed = 0;
  for (auto _ : state) {
    tasks.clear();
    for (int i = 0; i < perFrame; ++i) tasks.push_back(AwaitOne(store.LoadAsync(eng::AssetKind::TextAsset, kTable), &resumed));
    eng::Application::Get().Step(1.0f / 60.0f);
  }
  if (!held || resumed != static_cast<int>(state.iterations()) * perFrame) state.SkipWithError("a load did not resume");
  state.SetItemsProcessed(state.iterations() * perFrame);
  eng::ResetEngine();
}
BENCHMARK(BM_AwaitLoadedAsset)->Arg(1)->Arg(16);
}  // namespace
