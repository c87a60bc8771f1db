#pragma once
// Named layers.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

// Named layers as bit indices; "Default" 0, "TransparentFX" 1, "Ignore Raycast" 2, "Water" 4, "UI" 5.
class Layers {
 public:
  static int NameToLayer(std::string_view name);  // -1 when unknown
  static std::string LayerToName(int layer);
  // Adds a name at the first free index from 8 on, or returns its index when present.
  static int Define(std::string_view name);
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace eng
