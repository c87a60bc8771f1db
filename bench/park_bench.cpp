// One map with all eight gates open, its entrances and lines full, for ten game minutes at 60
// frames per second: game seconds per wall second, the cost as a multiple of the same ten minutes'
// physics stepped alone (BM_PhysicsOnlyTenMinutes), the cost of a frame and of a physics step
// (the map's step work plus the physics world), the heap allocations per frame, and the resident
// memory before, midway and after.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <new>
#include <string>
#include <string_view>
#include <algorithm>
#include <unistd.h>

#include "app/event_service.h"
#include "app/game_setting.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "engine/engine.h"
#include "engine/physics2d.h"
#include "host/startup/game_controller.h"
#include "host/startup/host_api.h"
#include "park/gate_system.h"
#include "park/map_controller.h"
#include "park/park_stats.h"

#include "physics_replay.h"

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

// What a seeded run must repeat bit for bit: the crossings and fees since the park filled up, and
// every body's pose and speed.
struct Outcome {
  int64_t crossings = 0, fees = 0;
  uint64_t bodies = 0;
  bool operator==(const Outcome&) const = default;
};

Outcome Measure(int64_t crossingsBefore, int64_t feesBefore) {
  Outcome o;
  o.crossings = game::ParkStats::Instance().crossings - crossingsBefore;
  o.fees = game::ParkStats::Instance().feesCredited - feesBefore;
  uint64_t h = 1469598103934665603ull;
  for (const b2Body* b = eng::PhysicsWorld2D::Get().world()->GetBodyList(); b; b = b->GetNext()) {
    h = bench_physics::MixValue(h, b->GetPosition());
    h = bench_physics::MixValue(h, b->GetAngle());
    h = bench_physics::MixValue(h, b->GetLinearVelocity());
  }
  o.bodies = h;
  return o;
}

std::string Describe(const Outcome& o) {
  char text[96];
  std::snprintf(text, sizeof text, "crossings %lld, fees %lld, bodies %016llx", static_cast<long long>(o.crossings),
                static_cast<long long>(o.fees), static_cast<unsigned long long>(o.bodies));
  return text;
}

constexpr int kBaselineMinutes = 10;

// The full park's ten minutes and their physics floor are each timed this many times (the park
// built afresh each time, the same seeded run), and the fastest of each counts: this machine's
// wall times move by several per cent between runs, and interference only ever adds time.
// IDLEPARK_PARK_BENCH_RUNS sets it; a longer run (IDLEPARK_PARK_BENCH_MINUTES) is timed once.
int Runs() {
  const char* text = std::getenv("IDLEPARK_PARK_BENCH_RUNS");
  if (text && std::atoi(text) > 0) return std::atoi(text);
  const char* minutes = std::getenv("IDLEPARK_PARK_BENCH_MINUTES");
  return minutes && std::atoi(minutes) > 0 && std::atoi(minutes) != kBaselineMinutes ? 1 : 3;
}

// The physics floor of the full park's first ten minutes: the same run recorded at each world
// step, then stepped in a Box2D world alone. Measured once per process.
struct Baseline {
  bool done = false;
  std::string error;
  double wallPerGameSecond = 0;
  double usPerStep = 0;
  int64_t steps = 0, corrections = 0;
  int64_t ops[3] = {};
  Outcome recorded;  // what the recording run came to (it must match the timed run)
};

