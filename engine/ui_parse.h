#pragma once
// Internals shared by the UI and sprite modules: template parsing and display helpers.
#include <initializer_list>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

class Component;
class GameObject;
class LoadContext;

namespace ui_detail {

// A reference field ({"ref": "A/B"} or "A/B"): below the component's own object first, then from
// the template instance root.
GameObject* ResolveRef(const Component* self, const nlohmann::json& ref, LoadContext& ctx);
// "Assets/.../Name.png" -> "Name".
std::string NameFromPath(std::string_view path);
std::string Fixed2(float v);

// An enum field given by name (its index in names) or by number; def when absent or unknown.
template <class E>
E ParseEnum(const nlohmann::json& j, std::string_view key, E def, std::initializer_list<std::string_view> names) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (it->is_number_integer()) {
    const int v = it->get<int>();
    return (v >= 0 && v < static_cast<int>(names.size())) ? static_cast<E>(v) : def;
  }
  if (it->is_string()) {
    const std::string s = it->get<std::string>();
    int i = 0;
    for (auto n : names) {
      if (n == s) return static_cast<E>(i);
      ++i;
    }
  }
  return def;
}

}  // namespace ui_detail
}  // namespace eng
