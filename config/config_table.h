#pragma once
// The generic configuration table: text, rows in file order, and an id dictionary.
#include <cstdint>
#include <functional>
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

// One column of a row class: its header name and the member it fills.
template <class Row>
struct FieldDesc {
  using Member = std::variant<std::string Row::*, int32_t Row::*, float Row::*, double Row::*, std::vector<int32_t> Row::*,
                              std::vector<float> Row::*, std::vector<std::string> Row::*>;
  std::string_view name;
  Member member;

  std::string_view typeCode() const {
    return std::visit(
        [](auto m) {
          using T = std::remove_cvref_t<decltype(std::declval<Row&>().*m)>;
          return TypeCode(static_cast<const T*>(nullptr));
        },
        member);
  }
};

// Fills one row object from its cells with the conversion of each field's type.
template <class Row>
void FillRow(std::string_view table, const CsvRow& cells, int rowNumber, Row& row) {
  const std::span<const FieldDesc<Row>> fields = Row::Fields();
  if (cells.size() < fields.size()) {
    throw ConfigError(std::string(table), rowNumber, std::string(fields[cells.size()].name),
                      "the row has " + std::to_string(cells.size()) + " cells, " + std::to_string(fields.size()) +
                          " are needed");
  }
  std::string why;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const bool ok = std::visit([&](auto m) { return ConvertCell(cells[i], row.*m, why); }, fields[i].member);
    if (!ok) throw ConfigError(std::string(table), rowNumber, std::string(fields[i].name), why);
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
  std::vector<Row> dataList;  // file order, duplicates kept
  std::unordered_map<std::string, const Row*, IdHash, std::equal_to<>> dataDic;  // later duplicate wins

  // Reads, parses and converts the table. Throws ConfigError; on a bad row the rows before it stay in
  // dataList and dataDic stays empty.
  void LoadConfig(const TextSource& readText) {
    csvPath = path_;
    std::optional<std::string> text = readText ? readText(csvPath) : std::nullopt;
    if (!text) throw ConfigError(std::string(Name()), 0, {}, "text asset \"" + csvPath + "\" not found");
    csvString = StripCarriageReturns(*text);
    const std::vector<CsvRow> rows = ParseCsv(csvString);
    dataList.clear();
    dataDic.clear();
    if (rows.size() > static_cast<std::size_t>(kHeaderRows)) {
      dataList.reserve(rows.size() - kHeaderRows);
      for (std::size_t r = kHeaderRows; r < rows.size(); ++r) {
        Row row;
        FillRow(Name(), rows[r], static_cast<int>(r) + 1, row);
        dataList.push_back(std::move(row));
      }
    }
    InitDic();
  }

  static std::vector<CsvRow> ParseCsv(std::string_view text) { return config::ParseCsv(text); }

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
  explicit ConfigTable(const char* path) : path_(path) {}

 private:
  const char* path_;
};

}  // namespace game::config
