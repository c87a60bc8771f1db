/*
 * Turns table text into rows of cells, and cells into typed values. Carriage returns are stripped
 * first, ParseCsv then splits the text, and each cell goes to the ConvertCell overload of the
 * wanted type; the array overloads cut a cell at '|' and pass the pieces back to the scalar ones.
 * No state is kept between calls. A failed conversion gives false and a reason, which ConfigError
 * can combine with the table, row and column.
 */
#include "config/csv.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace game::config {

namespace {

// Builds for example "Items: row 3, column id: bad value". Row 0 or an empty column drops its
// part, so without a row the text is "Items: column id: bad value".
std::string Describe(std::string_view table, int row, const std::string& column, const std::string& reason) {
  std::string m(table);
  if (row > 0) m += ": row " + std::to_string(row);
  if (!column.empty()) m += (row > 0 ? ", column " : ": column ") + column;
  m += ": " + reason;
  return m;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string Quoted(std::string_view cell) { return "\"" + std::string(cell) + "\""; }

// An optional '+' is dropped here; from_chars takes the '-' itself. A second sign is malformed.
bool SplitSign(std::string_view& s) {
  if (s.empty()) return false;
  if (s.front() == '+') {
    s.remove_prefix(1);
    // Without this test "+-5" would pass, because from_chars would see just "-5" once the plus is
    // gone.
    if (s.empty() || s.front() == '-' || s.front() == '+') return false;
  }
  return true;
}

template <class F>
bool ConvertFloating(std::string_view cell, F& out, std::string& why, const char* kind) {
  std::string_view s = TrimBlanks(cell);
  if (s.empty()) {
    why = "empty cell is not a " + std::string(kind);
    return false;
  }
  std::string_view digits = s;
  if (!SplitSign(digits)) {
    why = Quoted(cell) + " is not a " + kind;
    return false;
  }
  // Only a plain decimal form: no "inf"/"nan" spellings.
  const char first = digits.front() == '-' && digits.size() > 1 ? digits[1] : digits.front();
  // "-.5" is judged by its '.', while a lone "-" is judged by the '-' itself and fails here. A
  // lone "." gets through and is refused by from_chars.
  if (!((first >= '0' && first <= '9') || first == '.')) {
    why = Quoted(cell) + " is not a " + kind;
    return false;
  }
  F value{};
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    why = Quoted(cell) + " is out of range for a " + kind;
    return false;
  }
  if (ec != std::errc() || ptr != digits.data() + digits.size() || !std::isfinite(value)) {
    why = Quoted(cell) + " is not a " + kind;
    return false;
  }
  out = value;
  return true;
}

template <class T>
bool ConvertArray(std::string_view cell, std::vector<T>& out, std::string& why) {
  out.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = cell.find('|', start);
    const std::string_view piece = cell.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    T value{};
    if (!ConvertCell(piece, value, why)) {
      // The index is 0-based and equals the number of pieces converted so far: "1||3" read as ints
      // fails at element 1, and `out` still holds the 1.
      why = "element " + std::to_string(out.size()) + " of " + Quoted(cell) + ": " + why;
      return false;
    }
    out.push_back(std::move(value));
    // The last piece is the one with no bar after it, so "1|" has a second, empty piece and an
    // empty cell has one empty piece. A string list accepts that piece, a number list refuses it.
    if (bar == std::string_view::npos) return true;
    start = bar + 1;
  }
}

}  // namespace

// Describe runs in the base initialiser, before table and column are moved into the members; the
// message needs them intact.
ConfigError::ConfigError(std::string table, int row, std::string column, const std::string& reason)
    : std::runtime_error(Describe(table, row, column, reason)),
      table_(std::move(table)),
      row_(row),
      column_(std::move(column)) {}

ConfigError::ConfigError(std::string table, const std::string& file, int row, std::string column,
                         const std::string& reason)
    : std::runtime_error(Describe(file.empty() ? std::string_view(table) : std::string_view(file), row, column, reason)),
      table_(std::move(table)),
      row_(row),
      column_(std::move(column)) {}

std::vector<CsvRow> ParseCsv(std::string_view text, std::optional<CsvPosition>* unclosedQuote) {
  std::vector<CsvRow> rows;
  CsvRow row;
  std::string cell;
  bool quoting = false;
  CsvPosition opened;
  for (char c : text) {
    // A doubled quote is two toggles, not an escaped quote: "a""b" yields ab.
    if (c == '"') {
      quoting = !quoting;
      // The sizes are the indices of the row and cell still being built: a,"b gives row 0, cell 1.
      if (quoting) opened = {rows.size(), row.size()};
    } else if (c == '\n' && !quoting) {
      row.push_back(std::move(cell));
      // A moved-from string has an unspecified value, so it is cleared before reuse.
      cell.clear();
      rows.push_back(std::move(row));
      row.clear();
    } else if (c == ',' && !quoting) {
      row.push_back(std::move(cell));
      cell.clear();
    } else {
      cell.push_back(c);
    }
  }
  // A trailing comma without a final line feed adds no empty cell; a lone final line feed adds no row.
  if (!cell.empty()) row.push_back(std::move(cell));
  if (!row.empty()) rows.push_back(std::move(row));
  if (unclosedQuote) *unclosedQuote = quoting ? std::optional<CsvPosition>(opened) : std::nullopt;
  return rows;
}

std::string StripCarriageReturns(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r') out.push_back(c);
  return out;
}

bool ConvertCell(std::string_view cell, std::string& out, std::string&) {
  out.assign(cell);
  return true;
}

// The whole trimmed cell must be consumed: " +7 " gives 7, but "3.0" is refused because parsing
// stops at the point. `out` is written only on success.
bool ConvertCell(std::string_view cell, int32_t& out, std::string& why) {
  std::string_view s = TrimBlanks(cell);
  if (s.empty()) {
    why = "empty cell is not an int";
    return false;
  }
  std::string_view digits = s;
  if (!SplitSign(digits)) {
    why = Quoted(cell) + " is not an int";
    return false;
  }
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 10);
  if (ec == std::errc::result_out_of_range) {
    why = Quoted(cell) + " is out of range for an int";
    return false;
  }
  if (ec != std::errc() || ptr != digits.data() + digits.size()) {
    why = Quoted(cell) + " is not an int";
    return false;
  }
  out = value;
  return true;
}

bool ConvertCell(std::string_view cell, float& out, std::string& why) { return ConvertFloating(cell, out, why, "float"); }
bool ConvertCell(std::string_view cell, double& out, std::string& why) { return ConvertFloating(cell, out, why, "double"); }

bool ConvertCell(std::string_view cell, std::vector<int32_t>& out, std::string& why) { return ConvertArray(cell, out, why); }
bool ConvertCell(std::string_view cell, std::vector<float>& out, std::string& why) { return ConvertArray(cell, out, why); }
bool ConvertCell(std::string_view cell, std::vector<std::string>& out, std::string& why) {
  return ConvertArray(cell, out, why);
}

}  // namespace game::config
