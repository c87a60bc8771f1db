// Loading every configuration table from the bundled CSV texts.
#include <benchmark/benchmark.h>

#include "config/config_service.h"
#include "host/startup/host_api.h"

namespace {
void BM_LoadAllTables(benchmark::State& state) {
  auto source = game::config::FolderTextSource(IDLEPARK_ASSET_DIR);
  for (auto _ : state) {
    game::ConfigService service;
    service.LoadAll(source);
    benchmark::DoNotOptimize(service.touristConfig.get());
  }
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);
}  // namespace
