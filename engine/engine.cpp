#include "engine/engine.h"

namespace eng {

void InitEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEngineComponents();
  WireEngineModules();
}

void ResetEngine(uint64_t seed) {
  Application::Get().ResetAll();
  Clock::Reset();
  Random::Seed(seed);
  Log::Clear();
}

}  // namespace eng
