#include "engine/template.h"

#include <stdexcept>
#include <vector>

#include "engine/registry.h"
#include "engine/serialize.h"

namespace eng {
namespace {
TemplateLibrary::Resolver& ResolverSlot() {
  static TemplateLibrary::Resolver r;
  return r;
}

struct PendingLoad {
  Component* component;
  const nlohmann::json* fields;
  GameObject* contextRoot;
};

struct Builder {
  std::vector<PendingLoad> loads;
  std::vector<std::shared_ptr<Template>> keepAlive;  // nested templates referenced by loads
  std::string source;
  int depth = 0;

  void ApplyNodeValues(GameObject* go, const nlohmann::json& node) {
    if (auto it = node.find("name"); it != node.end() && it->is_string()) go->SetName(it->get<std::string>());
    if (auto it = node.find("tag"); it != node.end() && it->is_string()) go->SetTag(it->get<std::string>());
    if (auto it = node.find("layer"); it != node.end()) {
      if (it->is_string()) {
        int l = Layers::NameToLayer(it->get<std::string>());
        if (l < 0) l = Layers::Define(it->get<std::string>());
        go->SetLayer(l < 0 ? 0 : l);
      } else if (it->is_number_integer()) {
        go->SetLayer(it->get<int>());
      }
    }
    Transform* t = go->transform();
    if (ser::Has(node, "position")) t->SetLocalPosition(ser::V3(node, "position"));
    if (ser::Has(node, "rotation")) t->SetLocalRotationZ(ser::Float(node, "rotation"));
    if (ser::Has(node, "scale")) t->SetLocalScale(ser::V3(node, "scale", Vec3::One()));
  }

  // Returns the built object, inactive flags applied but no lifecycle run.
  GameObject* Build(const nlohmann::json& node, Transform* parent, GameObject* contextRoot) {
    if (++depth > 64) throw std::runtime_error("template nesting too deep in " + source);
    GameObject* go = nullptr;
    if (auto pf = node.find("prefab"); pf != node.end() && pf->is_string()) {
      auto nested = TemplateLibrary::Resolve(pf->get<std::string>());
      if (!nested) throw std::runtime_error("nested template not found: " + pf->get<std::string>() + " in " + source);
      keepAlive.push_back(nested);
      go = Build(nested->root, parent, nullptr);
      ApplyNodeValues(go, node);
      if (auto it = node.find("active"); it != node.end() && it->is_boolean()) go->SetActiveSelfRaw(it->get<bool>());
    } else {
      go = GameObject::Create("GameObject", parent);
      go->SetActiveSelfRaw(ser::Bool(node, "active", true));
      if (!contextRoot) contextRoot = go;
      ApplyNodeValues(go, node);
      if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (auto& cj : *comps) {
          std::string type = ser::Str(cj, "type");
          auto c = ComponentRegistry::Create(type);
          if (!c) throw std::runtime_error("unknown component type '" + type + "' in " + source);
          Component* raw = c.get();
          if (ser::Has(cj, "enabled")) raw->SetEnabled(ser::Bool(cj, "enabled", true));
          go->AttachComponent(std::move(c), false);
          loads.push_back({raw, &cj, contextRoot});
        }
      }
      if (auto ch = node.find("children"); ch != node.end() && ch->is_array()) {
        for (auto& cn : *ch) Build(cn, go->transform(), contextRoot);
      }
    }
    --depth;
    return go;
  }
};
}  // namespace

void TemplateLibrary::SetResolver(Resolver r) { ResolverSlot() = std::move(r); }
std::shared_ptr<Template> TemplateLibrary::Resolve(std::string_view path) {
  return ResolverSlot() ? ResolverSlot()(path) : nullptr;
}

GameObject* LoadContext::Object(const nlohmann::json& ref) const {
  if (!root_) return nullptr;
  std::string path;
  if (ref.is_string()) {
    path = ref.get<std::string>();
  } else if (ref.is_object()) {
    path = ser::Str(ref, "ref");
  } else {
    return nullptr;
  }
  if (path.empty() || path == ".") return root_;
  if (current_ && current_ != root_)
    if (Transform* own = current_->transform()->Find(path)) return own->gameObject();
  Transform* t = root_->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

GameObject* InstantiateJson(const nlohmann::json& node, Transform* parent, std::string_view sourcePath) {
  Builder b;
  b.source = sourcePath.empty() ? std::string("<template>") : std::string(sourcePath);
  // Build under an inactive holder so no callback sees a half-built tree.
  GameObject* holder = GameObject::Create("__building", nullptr);
  holder->SetActive(false);
  GameObject* go = nullptr;
  try {
    go = b.Build(node, holder->transform(), nullptr);
    for (auto& l : b.loads) {
      LoadContext ctx(l.contextRoot, l.component->gameObject());
      l.component->Load(*l.fields, ctx);
    }
  } catch (...) {
    Object::DestroyImmediate(holder);
    throw;
  }
  const Vec3 lp = go->transform()->localPosition();
  const float lr = go->transform()->localRotationZ();
  const Vec3 ls = go->transform()->localScale();
  go->transform()->SetParent(parent, false);
  go->transform()->SetLocalPosition(lp);
  go->transform()->SetLocalRotationZ(lr);
  go->transform()->SetLocalScale(ls);
  Object::DestroyImmediate(holder);
  return go;
}

GameObject* Instantiate(const Template& t, Transform* parent) { return InstantiateJson(t.root, parent, t.path); }

GameObject* Instantiate(const Template& t, Vec3 worldPosition, float rotationZ, Transform* parent) {
  GameObject* go = InstantiateJson(t.root, parent, t.path);
  go->transform()->SetPosition(worldPosition);
  go->transform()->SetRotationZ(rotationZ);
  return go;
}

}  // namespace eng
