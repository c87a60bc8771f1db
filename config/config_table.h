#pragma once
// The generic configuration table: text, rows in file order, and an id dictionary.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "config/csv.h"

namespace game::config {

// Reads the text asset at a project path ("Assets/HotUpdate/Tables/StallConfig.csv"); nothing when absent.
using TextSource = std::function<std::optional<std::string>(const std::string& projectPath)>;

// The values the game's rules allow in a numeric column (each element of an array column), and the
// fewest elements an array column needs where the game indexes it by a level or a count.
struct Bounds {
  double min = -std::numeric_limits<double>::infinity();
  double max = std::numeric_limits<double>::infinity();
  std::size_t minElements = 1;

  constexpr Bounds Elements(std::size_t n) const {
    Bounds b = *this;
    b.minElements = n;
    return b;
  }
};
constexpr Bounds AtLeast(double min) { return Bounds{min}; }
constexpr Bounds InRange(double min, double max) { return Bounds{min, max}; }

// Whether a converted cell keeps to its column's bounds; `why` says how it does not.
bool WithinBounds(const std::string&, const Bounds&, std::string&);
bool WithinBounds(int32_t value, const Bounds& b, std::string& why);
bool WithinBounds(float value, const Bounds& b, std::string& why);
bool WithinBounds(double value, const Bounds& b, std::string& why);
bool WithinBounds(const std::vector<int32_t>& values, const Bounds& b, std::string& why);
bool WithinBounds(const std::vector<float>& values, const Bounds& b, std::string& why);
bool WithinBounds(const std::vector<std::string>& values, const Bounds& b, std::string& why);

// One column of a row class: its header name, the member it fills and the values it may hold.
template <class Row>
struct FieldDesc {
  using Member = std::variant<std::string Row::*, int32_t Row::*, float Row::*, double Row::*, std::vector<int32_t> Row::*,
                              std::vector<float> Row::*, std::vector<std::string> Row::*>;
  std::string_view name;
  Member member;
  Bounds bounds{};

  std::string_view typeCode() const {
    return std::visit(
        [](auto m) {
          using T = std::remove_cvref_t<decltype(std::declval<Row&>().*m)>;
          return TypeCode(static_cast<const T*>(nullptr));
        },
        member);
  }
};

// A column's name for messages: its field name, or its 1-based position past the last field.
template <class Row>
std::string ColumnName(std::size_t cell) {
  const std::span<const FieldDesc<Row>> fields = Row::Fields();
  return cell < fields.size() ? std::string(fields[cell].name) : std::to_string(cell + 1);
}

// Fills one row object from its cells with the conversion of each field's type, then checks each
// value against its column's bounds. `rowNumber` is 1-based over the parsed rows.
template <class Row>
void FillRow(std::string_view table, const std::string& file, const CsvRow& cells, int rowNumber, Row& row) {
  const std::span<const FieldDesc<Row>> fields = Row::Fields();
  if (cells.size() < fields.size()) {
    throw ConfigError(std::string(table), file, rowNumber, std::string(fields[cells.size()].name),
                      "the row has " + std::to_string(cells.size()) + " cells, " + std::to_string(fields.size()) +
                          " are needed");
  }
  std::string why;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const bool ok = std::visit(
        [&](auto m) { return ConvertCell(cells[i], row.*m, why) && WithinBounds(row.*m, fields[i].bounds, why); },
        fields[i].member);
    if (!ok) throw ConfigError(std::string(table), file, rowNumber, std::string(fields[i].name), why);
  }
}

// The two typed header rows must list the row class's columns by name and type, in order. A column
// out of place, missing or unknown is named by its own name.
template <class Row>
void CheckHeaderRows(std::string_view table, const std::string& file, const CsvRow& names, const CsvRow& types) {
  const std::span<const FieldDesc<Row>> fields = Row::Fields();
  auto error = [&](int row, std::string column, const std::string& why) {
    return ConfigError(std::string(table), file, row, std::move(column), why);
  };
  auto isField = [&](std::string_view n) {
    for (const auto& f : fields)
      if (f.name == n) return true;
    return false;
  };
  auto inHeader = [&](std::string_view n) {
    for (const auto& h : names)
      if (h == n) return true;
    return false;
  };
  const std::string tableName(table);
  for (std::size_t i = 0; i < std::max(names.size(), fields.size()); ++i) {
    const std::string pos = "position " + std::to_string(i + 1);
    if (i >= names.size()) throw error(1, std::string(fields[i].name), "the column is missing (" + pos + ")");
    const std::string& have = names[i];
    const std::string label = have.empty() ? std::to_string(i + 1) : have;
    if (i >= fields.size())
      throw error(1, label, "one column more than the " + std::to_string(fields.size()) + " columns of " + tableName);
    if (have == fields[i].name) continue;
    const std::string wanted(fields[i].name);
    const bool wantedPresent = inHeader(wanted);
    const bool haveKnown = isField(have);
    if (!wantedPresent && haveKnown) throw error(1, wanted, "the column is missing (" + pos + ")");
    if (!haveKnown)
      throw error(1, label, "not a column of " + tableName + (wantedPresent ? " (at " + pos + ")" : "; " + wanted + " belongs at " + pos));
    throw error(1, label, "the column stands at " + pos + ", where " + wanted + " belongs");
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const std::string have = i < types.size() ? types[i] : std::string();
    if (have != fields[i].typeCode())
      throw error(2, std::string(fields[i].name),
           "typed \"" + have + "\" in the header, the column holds " + std::string(fields[i].typeCode()));
  }
}

