#pragma once
// Reading component fields from template JSON.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/math.h"
#include "engine/object.h"

namespace eng {

class GameObject;
class Component;
class Template;

// Resolves references inside one template instance: {"ref": "Child/Path"} (or the bare path) is
// looked up under the object whose component is loading first, then from the instance root;
// "" or "." is the instance root itself.
class LoadContext {
 public:
  explicit LoadContext(GameObject* root, GameObject* current = nullptr) : root_(root), current_(current) {}
  GameObject* root() const { return root_; }
  GameObject* current() const { return current_; }
  GameObject* Object(const nlohmann::json& ref) const;
  template <class T>
  T* Get(const nlohmann::json& ref) const;

 private:
  GameObject* root_;
  GameObject* current_;
};

template <class T>
T* LoadContext::Get(const nlohmann::json& ref) const {
  GameObject* go = Object(ref);
  return go ? go->GetComponent<T>() : nullptr;
}

namespace ser {
inline float Float(const nlohmann::json& j, std::string_view key, float def = 0) {
  auto it = j.find(key);
  return (it != j.end() && it->is_number()) ? it->get<float>() : def;
}
inline int Int(const nlohmann::json& j, std::string_view key, int def = 0) {
  auto it = j.find(key);
  return (it != j.end() && it->is_number()) ? it->get<int>() : def;
}
inline bool Bool(const nlohmann::json& j, std::string_view key, bool def = false) {
  auto it = j.find(key);
  return (it != j.end() && it->is_boolean()) ? it->get<bool>() : def;
}
inline std::string Str(const nlohmann::json& j, std::string_view key, std::string def = {}) {
  auto it = j.find(key);
  return (it != j.end() && it->is_string()) ? it->get<std::string>() : def;
}
inline Vec3 V3(const nlohmann::json& j, std::string_view key, Vec3 def = {}) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 2) return def;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), it->size() > 2 ? (*it)[2].get<float>() : def.z};
}
inline Vec2 V2(const nlohmann::json& j, std::string_view key, Vec2 def = {}) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 2) return def;
  return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}
inline Color Col(const nlohmann::json& j, std::string_view key, Color def = Color::White()) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 3) return def;
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
          it->size() > 3 ? (*it)[3].get<float>() : 1.0f};
}
inline bool Has(const nlohmann::json& j, std::string_view key) { return j.find(key) != j.end(); }
}  // namespace ser

}  // namespace eng
