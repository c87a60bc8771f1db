#pragma once
// Instantiating object templates (JSON trees) into the scene.
//
// A node: {"name": "...", "active": true, "tag": "...", "layer": "UI",
//          "position": [x, y, z], "rotation": zDegrees, "scale": [x, y, z],
//          "components": [{"type": "Image", ...fields}], "children": [node ...]}
// A node may instead be {"prefab": "Assets/HotUpdate/...", ...overrides}: that template's tree,
// with name, active and transform values of the node laid over its root.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/asset.h"
#include "engine/object.h"

namespace eng {

class TemplateLibrary {
 public:
  using Resolver = std::function<std::shared_ptr<Template>(std::string_view path)>;
  // How nested "prefab" nodes find their templates (the asset store installs it).
  static void SetResolver(Resolver r);
  static std::shared_ptr<Template> Resolve(std::string_view path);
};

// Builds the tree as the last child of parent (or a scene root) with the template's local values.
// Unknown component types, broken nested templates and unusable fields throw AssetError
// ("<file>: <JSON pointer>: <what is wrong>"); the template keeps the reason and is not built again.
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
// Same, then places the root at a world position and z rotation.
GameObject* Instantiate(const Template& t, Vec3 worldPosition, float rotationZ, Transform* parent);
// Checks what can be checked without building (no component is created): node shapes, transform
// values, component types, nested templates. Throws AssetError like Instantiate.
void CheckTemplate(const Template& t);
// Builds the template out of the scene, components and their fields included, and throws the tree
// away before any component wakes (their constructors do run). Fails like Instantiate. When given,
// `usable` looks at the built root: a non-empty answer says why the template cannot serve its
// users, and fails the template like a build error ("<file>: <answer>").
void TrialBuild(const Template& t, const std::function<std::string(GameObject& root)>& usable = {});
// Errors name the file and the JSON pointer of the failing node (relative to document when given).
GameObject* InstantiateJson(const nlohmann::json& node, Transform* parent, std::string_view sourcePath = {},
                            const nlohmann::json* document = nullptr);

}  // namespace eng