struct IdHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

// Every table class derives from this with its row class; only the path differs.
template <class Row>
class ConfigTable {
 public:
  using RowType = Row;
  static constexpr int kHeaderRows = 4;

  ConfigTable(const ConfigTable&) = delete;
  ConfigTable& operator=(const ConfigTable&) = delete;

  std::string csvPath;
  std::string csvString;
  std::vector<Row> dataList;  // file order; no two rows share an id
  std::unordered_map<std::string, const Row*, IdHash, std::equal_to<>> dataDic;

  // Reads, parses, checks and converts the table. Throws ConfigError naming the file, the row and the
  // column for: a missing text, an unclosed quote, header rows that do not list the row class's
  // columns, a row with more cells than columns or fewer than fields, a cell that does not convert or
  // breaks its column's bounds, an empty or repeated id, and fewer data rows than the game needs. A
  // UTF-8 byte-order mark before the first header is dropped. On a bad row
  // the rows before it stay in dataList and dataDic stays empty.
  void LoadConfig(const TextSource& readText) {
    csvPath = path_;
    const std::string table(Name());
    std::optional<std::string> text = readText ? readText(csvPath) : std::nullopt;
    if (!text) throw ConfigError(table, csvPath, 0, {}, "text asset \"" + csvPath + "\" not found");
    csvString = StripCarriageReturns(*text);
    // Spreadsheet tools start a UTF-8 text with a byte-order mark; it is no part of the first header.
    if (csvString.starts_with("\xEF\xBB\xBF")) csvString.erase(0, 3);
    std::optional<CsvPosition> unclosed;
    const std::vector<CsvRow> rows = config::ParseCsv(csvString, &unclosed);
    dataList.clear();
    dataDic.clear();
    if (unclosed) {
      throw ConfigError(table, csvPath, static_cast<int>(unclosed->row) + 1, ColumnName<Row>(unclosed->cell),
                        "a quote opened here is never closed");
    }
    if (rows.size() < static_cast<std::size_t>(kHeaderRows)) {
      throw ConfigError(table, csvPath, static_cast<int>(rows.size()) + 1, {},
                        "the text ends after " + std::to_string(rows.size()) + " of the " +
                            std::to_string(kHeaderRows) + " header rows");
    }
    CheckHeaderRows<Row>(table, csvPath, rows[0], rows[1]);
    const std::size_t columns = Row::Fields().size();
    for (std::size_t r = 2; r < rows.size(); ++r) {
      if (rows[r].size() > columns) {
        throw ConfigError(table, csvPath, static_cast<int>(r) + 1, ColumnName<Row>(columns),
                          "the row has " + std::to_string(rows[r].size()) + " cells, the table has " +
                              std::to_string(columns) + " columns");
      }
    }
    std::unordered_map<std::string, int> idRows;
    dataList.reserve(rows.size() - kHeaderRows);
    for (std::size_t r = kHeaderRows; r < rows.size(); ++r) {
      const int rowNumber = static_cast<int>(r) + 1;
      Row row;
      FillRow(table, csvPath, rows[r], rowNumber, row);
      if (row.id.find_first_not_of(" \t") == std::string::npos)
        throw ConfigError(table, csvPath, rowNumber, "id", "the id is empty");
      auto [it, fresh] = idRows.emplace(row.id, rowNumber);
      if (!fresh) {
        throw ConfigError(table, csvPath, rowNumber, "id",
                          "id \"" + row.id + "\" is already the id of row " + std::to_string(it->second));
      }
      dataList.push_back(std::move(row));
    }
    if (dataList.size() < minRows_) {
      throw ConfigError(table, csvPath, static_cast<int>(rows.size()) + 1, {},
                        "too few data rows: " + std::to_string(dataList.size()) + ", the game needs at least " +
                            std::to_string(minRows_));
    }
    InitDic();
  }

  static std::vector<CsvRow> ParseCsv(std::string_view text) { return config::ParseCsv(text); }

  // The fewest data rows the game needs of this table.
  std::size_t MinRows() const { return minRows_; }

  void InitDic() {
    dataDic.clear();
    dataDic.reserve(dataList.size());
    for (const Row& r : dataList) dataDic.insert_or_assign(r.id, &r);
  }

  // Exact, case-sensitive match; nullptr when absent.
  const Row* GetDataByID(std::string_view id) const {
    auto it = dataDic.find(id);
    return it == dataDic.end() ? nullptr : it->second;
  }

  const std::vector<Row>& GetDataList() const { return dataList; }

  // The table class name, e.g. "StallConfig".
  std::string_view Name() const {
    std::string_view p(path_);
    p.remove_prefix(p.rfind('/') + 1);
    p.remove_suffix(4);  // ".csv"
    return p;
  }

 protected:
  ConfigTable(const char* path, std::size_t minRows) : path_(path), minRows_(minRows) {}

 private:
  const char* path_;
  std::size_t minRows_;
};

}  // namespace game::config
