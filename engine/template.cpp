#include "engine/template.h"

#include <optional>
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

// Which file a node came from, so an error names the file and the node's JSON pointer.
struct Origin {
  const nlohmann::json* document = nullptr;
  const std::string* source = nullptr;
};

struct PendingLoad {
  Component* component;
  const nlohmann::json* fields;
  GameObject* contextRoot;
  Origin origin;
};

struct Builder {
  std::vector<PendingLoad> loads;
  std::vector<std::shared_ptr<Template>> keepAlive;  // nested templates referenced by loads
  std::string source;
  int depth = 0;
  // Where the build is; left at the failing node when something throws.
  Origin origin;
  const nlohmann::json* at = nullptr;

  [[noreturn]] void Fail(const std::exception& e) const {
    std::string where = origin.document ? PointerOf(*origin.document, at) : std::string();
    throw AssetError((origin.source ? *origin.source : source) + ": " + (where.empty() ? "" : where + ": ") +
                     ErrorText(e));
  }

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
    const NodeTransform v = ReadTransform(node);
    Transform* t = go->transform();
    if (v.position) t->SetLocalPosition(*v.position);
    if (v.rotation) t->SetLocalRotationZ(*v.rotation);
    if (v.scale) t->SetLocalScale(*v.scale);
  }

  // The node's "prefab" key (the nested template's path), or end() when it has none; a key that is
  // not a text is an error, not a plain node.
  static nlohmann::json::const_iterator NestedPath(const nlohmann::json& node) {
    auto pf = node.find("prefab");
    if (pf != node.end() && !pf->is_string())
      throw std::runtime_error(std::string("prefab: expected a template path, found ") + pf->type_name());
    return pf;
  }

  struct NodeTransform {
    std::optional<Vec3> position;
    std::optional<float> rotation;
    std::optional<Vec3> scale;
  };
  static NodeTransform ReadTransform(const nlohmann::json& node) {
    NodeTransform v;
    if (ser::Has(node, "position")) v.position = ser::V3(node, "position");
    if (ser::Has(node, "rotation")) v.rotation = ser::Float(node, "rotation");
    if (ser::Has(node, "scale")) v.scale = ser::V3(node, "scale", Vec3::One());
    return v;
  }

  // The node's components in order, each a JSON object (anything else is an error); `at` names
  // the one at hand, then the node again.
  template <class F>
  void EachComponent(const nlohmann::json& node, F each) {
    auto comps = node.find("components");
    if (comps == node.end() || !comps->is_array()) return;
    for (auto& cj : *comps) {
      at = &cj;
      if (!cj.is_object()) throw std::runtime_error("a component is not a JSON object");
      each(cj);
    }
    at = &node;
  }
  // The node's children in order, each a JSON object (anything else is an error).
  template <class F>
  void EachChild(const nlohmann::json& node, F each) {
    auto ch = node.find("children");
    if (ch == node.end() || !ch->is_array()) return;
    for (auto& cn : *ch) {
      if (!cn.is_object()) {
        at = &cn;
        throw std::runtime_error("a child is not a JSON object");
      }
      each(cn);
    }
  }

  // Build's walk without creating anything: node shapes, transform values, component types and
  // nested templates (the resolver loads and checks each in turn). Component fields are read by
  // the components themselves, so their errors show at the first build.
  void Check(const nlohmann::json& node) {
    at = &node;
    if (++depth > 64) throw std::runtime_error("templates nest deeper than 64 levels");
    ReadTransform(node);
    if (auto pf = NestedPath(node); pf != node.end()) {
      if (!TemplateLibrary::Resolve(pf->get<std::string>()))
        throw std::runtime_error("nested template " + pf->get<std::string>() + " not found");
    } else {
      EachComponent(node, [](const nlohmann::json& cj) {
        const std::string type = ser::Str(cj, "type");
        if (!ComponentRegistry::Has(type)) throw std::runtime_error("unknown component type '" + type + "'");
      });
      EachChild(node, [this](const nlohmann::json& cn) { Check(cn); });
    }
    --depth;
  }

  // Returns the built object, inactive flags applied but no lifecycle run.
  GameObject* Build(const nlohmann::json& node, Transform* parent, GameObject* contextRoot) {
    at = &node;
    if (++depth > 64) throw std::runtime_error("templates nest deeper than 64 levels");
    GameObject* go = nullptr;
    if (auto pf = NestedPath(node); pf != node.end()) {
      auto nested = TemplateLibrary::Resolve(pf->get<std::string>());
      if (!nested) throw std::runtime_error("nested template " + pf->get<std::string>() + " not found");
      keepAlive.push_back(nested);
      const Origin outer = origin;
      origin = {&nested->root, &nested->path};
      go = Build(nested->root, parent, nullptr);
      origin = outer;
      at = &node;
      ApplyNodeValues(go, node);
      if (auto it = node.find("active"); it != node.end() && it->is_boolean()) go->SetActiveSelfRaw(it->get<bool>());
    } else {
      go = GameObject::Create("GameObject", parent);
      go->SetActiveSelfRaw(ser::Bool(node, "active", true));
      if (!contextRoot) contextRoot = go;
      ApplyNodeValues(go, node);
      EachComponent(node, [&](const nlohmann::json& cj) {
        std::string type = ser::Str(cj, "type");
        auto c = ComponentRegistry::Create(type);
        if (!c) throw std::runtime_error("unknown component type '" + type + "'");
        Component* raw = c.get();
        if (ser::Has(cj, "enabled")) raw->SetEnabled(ser::Bool(cj, "enabled", true));
        go->AttachComponent(std::move(c), false);
        loads.push_back({raw, &cj, contextRoot, origin});
      });
      EachChild(node, [&](const nlohmann::json& cn) { Build(cn, go->transform(), contextRoot); });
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

namespace {
// Builds node under an inactive holder, so no callback sees a half-built tree; on failure the
// holder is gone and the error names the file and node.
GameObject* BuildInHolder(const nlohmann::json& node, std::string_view sourcePath, const nlohmann::json* document,
                          GameObject*& holder) {
  Builder b;
  b.source = sourcePath.empty() ? std::string("<template>") : std::string(sourcePath);
  b.origin = {document ? document : &node, &b.source};
  holder = GameObject::Create("__building", nullptr);
  holder->SetActive(false);
  try {
    if (!node.is_object()) throw std::runtime_error("a template node is not a JSON object");
    GameObject* go = b.Build(node, holder->transform(), nullptr);
    for (auto& l : b.loads) {
      b.origin = l.origin;
      b.at = l.fields;
      LoadContext ctx(l.contextRoot, l.component->gameObject());
      l.component->Load(*l.fields, ctx);
    }
    return go;
  } catch (const std::exception& e) {
    Object::DestroyImmediate(holder);
    holder = nullptr;
    b.Fail(e);
  } catch (...) {
    Object::DestroyImmediate(holder);
    holder = nullptr;
    throw;
  }
}
}  // namespace

void CheckTemplate(const Template& t) {
  Builder b;
  b.source = t.path.empty() ? std::string("<template>") : t.path;
  b.origin = {&t.root, &b.source};
  try {
    if (!t.root.is_object()) throw std::runtime_error("a template node is not a JSON object");
    b.Check(t.root);
  } catch (const std::exception& e) {
    b.Fail(e);
  }
}

void TrialBuild(const Template& t, const std::function<std::string(GameObject& root)>& usable) {
  if (!t.buildError.empty()) throw AssetError(t.buildError);
  GameObject* holder = nullptr;
  std::string unusable;
  try {
    GameObject* root = BuildInHolder(t.root, t.path, &t.root, holder);
    if (usable) unusable = usable(*root);
  } catch (const AssetError& e) {
    t.buildError = e.what();
    throw;
  }
  Object::DestroyImmediate(holder);
  if (!unusable.empty()) {
    t.buildError = t.path + ": " + unusable;
    throw AssetError(t.buildError);
  }
}

GameObject* InstantiateJson(const nlohmann::json& node, Transform* parent, std::string_view sourcePath,
                            const nlohmann::json* document) {
  GameObject* holder = nullptr;
  GameObject* go = BuildInHolder(node, sourcePath, document, holder);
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

namespace {
// A template that failed to build once fails again at once with the same reason.
GameObject* BuildTemplate(const Template& t, Transform* parent) {
  if (!t.buildError.empty()) throw AssetError(t.buildError);
  try {
    return InstantiateJson(t.root, parent, t.path, &t.root);
  } catch (const AssetError& e) {
    t.buildError = e.what();
    throw;
  }
}
}  // namespace

GameObject* Instantiate(const Template& t, Transform* parent) { return BuildTemplate(t, parent); }

GameObject* Instantiate(const Template& t, Vec3 worldPosition, float rotationZ, Transform* parent) {
  GameObject* go = BuildTemplate(t, parent);
  go->transform()->SetPosition(worldPosition);
  go->transform()->SetRotationZ(rotationZ);
  return go;
}

}  // namespace eng
