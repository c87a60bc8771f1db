#pragma once
// Typed lookups of descendants by path (the one child-by-path lookup) and of the children's
// components. GameObject::Lookup and Component::Lookup are defined here.
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/transform.h"

namespace eng {

namespace detail {
void WarnMissingChild(const Transform* root, std::string_view path);
}  // namespace detail

// The one child-by-path lookup. The path is relative to root and goes through Transform::Find
// (inactive children count, objects pending destruction do not). T = GameObject gives the object,
// T = Transform its transform, any other T the first component of that type on it. A null root,
// a missing object or a missing component all give null; with OnMiss::Warn that miss also writes
// "<root path>: no child <path>" as a warning (a child without the component counts as missing).
template <class T>
T* LookupUnder(const Transform* root, std::string_view path, OnMiss miss = OnMiss::Quiet) {
  Transform* t = root ? root->Find(path) : nullptr;
  T* found = nullptr;
  if constexpr (std::is_same_v<T, Transform>)
    found = t;
  else if constexpr (std::is_same_v<T, GameObject>)
    found = t ? t->gameObject() : nullptr;
  else
    found = t ? t->gameObject()->template GetComponent<T>() : nullptr;
  if (!found && miss == OnMiss::Warn) detail::WarnMissingChild(root, path);
  return found;
}

template <class T>
T* GameObject::Lookup(std::string_view path, OnMiss miss) const {
  return LookupUnder<T>(&transform_, path, miss);
}

template <class T>
T* Component::Lookup(std::string_view path, OnMiss miss) const {
  return LookupUnder<T>(transform(), path, miss);
}

// The component of type T on each direct child of t that has one, in sibling order (a list's
// rows); none for a null t.
template <class T>
std::vector<T*> ComponentsOfChildren(const Transform* t) {
  std::vector<T*> out;
  if (!t) return out;
  for (int i = 0; i < t->childCount(); ++i)
    if (auto* c = t->GetChild(i)->gameObject()->template GetComponent<T>()) out.push_back(c);
  return out;
}

}  // namespace eng
