/*
 * Finds game objects by name, path or tag, and builds the indexed paths that lead back to one
 * among same-named siblings. Path lookups take the first segment from the scene roots and hand the
 * rest to Transform::Find, which goes down one level per segment through FindIn. Plain names and
 * tags are instead searched depth first over the whole scene. Objects pending destruction are
 * passed over throughout, so indices count only the remaining siblings.
 */
#include "engine/lookup.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/transform.h"

#include <algorithm>
#include <charconv>

namespace eng {

namespace {
// Splits "Name[k]" into the name and k; false when the segment carries no index.
bool SplitIndex(std::string_view seg, std::string_view& name, size_t& index) {
  // The shortest indexed form has four characters, as in "A[0]".
  if (seg.size() < 4 || seg.back() != ']') return false;
  const size_t open = seg.rfind('[');
  if (open == std::string_view::npos || open == 0 || open + 2 > seg.size() - 1) return false;
  const std::string_view digits = seg.substr(open + 1, seg.size() - open - 2);
  auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  // The digits must be used up entirely: "Row[1x]" is not an index.
  if (ec != std::errc() || p != digits.data() + digits.size()) return false;
  name = seg.substr(0, open);
  return true;
}
}  // namespace

GameObject* Transform::FindIn(const std::vector<std::unique_ptr<GameObject>>& list, std::string_view seg) {
  // An exact name wins, so an object really called "Row[1]" is found before the second "Row".
  for (auto& ch : list)
    if (ch->name() == seg && !ch->destroyPending()) return ch.get();
  std::string_view name;
  size_t index = 0;
  if (!SplitIndex(seg, name, index)) return nullptr;
  for (auto& ch : list) {
    if (ch->name() != name || ch->destroyPending()) continue;
    // Counts down over the matches: for "Row[1]" the first Row lowers index to 0 and the second is
    // returned.
    if (index-- == 0) return ch.get();
  }
  return nullptr;
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty segments are skipped, so "a//b" equals "a/b", and an empty path gives this transform
    // itself.
    if (seg.empty()) continue;
    GameObject* next = FindIn(cur->owner_->owned_children_, seg);
    if (!next) return nullptr;
    cur = next->transform();
  }
  return const_cast<Transform*>(cur);
}

std::string Transform::IndexedName() const {
  const auto* list = SiblingList();
  size_t index = 0, same = 0;
  for (auto& s : *list) {
    // Skips the same siblings as FindIn, so the index written here is the one it resolves.
    if (s->name() != owner_->name() || s->destroyPending()) continue;
    if (s.get() == owner_) index = same;
    ++same;
  }
  // A name without a live twin stays bare: among Row, Row, Col the second gives "Row[1]" and the
  // last "Col".
  if (same < 2 || owner_->destroyPending()) return owner_->name();
  return owner_->name() + "[" + std::to_string(index) + "]";
}

std::string Transform::IndexedPath() const {
  std::string p = IndexedName();
  for (const Transform* t = parent_; t; t = t->parent_) p = t->IndexedName() + "/" + p;
  return p;
}

namespace {
GameObject* FindByNameIn(GameObject* go, std::string_view name, bool activeOnly) {
  if (go->destroyPending()) return nullptr;
  // Checking activeSelf is enough, since the descent starts at a root and stops at the first
  // inactive object.
  if (activeOnly && !go->activeSelf()) return nullptr;
  if (go->name() == name) return go;
  for (int i = 0; i < go->transform()->childCount(); ++i)
    if (auto* f = FindByNameIn(go->transform()->GetChild(i)->gameObject(), name, activeOnly)) return f;
  return nullptr;
}
GameObject* FindImpl(std::string_view nameOrPath, bool activeOnly) {
  auto& roots = Scene::Get().roots();
  if (nameOrPath.find('/') != std::string_view::npos) {
    // "/Name" loses its slash and leaves rest empty, so only roots are matched, not deeper
    // objects.
    if (nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
    size_t slash = nameOrPath.find('/');
    std::string_view rootName = nameOrPath.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : nameOrPath.substr(slash + 1);
    std::string_view bare;
    size_t index = 0;
    // The index is read only when no root literally bears that name.
    if (!std::any_of(roots.begin(), roots.end(), [&](auto& r) { return r->name() == rootName; }) &&
        SplitIndex(rootName, bare, index)) {
      // An indexed root names one root: the rest of the path is looked up under it alone.
      GameObject* r = Transform::FindIn(roots, rootName);
      Transform* t = r ? r->transform()->Find(rest) : nullptr;
      return t && (!activeOnly || t->gameObject()->activeInHierarchy()) ? t->gameObject() : nullptr;
    }
    // Roots may share a name, so each is tried until one holds a path that passes the active test.
    for (auto& r : roots) {
      if (r->name() != rootName || r->destroyPending()) continue;
      Transform* t = r->transform()->Find(rest);
      if (t && (!activeOnly || t->gameObject()->activeInHierarchy())) return t->gameObject();
    }
    return nullptr;
  }
  for (size_t i = 0; i < roots.size(); ++i)
    if (auto* f = FindByNameIn(roots[i].get(), nameOrPath, activeOnly)) return f;
  return nullptr;
}
void CollectTag(GameObject* go, std::string_view tag, std::vector<GameObject*>& out) {
  // An inactive object hides its whole subtree, even children that are active themselves.
  if (!go->activeSelf() || go->destroyPending()) return;
  if (go->tag() == tag) out.push_back(go);
  for (int i = 0; i < go->transform()->childCount(); ++i) CollectTag(go->transform()->GetChild(i)->gameObject(), tag, out);
}
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) { return FindImpl(nameOrPath, true); }
GameObject* GameObject::FindAny(std::string_view nameOrPath) { return FindImpl(nameOrPath, false); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (auto& r : Scene::Get().roots()) CollectTag(r.get(), tag, out);
  return out;
}

void detail::WarnMissingChild(const Transform* root, std::string_view path) {
  Log::Warning((root ? root->Path() : std::string("(no root)")) + ": no child " + std::string(path));
}

}  // namespace eng
