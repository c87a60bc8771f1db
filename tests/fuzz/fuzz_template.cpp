// The template reader: any text is either refused as a template or instantiated; a broken tree
// raises an exception, which the start-up and the spawns catch as std::exception.
#include <cstddef>
#include <cstdint>
#include <exception>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (eng::InitEngine(), true);
  (void)started;
  // The asset store reads a template so: JSON, and an object at the top.
  nlohmann::json root = nlohmann::json::parse(data, data + size, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return 0;
  eng::Template t;
  t.root = std::move(root);
  t.path = "Assets/HotUpdate/Prefabs/Fuzz.prefab";
  try {
    eng::Instantiate(t);
  } catch (const std::exception&) {
  }
  eng::ResetEngine();
  return 0;
}
