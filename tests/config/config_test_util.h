#pragma once
// Shared helpers of the configuration tests: in-memory table texts and the shipped tables on disk.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "engine/engine.h"

namespace config_test {

inline std::string TablePath(std::string_view name) { return "Assets/HotUpdate/Tables/" + std::string(name) + ".csv"; }

// The four header rows of a table class (its column names, their types, two free rows), followed by the
// given data lines.
template <class Table>
std::string WithHeaders(const std::string& dataLines) {
  std::string names, types;
  for (const auto& f : Table::RowType::Fields()) {
    names += (names.empty() ? "" : ",") + std::string(f.name);
    types += (types.empty() ? "" : ",") + std::string(f.typeCode());
  }
  return names + "\n" + types + "\n说明\nnote\n" + dataLines;
}

// Table texts by project path; records every path asked for, in order.
struct FakeTexts {
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;
  game::config::TextSource Source() {
    return [this](const std::string& path) -> std::optional<std::string> {
      asked.push_back(path);
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
  }
};

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}
inline std::string Join(const std::vector<std::string>& lines) {
  std::string t;
  for (const auto& l : lines) t += l + "\n";
  return t;
}
inline std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::string cell;
  for (char ch : line) {
    if (ch == ',') {
      cells.push_back(cell);
      cell.clear();
    } else {
      cell.push_back(ch);
    }
  }
  cells.push_back(cell);
  return cells;
}
inline std::string Glue(const std::vector<std::string>& cells) {
  std::string l;
  for (size_t i = 0; i < cells.size(); ++i) l += (i ? "," : "") + cells[i];
  return l;
}

// Edits of a shipped table text, by row id (the shipped tables hold no quoted cells).
struct Edit {
  std::string text;
  int idColumn = 0;
  bool missed = false;
  Edit& Remove(const std::string& id) { return RemoveWhere(idColumn, id); }
  // Drops the rows whose numeric id is at least `first`.
  Edit& RemoveFrom(int first) {
    auto lines = Lines(text);
    const auto n = lines.size();
    for (size_t i = lines.size(); i-- > 4;)
      if (std::stoi(Cells(lines[i])[idColumn]) >= first) lines.erase(lines.begin() + static_cast<long>(i));
    missed |= lines.size() == n;
    text = Join(lines);
    return *this;
  }
  Edit& RemoveWhere(int column, const std::string& value) {
    auto lines = Lines(text);
    const auto n = lines.size();
    for (size_t i = lines.size(); i-- > 4;)
      if (Cells(lines[i])[column] == value) lines.erase(lines.begin() + static_cast<long>(i));
    missed |= lines.size() == n;
    text = Join(lines);
    return *this;
  }
  Edit& Set(const std::string& id, int column, const std::string& value) {
    auto lines = Lines(text);
    bool found = false;
    for (size_t i = 4; i < lines.size(); ++i) {
      auto cells = Cells(lines[i]);
      if (cells[idColumn] != id) continue;
      cells[column] = value;
      lines[i] = Glue(cells);
      found = true;
    }
    missed |= !found;
    text = Join(lines);
    return *this;
  }
  // Applies `change` to the cells of every line, header rows included.
  template <class F>
  Edit& EveryLine(F change) {
    auto lines = Lines(text);
    for (auto& l : lines) {
      auto cells = Cells(l);
      change(cells);
      l = Glue(cells);
    }
    text = Join(lines);
    return *this;
  }
  Edit& SwapColumns(size_t a, size_t b) {
    return EveryLine([&](std::vector<std::string>& c) { std::swap(c.at(a), c.at(b)); });
  }
  Edit& DropColumn(size_t a) {
    return EveryLine([&](std::vector<std::string>& c) { c.erase(c.begin() + static_cast<long>(a)); });
  }
  Edit& Replace(const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    missed |= at == std::string::npos;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return *this;
  }
};

// The shipped tables, read from the assets folder.
inline game::config::TextSource ShippedTables() { return game::config::FolderTextSource(IDLEPARK_ASSET_DIR); }

inline std::string ShippedText(std::string_view name) {
  auto text = ShippedTables()(TablePath(name));
  return text ? *text : std::string();
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    eng::ResetEngine();
    game::SingletonRegistry::ResetAll();
  }
  void TearDown() override {
    game::SingletonRegistry::ResetAll();
    eng::ResetEngine();
  }
};

}  // namespace config_test
