#include "engine/engine.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace eng {

void InitEngine() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEngineComponents();
  WireEngineModules();
}

namespace {
// A positive number at section.key, or nothing (with a warning unless the key is absent).
template <class T>
bool Positive(const nlohmann::json& root, const char* section, const char* key, T& out) {
  const auto s = root.find(section);
  if (s == root.end() || !s->is_object()) return false;
  const auto v = s->find(key);
  if (v == s->end()) return false;
  if (!v->is_number() || !(v->get<double>() > 0)) {
    Log::Warning(std::string("project settings: ") + section + "." + key + " is not a positive number; default kept");
    return false;
  }
  out = v->get<T>();
  return true;
}
}  // namespace

void LoadProjectSettings(const std::string& path) {
  std::ifstream in(path);
  if (!in) return;
  nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    Log::Warning("project settings: " + path + " is not a JSON object; defaults kept");
    return;
  }
  float step = 0;
  if (Positive(root, "time", "fixedTimestep", step)) Time::SetFixedDeltaTime(step);
  int iterations = 0;
  if (Positive(root, "physics2d", "velocityIterations", iterations)) Physics2D::velocityIterations = iterations;
  if (Positive(root, "physics2d", "positionIterations", iterations)) Physics2D::positionIterations = iterations;
}

void ResetEngine(uint64_t seed) {
  PhysicsWorld2D::Get();  // registered, so its settings go back to the defaults too
  Application::Get().ResetAll();
  Clock::Reset();
  Random::Seed(seed);
  Log::Clear();
}

}  // namespace eng
