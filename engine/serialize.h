#pragma once
// Reading JSON documents and component fields from template JSON.
#include <cfloat>
#include <climits>
#include <stdexcept>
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

// A data file that cannot be used. what() is one line: the file, then what is wrong in it.
class AssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Nesting deeper than this is refused while parsing: the shipped files nest about a dozen levels,
// and the readers and copies of a tree recurse.
inline constexpr int kMaxJsonDepth = 128;

// Parses one JSON document; throws AssetError "<file>: ..." for empty input, a syntax error (with
// its line and column) or nesting deeper than kMaxJsonDepth.
nlohmann::json ParseJson(std::string_view text, std::string_view file);
// Reads and parses a file (AssetError also when it cannot be read).
nlohmann::json ReadJsonFile(const std::string& file);
// The JSON pointer ("/children/2/components/0") of node inside root: "" for root itself or when
// node is not in it.
std::string PointerOf(const nlohmann::json& root, const nlohmann::json* node);
// An exception's text without nlohmann's "[json.exception.type_error.302] " prefix.
std::string ErrorText(const std::exception& e);

namespace ser {
// Numbers outside the target type's range throw std::out_of_range: converting them is undefined.
inline float Float(const nlohmann::json& j, std::string_view key, float def = 0) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return def;
  const double v = it->get<double>();
  if (!(v >= -FLT_MAX && v <= FLT_MAX)) throw std::out_of_range(std::string(key) + " is outside the float range");
  return static_cast<float>(v);
}
inline int Int(const nlohmann::json& j, std::string_view key, int def = 0) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return def;
  const double v = it->get<double>();
  if (!(v >= INT_MIN && v <= INT_MAX)) throw std::out_of_range(std::string(key) + " is outside the integer range");
  return it->is_number_float() ? static_cast<int>(v) : static_cast<int>(it->get<int64_t>());
}
inline bool Bool(const nlohmann::json& j, std::string_view key, bool def = false) {
  auto it = j.find(key);
  return (it != j.end() && it->is_boolean()) ? it->get<bool>() : def;
}
inline std::string Str(const nlohmann::json& j, std::string_view key, std::string def = {}) {
  auto it = j.find(key);
  return (it != j.end() && it->is_string()) ? it->get<std::string>() : def;
}
// One element of a number array: a number within the float range, or std::invalid_argument.
inline float Element(const nlohmann::json& arr, size_t i, std::string_view key) {
  const nlohmann::json& v = arr[i];
  if (!v.is_number()) throw std::invalid_argument(std::string(key) + "[" + std::to_string(i) + "] is not a number");
  const double d = v.get<double>();
  if (!(d >= -FLT_MAX && d <= FLT_MAX))
    throw std::out_of_range(std::string(key) + "[" + std::to_string(i) + "] is outside the float range");
  return static_cast<float>(d);
}
inline Vec3 V3(const nlohmann::json& j, std::string_view key, Vec3 def = {}) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 2) return def;
  return {Element(*it, 0, key), Element(*it, 1, key), it->size() > 2 ? Element(*it, 2, key) : def.z};
}
inline Vec2 V2(const nlohmann::json& j, std::string_view key, Vec2 def = {}) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 2) return def;
  return {Element(*it, 0, key), Element(*it, 1, key)};
}
inline Color Col(const nlohmann::json& j, std::string_view key, Color def = Color::White()) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_array() || it->size() < 3) return def;
  return {Element(*it, 0, key), Element(*it, 1, key), Element(*it, 2, key),
          it->size() > 3 ? Element(*it, 3, key) : 1.0f};
}
inline bool Has(const nlohmann::json& j, std::string_view key) { return j.find(key) != j.end(); }
}  // namespace ser

}  // namespace eng
