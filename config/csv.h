#pragma once
// The table text format: one parser and one conversion per field type, shared by every table.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace game::config {

using CsvRow = std::vector<std::string>;

// A table that cannot be loaded. The message names the table and, where known, the row and column.
class ConfigError : public std::runtime_error {
 public:
  ConfigError(std::string table, int row, std::string column, const std::string& reason);
  // The message starts with the file instead of the table name.
  ConfigError(std::string table, const std::string& file, int row, std::string column, const std::string& reason);
  const std::string& table() const { return table_; }
  int row() const { return row_; }  // 1-based over the parsed rows (header rows included); 0 when none
  const std::string& column() const { return column_; }

 private:
  std::string table_;
  int row_;
  std::string column_;
};

// Where a cell stands in the parsed rows, 0-based.
struct CsvPosition {
  std::size_t row = 0;
  std::size_t cell = 0;
};

// LF ends a row, a comma ends a cell, '"' toggles quoting anywhere and is never kept.
// Nothing is trimmed or validated; carriage returns are expected to be removed beforehand.
// When the text ends with quoting still on and `unclosedQuote` is given, it receives the cell whose
// quote was opened last and never closed (the parse itself never fails).
std::vector<CsvRow> ParseCsv(std::string_view text, std::optional<CsvPosition>* unclosedQuote = nullptr);

// The text with every carriage return removed.
std::string StripCarriageReturns(std::string_view text);

// Cell conversions. Each returns false and sets `why` when the cell does not convert.
// Numbers never depend on the process locale: a full stop is the decimal point.
bool ConvertCell(std::string_view cell, std::string& out, std::string& why);
bool ConvertCell(std::string_view cell, int32_t& out, std::string& why);
bool ConvertCell(std::string_view cell, float& out, std::string& why);
bool ConvertCell(std::string_view cell, double& out, std::string& why);
bool ConvertCell(std::string_view cell, std::vector<int32_t>& out, std::string& why);
bool ConvertCell(std::string_view cell, std::vector<float>& out, std::string& why);
bool ConvertCell(std::string_view cell, std::vector<std::string>& out, std::string& why);

// The type names used in a table's type header row.
inline std::string_view TypeCode(const std::string*) { return "string"; }
inline std::string_view TypeCode(const int32_t*) { return "int"; }
inline std::string_view TypeCode(const float*) { return "float"; }
inline std::string_view TypeCode(const double*) { return "double"; }
inline std::string_view TypeCode(const std::vector<int32_t>*) { return "int[]"; }
inline std::string_view TypeCode(const std::vector<float>*) { return "float[]"; }
inline std::string_view TypeCode(const std::vector<std::string>*) { return "string[]"; }

}  // namespace game::config