Baseline& PhysicsBaseline() {
  static Baseline b;
  if (b.done) return b;
  b.done = true;
  if (!FullPark()) {
    b.error = "the park did not fill up";
    game::ResetGameForTests();
    return b;
  }
  bench_physics::Recording rec;
  rec.opStart.reserve(60 * 60 * kBaselineMinutes);
  rec.motionStart.reserve(60 * 60 * kBaselineMinutes);
  bench_physics::Recorder recorder(rec);
  recorder.ForceOf = [](const b2Body* body) {
    const auto* rb = reinterpret_cast<const eng::Rigidbody2D*>(const_cast<b2Body*>(body)->GetUserData().pointer);
    const eng::Vec2 f = rb ? rb->accumulatedForce() : eng::Vec2{};
    return b2Vec2{f.x, f.y};
  };
  eng::PhysicsWorld2D::beforeWorldStep = [&](b2World& world, float dt) {
    recorder.BeforeStep(world, dt, std::max(1, eng::Physics2D::velocityIterations),
                        std::max(1, eng::Physics2D::positionIterations));
  };
  const int64_t crossingsBefore = game::ParkStats::Instance().crossings;
  const int64_t feesBefore = game::ParkStats::Instance().feesCredited;
  for (int i = 0; i < 60 * 60 * kBaselineMinutes; ++i) eng::Application::Get().Step(kFrame);
  eng::PhysicsWorld2D::beforeWorldStep = nullptr;
  recorder.Detach(*eng::PhysicsWorld2D::Get().world());
  b.recorded = Measure(crossingsBefore, feesBefore);
  game::ResetGameForTests();

  for (const auto& op : rec.ops) b.ops[op.kind]++;
  double wall = 0;
  for (int run = 0; run < Runs(); ++run) {
    bench_physics::Replayer replay(rec);
    const auto start = Clock::now();
    for (size_t i = 0; i < rec.steps(); ++i) replay.Step(i);
    const double w = std::chrono::duration<double>(Clock::now() - start).count();
    wall = run == 0 ? w : std::min(wall, w);
    b.corrections = replay.corrections;  // the same in every replay: Box2D repeats itself
  }
  b.steps = static_cast<int64_t>(rec.steps());
  b.wallPerGameSecond = wall / (kBaselineMinutes * 60.0);
  b.usPerStep = b.steps ? wall * 1e6 / static_cast<double>(b.steps) : 0;
  malloc_trim(0);  // the recording's memory goes back, so the park's resident size reads as its own
  return b;
}

