/*
 * Pins down how table text becomes typed values: first the splitting into rows and cells, then the
 * conversion of one cell to a number, a string or a bar-separated array, and last that neither
 * step depends on the process locale. ParseCsv yields plain strings, and ConvertCell takes one of
 * them, writes a typed result and gives a reason when it refuses. The locale test changes global C
 * library state through a scoped object, so it reads its reference values before creating that
 * object.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "config/csv.h"
#include "config_test_util.h"

using game::config::ConvertCell;
using game::config::CsvRow;
using game::config::ParseCsv;
using Rows = std::vector<CsvRow>;

namespace {

// An input text and the exact rows expected from it. The name ends up in the test's own name, so
// it must be unique and hold only letters, digits or underscores; the longer text is printed on a
// mismatch.
struct ParseCase {
  const char* name;
  const char* what;
  std::string text;
  Rows rows;
};

class CsvParseTest : public config_test::ConfigTest, public ::testing::WithParamInterface<ParseCase> {};

// Whole row lists are compared, so a surplus empty row or cell fails just as a wrong value does.
TEST_P(CsvParseTest, SplitsRowsAndCells) { EXPECT_EQ(ParseCsv(GetParam().text), GetParam().rows) << GetParam().what; }

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvParseTest,
    ::testing::Values(
        ParseCase{"TrailingCommaAtEnd", "trailing comma, no final LF: no empty cell", "a,b,", {{"a", "b"}}},
        ParseCase{"TrailingCommaBeforeLf", "trailing comma before LF: empty last cell", "a,b,\n", {{"a", "b", ""}}},
        ParseCase{"FinalLf", "final LF adds no empty row", "a\nb\n", {{"a"}, {"b"}}},
        ParseCase{"NoFinalLf", "last row kept without final LF", "a\nb", {{"a"}, {"b"}}},
        ParseCase{"QuotesAnywhere", "quotes toggle anywhere and are dropped", "a\"b,c\"d", {{"ab,cd"}}},
        ParseCase{"DoubledQuote", "a doubled quote inside quotes adds nothing", "\"x\"\"y\",z\n", {{"xy", "z"}}},
        ParseCase{"EmptyQuotedCell", "an empty quoted cell is an empty cell", "\"\",x", {{"", "x"}}},
        ParseCase{"OnlyQuotes", "only quotes: nothing", "\"\"", {}},
        ParseCase{"QuotedLf", "quoted LF stays in the cell", "\"a\nb\",c\n", {{"a\nb", "c"}}},
        ParseCase{"EmptyLines", "empty lines are rows of one empty cell", "\n\n", {{""}, {""}}},
        ParseCase{"EmptyText", "empty text", "", {}},
        ParseCase{"EmptyCells", "empty cells between commas", "a,,b\n,\n", {{"a", "", "b"}, {"", ""}}},
        ParseCase{"BlanksKept", "blanks are kept", " a , b \n", {{" a ", " b "}}},
        ParseCase{"Utf8", "UTF-8 text passes through", "名称,值\n大门,1\n", {{"名称", "值"}, {"大门", "1"}}}),
    [](const auto& info) { return std::string(info.param.name); });

class CsvTest : public config_test::ConfigTest {};

// The input has carriage returns before line feeds, alone in mid-cell and inside quotes; all of
// them go, while the quotes and line feeds stay for ParseCsv to interpret.
TEST_F(CsvTest, CarriageReturnsAreRemovedWherever) {
  EXPECT_EQ(game::config::StripCarriageReturns("a,b\r\nc\r\"d\r\ne\"\r\n"), "a,b\nc\"d\ne\"\n");
  EXPECT_EQ(ParseCsv(game::config::StripCarriageReturns("a\r\nb\r\n")), (Rows{{"a"}, {"b"}}));
}

TEST_F(CsvTest, AnUnclosedQuoteIsReportedWhereItOpened) {
  std::optional<game::config::CsvPosition> open;
  // Positions count from 0: the quote before h stands in the third row and second cell, so row 2
  // and cell 1 are expected. Everything after that quote, commas and line feeds included, falls
  // into the one open cell.
  const Rows rows = ParseCsv("a,b\nc,\"d\",e\nf,g\"h\n,i\n", &open);
  ASSERT_TRUE(open.has_value()) << "the quote before h is never closed";
  EXPECT_EQ(open->row, 2u);
  EXPECT_EQ(open->cell, 1u);
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"f", "gh\n,i\n"})) << "the parse itself goes on as before";
  // The same optional still holds the position from the call above, so this also proves that a
  // balanced text clears an old report.
  ParseCsv("a,\"b,c\"\n\"\"\n", &open);
  EXPECT_FALSE(open.has_value()) << "balanced quotes, doubled ones included";
}

// --- conversions: one table per field type -------------------------------------------------------

struct IntCase {
  // The expected value counts only when ok is true; refused forms carry a 0 that is not compared.
  const char* cell;
  bool ok;
  int32_t value;
};

TEST_F(CsvTest, IntForms) {
  // The accepted forms end exactly at the 32-bit limits, and the refused ones include the first
  // number beyond each: 2147483648 and -2147483649.
  const IntCase cases[] = {
      {"12", true, 12},           {" 12 ", true, 12},     {"\t3\t", true, 3},  {"+7", true, 7},
      {"-7", true, -7},           {"0", true, 0},         {"007", true, 7},    {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"1.0", false, 0},          {"x", false, 0},        {"", false, 0},      {"   ", false, 0},
      {"2147483648", false, 0},   {"-2147483649", false, 0}, {"1,000", false, 0}, {"1e3", false, 0},
      {"+-1", false, 0},          {"- 1", false, 0},      {"++1", false, 0},   {"1 2", false, 0},
      {"0x10", false, 0},         {"-", false, 0},        {"+", false, 0},     {"1_000", false, 0},
  };
  for (const IntCase& c : cases) {
    // The start value -99 is no expected result, so a conversion that reports success without
    // writing is caught.
    int32_t v = -99;
    std::string why;
    EXPECT_EQ(ConvertCell(c.cell, v, why), c.ok) << '"' << c.cell << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.cell;
    } else {
      EXPECT_FALSE(why.empty()) << c.cell;
    }
  }
  // An overflowing number must be told apart from malformed text, so here the wording of the
  // reason is checked too.
  int32_t v = 0;
  std::string why;
  ConvertCell("2147483648", v, why);
  EXPECT_NE(why.find("out of range"), std::string::npos) << why;
}

TEST_F(CsvTest, FloatAndDoubleForms) {
  struct Case {
    const char* cell;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"0.5", true, 0.5},  {"12", true, 12},   {"-3.25", true, -3.25}, {"+2", true, 2}, {" 1.5 ", true, 1.5},
      {".5", true, 0.5},   {"1e2", true, 100}, {"0", true, 0},
      {"", false, 0},      {"0,5", false, 0},  {"abc", false, 0},      {"1.2.3", false, 0}, {"nan", false, 0},
      {"inf", false, 0},   {"1.5x", false, 0}, {"+-1", false, 0},      {"1 000", false, 0},
  };
  for (const Case& c : cases) {
    // Both widths are run over the same cells, since they must agree on which forms are numbers
    // and differ only in precision and range.
    float f = -99;
    double d = -99;
    std::string why;
    EXPECT_EQ(ConvertCell(c.cell, f, why), c.ok) << c.cell;
    EXPECT_EQ(ConvertCell(c.cell, d, why), c.ok) << c.cell;
    if (c.ok) {
      EXPECT_FLOAT_EQ(f, static_cast<float>(c.value)) << c.cell;
      EXPECT_DOUBLE_EQ(d, c.value) << c.cell;
    }
  }
  // The double column keeps double precision; a float cell rounds to single precision.
  double d = 0;
  float f = 0;
  std::string why;
  ASSERT_TRUE(ConvertCell("0.1", d, why));
  ASSERT_TRUE(ConvertCell("0.1", f, why));
  EXPECT_EQ(d, 0.1);
  EXPECT_EQ(f, 0.1f);
  // 1e40 lies above the float maximum of about 3.4e38 but far below the double maximum of about
  // 1.8e308.
  EXPECT_FALSE(ConvertCell("1e40", f, why)) << "beyond single precision";
  EXPECT_TRUE(ConvertCell("1e40", d, why));
}

TEST_F(CsvTest, ArraysSplitOnBarAndKeepEmptyPieces) {
  std::string why;
  std::vector<int32_t> ints;
  ASSERT_TRUE(ConvertCell("5", ints, why));
  EXPECT_EQ(ints, (std::vector<int32_t>{5}));
  // The vector still holds the 5 from before, so a conversion has to replace the contents and not
  // append to them.
  ASSERT_TRUE(ConvertCell("1|2|3", ints, why));
  EXPECT_EQ(ints, (std::vector<int32_t>{1, 2, 3}));
  ASSERT_TRUE(ConvertCell(" 1 | -2 ", ints, why));
  EXPECT_EQ(ints, (std::vector<int32_t>{1, -2}));
  // In a numeric array an empty piece is an error, so one misplaced bar or an empty cell refuses
  // the whole cell.
  for (const char* bad : {"", "1|", "1||2", "|1", "a|1", "1|2.5"}) EXPECT_FALSE(ConvertCell(bad, ints, why)) << bad;

  std::vector<float> floats;
  ASSERT_TRUE(ConvertCell("0.5|1", floats, why));
  EXPECT_EQ(floats, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_FALSE(ConvertCell("1|", floats, why));

  std::vector<std::string> strings;
  // For strings an empty piece is a value: n bars give n + 1 pieces, so the empty cell gives one
  // empty string and never an empty array.
  ASSERT_TRUE(ConvertCell("", strings, why));
  EXPECT_EQ(strings, (std::vector<std::string>{""}));
  ASSERT_TRUE(ConvertCell("a|", strings, why));
  EXPECT_EQ(strings, (std::vector<std::string>{"a", ""}));
  ASSERT_TRUE(ConvertCell("|", strings, why));
  EXPECT_EQ(strings, (std::vector<std::string>{"", ""}));
  ASSERT_TRUE(ConvertCell(" a |b", strings, why));
  EXPECT_EQ(strings, (std::vector<std::string>{" a ", "b"}));

  std::string s;
  ASSERT_TRUE(ConvertCell(" a ", s, why));
  EXPECT_EQ(s, " a ");
}

// --- locale independence ------------------------------------------------------------------------

// Switches LC_NUMERIC to a locale whose decimal separator is a comma, building one when none is installed.
class CommaLocale {
 public:
  CommaLocale() {
    // Installed locales are tried in turn and the first that really uses a comma ends the search;
    // the slower build below runs only when none does.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
      if (Try(name)) return;
    }
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(::testing::TempDir()) / "idlepark-locales";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string cmd =
        "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' > /dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) {
      // LOCPATH must be set before the next setlocale call, which looks there for the new locale;
      // it is removed again if that attempt fails.
      setenv("LOCPATH", dir.c_str(), 1);
      if (Try("de_DE.UTF-8")) return;
      unsetenv("LOCPATH");
    }
  }
  // Returns the process to the "C" locale, so tests that run later in the same process do not see
  // the comma.
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }
  bool active() const { return active_; }

 private:
  bool Try(const char* name) {
    if (!std::setlocale(LC_NUMERIC, name)) return false;
    // A locale can be installed under one of these names and still use a point, so the separator
    // itself decides and not the success of setlocale.
    active_ = std::localeconv()->decimal_point[0] == ',';
    if (!active_) std::setlocale(LC_NUMERIC, "C");
    return active_;
  }
  bool active_ = false;
};

class CsvLocaleTest : public config_test::ConfigTest {};

TEST_F(CsvLocaleTest, NumbersIgnoreACommaDecimalLocale) {
  // The shipped float and double columns, read under the "C" locale first.
  auto readColumns = [] {
    std::vector<double> values;
    game::config::HospitalityConfig posts;
    posts.LoadConfig(config_test::ShippedTables());
    for (const auto& r : posts.dataList) values.push_back(r.accelerate);
    game::config::MapIncomeConfig income;
    income.LoadConfig(config_test::ShippedTables());
    for (const auto& r : income.dataList) values.push_back(r.employeeBaseValue);
    return values;
  };
  // The reference must be read before CommaLocale exists; afterwards both readings would be made
  // under the comma and could agree on wrong numbers.
  const std::vector<double> inC = readColumns();
  // Two empty lists would compare equal at the end and prove nothing.
  ASSERT_FALSE(inC.empty());

  CommaLocale locale;
  if (!locale.active()) GTEST_SKIP() << "no comma-decimal locale could be set";
  // Under the "C" locale strtod stops at the comma and gives 0, so 0.5 proves that the switch
  // worked.
  ASSERT_EQ(std::strtod("0,5", nullptr), 0.5) << "the locale is in effect for the C library";

  std::string why;
  float f = 0;
  double d = 0;
  int32_t i = 0;
  EXPECT_TRUE(ConvertCell("0.5", f, why));
  EXPECT_EQ(f, 0.5f);
  EXPECT_TRUE(ConvertCell("-12.25", d, why));
  EXPECT_EQ(d, -12.25);
  EXPECT_FALSE(ConvertCell("0,5", f, why));
  EXPECT_TRUE(ConvertCell(" -42 ", i, why));
  EXPECT_EQ(i, -42);
  // The point groups thousands in some comma locales, yet 1.000 must not be read as the integer
  // 1000.
  EXPECT_FALSE(ConvertCell("1.000", i, why));
  EXPECT_EQ(readColumns(), inC);
}

}  // namespace
