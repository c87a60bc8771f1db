// Cost of one frame of the started game (the login screen up, every service driven).
#include <benchmark/benchmark.h>

#include "app/game_setting.h"
#include "engine/engine.h"
#include "host/startup/host_api.h"

namespace {
void BM_GameFrame(benchmark::State& state) {
  eng::Log::SetMinimumLevel(eng::LogLevel::Error);
  game::ResetGameForTests();
  game::GameSetting::loginType = game::LoginType::local;
  game::CreateStartScene(IDLEPARK_ASSET_DIR);
  for (int i = 0; i < 600 && game::OpenScreenNames().empty(); ++i) eng::Application::Get().Step(1.0f / 60.0f);
  for (auto _ : state) eng::Application::Get().Step(1.0f / 60.0f);
  game::ResetGameForTests();
}
BENCHMARK(BM_GameFrame);
}  // namespace
