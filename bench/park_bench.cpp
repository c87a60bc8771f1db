// One map with all eight gates open, its entrances and lines full, for ten game minutes at 60
// frames per second: game seconds per wall second, the cost of a frame and of a physics step
// (the map's step work plus the physics world), the heap allocations per frame, and the resident
// memory before and after.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string_view>
#include <unistd.h>

#include "app/event_service.h"
#include "app/game_controller.h"
#include "app/game_setting.h"
#include "app/host_api.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/engine.h"
#include "park/gate_system.h"
#include "park/map_controller.h"
#include "park/park_stats.h"

// Every heap allocation of the benchmark binary is counted, so the steady state can show that
// frames and physics steps do not allocate.
namespace {
std::atomic<int64_t> g_allocations{0};
void* Allocate(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* AllocateAligned(std::size_t n, std::align_val_t a) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t align = static_cast<std::size_t>(a);
  if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes the allocator has handed out and not taken back.
double HeapMiB() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

bool Run(int frames, const auto& until) {
  for (int i = 0; i < frames; ++i) {
    if (until()) return true;
    eng::Application::Get().Step(kFrame);
  }
  return until();
}

game::AMapObj* Front() { return game::MapController::Instance().currentMapObj.get(); }

// Started, entered, every gate of map 1 open with its first device, and the park filled up.
bool FullPark() {
  eng::Log::SetMinimumLevel(eng::LogLevel::Error);
  game::ResetGameForTests();
  game::GameSetting::loginType = game::LoginType::local;
  game::CreateStartScene(IDLEPARK_ASSET_DIR);
  if (!Run(3600, [] { return game::GetStartupState() != game::StartupState::Running; })) return false;
  game::MainManager::Instance().EnterGame();
  if (!Run(3600, [] { return !game::MainManager::Instance().IsEnteringGame() && Front(); })) return false;
  auto& map = *game::DataManager::Instance().playerData->mapDatas[0];
  for (auto& gate : map.gateDatas)
    if (gate->level < 1) game::GateSystem::SetGateToLv(*gate, 1);
  game::EventService::Instance().CallEvent(game::Events::onGateChange);
  return Run(60 * 600, [] {
    game::AMapObj* m = Front();
    if (!m) return false;
    for (auto* enter : m->normalEnters)
      if (enter->childCount() < 19) return false;
    for (auto& [p, line] : m->lineDic)
      if (line->GetTourisObjNum() < game::ALineObjectBase::kMaxQueue) return false;
    return true;
  });
}

void BM_FullParkTenMinutes(benchmark::State& state) {
  if (!FullPark()) {
    state.SkipWithError("the park did not fill up");
    game::ResetGameForTests();
    return;
  }
  // The physics phase of each step: from the map's step work to the next probe of the frame loop.
  Clock::duration physics{};
  Clock::time_point stepStart{};
  bool inStep = false;
  int64_t steps = 0;
  game::GameController::frameProbe = [&](std::string_view name) {
    const auto now = Clock::now();
    if (inStep) physics += now - stepStart;
    inStep = name == "MapController.OnFixedUpdate";
    if (inStep) {
      stepStart = now;
      ++steps;
    }
  };
  // IDLEPARK_PARK_BENCH_MINUTES runs longer, to see the memory stay flat.
  const char* minutesText = std::getenv("IDLEPARK_PARK_BENCH_MINUTES");
  const int minutes = minutesText && std::atoi(minutesText) > 0 ? std::atoi(minutesText) : 10;
  const int frames = 60 * 60 * minutes;
  const double memBefore = ResidentMiB();
  const double heapBefore = HeapMiB();
  double heapMiddle = 0;
  const int64_t crossingsBefore = game::ParkStats::Instance().crossings;
  double wall = 0, memMiddle = 0;
  const int64_t allocationsBefore = g_allocations.load();
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < frames; ++i) {
      eng::Application::Get().Step(kFrame);
      if (i == frames / 2) {
        memMiddle = ResidentMiB();
        heapMiddle = HeapMiB();
      }
    }
    wall = std::chrono::duration<double>(Clock::now() - start).count();
  }
  const int64_t allocations = g_allocations.load() - allocationsBefore;
  game::GameController::frameProbe = nullptr;
  game::AMapObj* m = Front();
  int tourists = m ? m->WalkingCount() + m->QueuedCount() + static_cast<int>(m->moveTourisObjList.size()) : 0;
  state.counters["game_s_per_wall_s"] = frames * static_cast<double>(kFrame) / wall;
  state.counters["us_per_frame"] = wall * 1e6 / frames;
  state.counters["us_per_physics_step"] = steps ? std::chrono::duration<double, std::micro>(physics).count() / static_cast<double>(steps) : 0;
  state.counters["physics_steps"] = static_cast<double>(steps);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
  state.counters["crossings"] = static_cast<double>(game::ParkStats::Instance().crossings - crossingsBefore);
  state.counters["tourists"] = tourists;
  state.counters["rss_mib_before"] = memBefore;
  state.counters["rss_mib_middle"] = memMiddle;
  state.counters["rss_mib_after"] = ResidentMiB();
  state.counters["heap_mib_before"] = heapBefore;
  state.counters["heap_mib_middle"] = heapMiddle;
  state.counters["heap_mib_after"] = HeapMiB();
  game::ResetGameForTests();
}
BENCHMARK(BM_FullParkTenMinutes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
