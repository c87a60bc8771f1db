#pragma once
// Component classes by type name, so templates can name them.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace eng {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  static void Register(std::string name, Factory f);
  template <class T>
  static void Register(std::string name) {
    Register(std::move(name), [] { return std::unique_ptr<Component>(new T()); });
  }
  static std::unique_ptr<Component> Create(std::string_view name);
  static bool Has(std::string_view name);
  static std::vector<std::string> Names();
};

// Registers every component of the engine layer (called by InitEngine).
void RegisterEngineComponents();

}  // namespace eng

// Declares TypeName for a component class and names it for the registry.
#define ENG_COMPONENT(Name) \
  const char* TypeName() const override { return #Name; }
