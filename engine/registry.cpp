/*
 * Maps type names to factories in one table built on first use, which lets AddComponentByName
 * create a component from its name and attach it to an object.
 */
#include "engine/registry.h"

#include <map>

namespace eng {
namespace {
// std::less<> lets find take a string_view without building a string.
std::map<std::string, ComponentRegistry::Factory, std::less<>>& Table() {
  static std::map<std::string, ComponentRegistry::Factory, std::less<>> t;
  return t;
}
}  // namespace

// Registering a name again replaces its factory.
void ComponentRegistry::Register(std::string name, Factory f) { Table()[std::move(name)] = std::move(f); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
  auto it = Table().find(name);
  if (it == Table().end()) return nullptr;
  return it->second();
}

bool ComponentRegistry::Has(std::string_view name) { return Table().find(name) != Table().end(); }

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& [k, v] : Table()) out.push_back(k);
  return out;
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
  auto c = ComponentRegistry::Create(typeName);
  if (!c) return nullptr;
  // Taken before the move, which leaves c empty.
  Component* raw = c.get();
  AttachComponent(std::move(c));
  return raw;
}

}  // namespace eng
