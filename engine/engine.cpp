/*
 * Brings the engine up, applies the project settings file and returns the engine to a known state.
 * InitEngine registers the component classes and then wires the modules, once per process.
 * LoadProjectSettings reads each value through Seconds or Count, which write their result only
 * when it is in range, so a bad value costs a warning and leaves the current setting alone.
 */
#include "engine/engine.h"

#include <cstdint>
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
// The value at section.key, or null when it is absent.
const nlohmann::json* Setting(const nlohmann::json& root, const char* section, const char* key) {
  // The returned pointer refers into root and is good only while root lives. A key that holds JSON
  // null is not absent: it comes back as a value and is refused by its type.
  const auto s = root.find(section);
  if (s == root.end() || !s->is_object()) return nullptr;
  const auto v = s->find(key);
  return v == s->end() ? nullptr : &*v;
}

void Refuse(const std::string& file, const char* section, const char* key, const std::string& why) {
  Log::Warning("project settings: " + file + ": " + section + "." + key + " " + why + "; default kept");
}

// A number within [lo, hi] at section.key, or nothing (with a warning unless the key is absent).
bool Seconds(const nlohmann::json& root, const std::string& file, const char* section, const char* key, double lo,
             double hi, float& out) {
  const nlohmann::json* v = Setting(root, section, key);
  if (!v) return false;
  if (!v->is_number()) {
    Refuse(file, section, key, std::string("is not a number (") + v->type_name() + ")");
    return false;
  }
  const double d = v->get<double>();
  if (!(d >= lo && d <= hi)) {
    Refuse(file, section, key,
           "= " + v->dump() + " is outside " + nlohmann::json(lo).dump() + " to " + nlohmann::json(hi).dump());
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

// An integer within [lo, hi] at section.key, written as an integer, or nothing (with a warning
// unless the key is absent).
bool Count(const nlohmann::json& root, const std::string& file, const char* section, const char* key, int lo, int hi,
           int& out) {
  const nlohmann::json* v = Setting(root, section, key);
  if (!v) return false;
  // The check is on how the number is written, so 8 is accepted and 8.0 is refused.
  if (!v->is_number_integer()) {
    Refuse(file, section, key, "= " + v->dump() + " is not an integer");
    return false;
  }
  int64_t n = 0;
  if (v->is_number_unsigned()) {
    const uint64_t u = v->get<uint64_t>();
    // Clamped because a plain conversion could wrap: 18446744073709551615 would turn into -1.
    // INT64_MAX is above any int limit, so the range check refuses it.
    n = u > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(u);
  } else {
    n = v->get<int64_t>();
  }
  if (n < lo || n > hi) {
    Refuse(file, section, key, "= " + v->dump() + " is outside " + std::to_string(lo) + " to " + std::to_string(hi));
    return false;
  }
  out = static_cast<int>(n);
  return true;
}
}  // namespace

// A file that cannot be opened counts as having no settings and gives true. Only a file that fails
// to load or is not an object gives false; single bad values do not.
bool LoadProjectSettings(const std::string& path, std::string* error) {
  std::ifstream probe(path);
  if (!probe) return true;
  probe.close();
  nlohmann::json root;
  try {
    root = ReadJsonFile(path);
    if (!root.is_object()) throw AssetError(path + ": expected a JSON object, found " + root.type_name());
  } catch (const AssetError& e) {
    if (error) {
      *error = e.what();
    } else {
      Log::Warning(std::string("project settings: ") + e.what() + "; defaults kept");
    }
    return false;
  }
  // Setting treats such a section as absent and stays silent, so the warning has to come from
  // here.
  for (const char* section : {"time", "physics2d"})
    if (auto it = root.find(section); it != root.end() && !it->is_object())
      Log::Warning("project settings: " + path + ": " + section + " is not an object; its defaults kept");
  float step = 0;
  if (Seconds(root, path, "time", "fixedTimestep", kMinFixedTimestep, kMaxFixedTimestep, step))
    Time::SetFixedDeltaTime(step);
  int iterations = 0;
  if (Count(root, path, "physics2d", "velocityIterations", kMinSolverPasses, kMaxSolverPasses, iterations))
    Physics2D::velocityIterations = iterations;
  if (Count(root, path, "physics2d", "positionIterations", kMinSolverPasses, kMaxSolverPasses, iterations))
    Physics2D::positionIterations = iterations;
  return true;
}

void ResetEngine(uint64_t seed) {
  PhysicsWorld2D::Get();  // registered, so its settings go back to the defaults too
  Application::Get().ResetAll();
  Clock::Reset();
  // Seeded after the systems have reset, so random numbers drawn during their reset cannot shift
  // the seeded sequence.
  Random::Seed(seed);
  Log::Clear();
}

}  // namespace eng