void BM_PhysicsOnlyTenMinutes(benchmark::State& state) {
  for (auto _ : state) {
    const Baseline& b = PhysicsBaseline();
    if (!b.error.empty()) {
      state.SkipWithError(b.error.c_str());
      return;
    }
    state.SetIterationTime(b.wallPerGameSecond * kBaselineMinutes * 60.0);
  }
  const Baseline& b = PhysicsBaseline();
  state.counters["runs"] = Runs();
  state.counters["game_s_per_wall_s"] = 1.0 / b.wallPerGameSecond;
  state.counters["us_per_physics_step"] = b.usPerStep;
  state.counters["physics_steps"] = static_cast<double>(b.steps);
  state.counters["builds"] = static_cast<double>(b.ops[0]);
  state.counters["destroys"] = static_cast<double>(b.ops[1]);
  state.counters["answers"] = static_cast<double>(b.ops[2]);
  state.counters["corrections_per_step"] = b.steps ? static_cast<double>(b.corrections) / b.steps : 0;
}
BENCHMARK(BM_PhysicsOnlyTenMinutes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// One timed run of the full park, from a park built afresh.
struct ParkRun {
  bool filled = false;
  double wall = 0;
  Clock::duration physics{};
  int64_t steps = 0, allocations = 0;
  int tourists = 0;
  double memBefore = 0, memMiddle = 0, memAfter = 0, heapBefore = 0, heapMiddle = 0, heapAfter = 0;
  int64_t crossings = 0, fees = 0;
  Outcome tenMinutes;
};

ParkRun RunFullPark(int64_t frames) {
  ParkRun r;
  if (!FullPark()) {
    game::ResetGameForTests();
    return r;
  }
  r.filled = true;
  // The physics phase of each step: from the map's step work to the next probe of the frame loop.
  Clock::time_point stepStart{};
  bool inStep = false;
  // The clock is read only where a step starts or ends: the frame's other probes cost a call.
  game::GameController::frameProbe = [&](std::string_view name) {
    if (inStep) {
      r.physics += Clock::now() - stepStart;
      inStep = false;
    }
    if (name == "MapController.OnFixedUpdate") {
      inStep = true;
      ++r.steps;
      stepStart = Clock::now();
    }
  };
  r.memBefore = ResidentMiB();
  r.heapBefore = HeapMiB();
  const int64_t crossingsBefore = game::ParkStats::Instance().crossings;
  const int64_t feesBefore = game::ParkStats::Instance().feesCredited;
  const int64_t allocationsBefore = g_allocations.load();
  const auto start = Clock::now();
  for (int64_t i = 0; i < frames; ++i) {
    eng::Application::Get().Step(kFrame);
    if (i == frames / 2) {
      r.memMiddle = ResidentMiB();
      r.heapMiddle = HeapMiB();
    }
    if (i + 1 == int64_t{60} * 60 * kBaselineMinutes) r.tenMinutes = Measure(crossingsBefore, feesBefore);
  }
  r.wall = std::chrono::duration<double>(Clock::now() - start).count();
  r.allocations = g_allocations.load() - allocationsBefore;
  game::GameController::frameProbe = nullptr;
  game::AMapObj* m = Front();
  r.tourists = m ? m->WalkingCount() + m->QueuedCount() + static_cast<int>(m->moveTourisObjList.size()) : 0;
  r.crossings = game::ParkStats::Instance().crossings - crossingsBefore;
  r.fees = game::ParkStats::Instance().feesCredited - feesBefore;
  r.memAfter = ResidentMiB();
  r.heapAfter = HeapMiB();
  game::ResetGameForTests();
  return r;
}

void BM_FullParkTenMinutes(benchmark::State& state) {
  const Baseline& baseline = PhysicsBaseline();
  // IDLEPARK_PARK_BENCH_MINUTES runs longer, to see the memory stay flat.
  const char* minutesText = std::getenv("IDLEPARK_PARK_BENCH_MINUTES");
  const int minutes = minutesText && std::atoi(minutesText) > 0 ? std::atoi(minutesText) : kBaselineMinutes;
  const int64_t frames = int64_t{60} * 60 * minutes;
  ParkRun best;
  for (auto _ : state) {
    for (int run = 0; run < Runs(); ++run) {
      ParkRun r = RunFullPark(frames);
      if (!r.filled) {
        state.SkipWithError("the park did not fill up");
        return;
      }
      // Every run is the same seeded game, and so is the recording the floor was stepped from.
      const Outcome& expected = run == 0 ? baseline.recorded : best.tenMinutes;
      if ((run > 0 || baseline.error.empty()) && !(r.tenMinutes == expected)) {
        state.SkipWithError(("two seeded runs parted: " + Describe(r.tenMinutes) + " then " + Describe(expected)).c_str());
        return;
      }
      if (run == 0 || r.wall < best.wall) best = r;
    }
    state.SetIterationTime(best.wall);
  }
  const double gameSeconds = static_cast<double>(frames) * static_cast<double>(kFrame);
  state.counters["runs"] = Runs();
  state.counters["game_s_per_wall_s"] = gameSeconds / best.wall;
  if (baseline.error.empty() && baseline.wallPerGameSecond > 0)
    state.counters["x_physics_only"] = best.wall / gameSeconds / baseline.wallPerGameSecond;
  state.counters["us_per_frame"] = best.wall * 1e6 / static_cast<double>(frames);
  state.counters["us_per_physics_step"] =
      best.steps ? std::chrono::duration<double, std::micro>(best.physics).count() / static_cast<double>(best.steps) : 0;
  state.counters["physics_steps"] = static_cast<double>(best.steps);
  state.counters["allocs_per_frame"] = static_cast<double>(best.allocations) / static_cast<double>(frames);
  state.counters["crossings"] = static_cast<double>(best.crossings);
  state.counters["fees"] = static_cast<double>(best.fees);
  state.counters["tourists"] = best.tourists;
  state.counters["rss_mib_before"] = best.memBefore;
  state.counters["rss_mib_middle"] = best.memMiddle;
  state.counters["rss_mib_after"] = best.memAfter;
  state.counters["heap_mib_before"] = best.heapBefore;
  state.counters["heap_mib_middle"] = best.heapMiddle;
  state.counters["heap_mib_after"] = best.heapAfter;
  // The first ten minutes, to compare with another build's; the recording run replays them.
  state.SetLabel("first 10 min: " + Describe(best.tenMinutes));
}
BENCHMARK(BM_FullParkTenMinutes)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
