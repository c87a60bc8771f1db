#pragma once
// Record creators read the tables directly; a table that was never loaded is a start-up fault.
#include <memory>
#include <stdexcept>
#include <string>

namespace game {

template <class T>
const T& RequireTable(const std::unique_ptr<T>& table, const char* name) {
  if (!table) throw std::runtime_error(std::string("table not loaded: ") + name);
  return *table;
}

}  // namespace game
