/*
 * Keeps one shared table of 32 layer names, where a name's slot is its layer number and its bit in
 * a mask.
 */
#include "engine/layers.h"

#include <array>

namespace eng {

namespace {
std::array<std::string, 32>& LayerNames() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n{};
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
  auto& n = LayerNames();
  // Without the empty check, an empty name would match unnamed slot 3.
  for (int i = 0; i < 32; ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}
std::string Layers::LayerToName(int layer) { return (layer >= 0 && layer < 32) ? LayerNames()[layer] : std::string(); }
int Layers::Define(std::string_view name) {
  int existing = NameToLayer(name);
  if (existing >= 0) return existing;
  auto& n = LayerNames();
  // Starting at 8 keeps unnamed slots 3, 6 and 7 from being handed out.
  for (int i = 8; i < 32; ++i) {
    if (n[i].empty()) {
      n[i] = std::string(name);
      return i;
    }
  }
  return -1;
}
uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
  uint32_t m = 0;
  for (auto nm : names) {
    int l = NameToLayer(nm);
    // Unknown names add no bit; "Default" and "UI" give 1 | 32 = 33.
    if (l >= 0) m |= (1u << l);
  }
  return m;
}

}  // namespace eng
