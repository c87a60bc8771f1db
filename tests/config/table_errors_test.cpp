// Broken copies of the shipped tables: each is refused at load with one message naming the file, the
// row and the column, and the loading stops at that table.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "config/config_service.h"
#include "config_test_util.h"

using config_test::Edit;
using config_test::FakeTexts;
using config_test::TablePath;
using game::config::ConfigError;

namespace {

// One way to damage a shipped table, with the position and wording the loader must report for it.
struct Broken {
  const char* what;
  const char* table;
  // Changes the text held by Edit in place; an edit that finds nothing to change has to show in
  // its missed flag.
  std::function<void(Edit&)> edit;
  int row;  // 1-based over the parsed rows, header rows included
  // Empty when the fault belongs to a row or the whole text, and the expected message then has no
  // column part.
  const char* column;
  const char* reason;  // a fragment of the message after "<file>: row R, column C: "
};

// The four header rows of the edited text.
std::string HeadersOnly(const std::string& text) {
  const auto lines = config_test::Lines(text);
  // Needs at least four lines, and relies on each header row taking exactly one line of text.
  return config_test::Join({lines.begin(), lines.begin() + 4});
}

class TableErrorsTest : public config_test::ConfigTest {
 protected:
  // Copies every shipped table into memory, so a case can damage one table while all the others
  // stay loadable and the files on disk are untouched.
  void SetUp() override {
    ConfigTest::SetUp();
    for (auto name : game::ConfigService::TableNames()) texts.files[TablePath(name)] = config_test::ShippedText(name);
  }
  FakeTexts texts;
};

// The counterpart of the broken cases: the unedited copies must load, or a refusal below could
// come from the shipped text itself.
TEST_F(TableErrorsTest, ShippedTablesKeepTheirRules) {
  game::ConfigService& c = game::ConfigService::Instance();
  ASSERT_NO_THROW(c.LoadAll(texts.Source()));
  EXPECT_EQ(c.touristConfig->MinRows(), 2u);
  EXPECT_EQ(c.testConfig->MinRows(), 0u) << "nothing reads the test table";
}

TEST_F(TableErrorsTest, EachBreakIsNamedByFileRowAndColumn) {
  // Adds one cell to every line, header rows included, so the table stays rectangular and the
  // extra heading is the fault to be found.
  auto appendCell = [](const char* value) {
    return [value](Edit& e) { e.EveryLine([&](std::vector<std::string>& c) { c.push_back(value); }); };
  };
  // Expected rows count from 1 with the four header rows, so id 1001, the first data row, is row 5
  // and 1003 is row 7. When rows are too few, the row after the last is named: 5 with headers
  // only, 6 with one data row.
  const Broken cases[] = {
      // header rows against the row class
      {"swapped columns", "StallConfig", [](Edit& e) { e.SwapColumns(2, 3); }, 1, "positionIndex",
       "the column stands at position 3, where mapIndex belongs"},
      {"deleted column", "StallConfig", [](Edit& e) { e.DropColumn(4); }, 1, "unlockScore",
       "the column is missing (position 5)"},
      {"deleted last column", "TouristConfig", [](Edit& e) { e.DropColumn(12); }, 1, "eye",
       "the column is missing (position 13)"},
      {"extra column", "AchievementConfig", appendCell("bonus"), 1, "bonus",
       "one column more than the 4 columns of AchievementConfig"},
      {"renamed column", "AwardConfig", [](Edit& e) { e.Replace("getNum", "gotNum"); }, 1, "gotNum",
       "not a column of AwardConfig; getNum belongs at position 3"},
      {"wrong type", "MapIncomeConfig", [](Edit& e) { e.Replace("int,double", "int,float"); }, 2, "employeeBaseValue",
       "typed \"float\" in the header, the column holds double"},
      {"missing type", "TestConfig", [](Edit& e) { e.Replace("string,string,int", "string,string"); }, 2, "itemNum",
       "typed \"\" in the header"},
      // the text itself
      {"unclosed quote", "GameEventConfig", [](Edit& e) { e.Set("1003", 1, "\"停电"); }, 7, "name",
       "a quote opened here is never closed"},
      {"more cells than columns", "HospitalityConfig", [](Edit& e) { e.Set("1002", 8, "a.png,b.png"); }, 6, "10",
       "the row has 10 cells, the table has 9 columns"},
      {"more cells in a free header row", "MapConfig", [](Edit& e) { e.Replace("地图编号", "地图,编号"); }, 3, "5",
       "the row has 5 cells, the table has 4 columns"},
      {"cut inside a row", "OfflineRevenueConfig", [](Edit& e) { e.text = e.text.substr(0, e.text.rfind(',') + 1); },
       1280, "addNum", "the row has 1 cells, 2 are needed"},
      {"duplicate id", "MissionConfig", [](Edit& e) { e.Set("1002", 0, "1001"); }, 6, "id",
       "id \"1001\" is already the id of row 5"},
      {"headers only", "WelfareConfig", [](Edit& e) { e.text = HeadersOnly(e.text); }, 5, "",
       "too few data rows: 0, the game needs at least 1"},
      {"one tourist", "TouristConfig", [](Edit& e) { e.text = HeadersOnly(e.text) + config_test::Lines(e.text)[4] + "\n"; },
       6, "", "too few data rows: 1, the game needs at least 2"},
      {"empty text", "MapConfig", [](Edit& e) { e.text.clear(); }, 1, "", "the text ends after 0 of the 4 header rows"},
      // value bounds
      {"negative crossing earning", "TouristConfig", [](Edit& e) { e.Set("1001", 8, "-5"); }, 5, "crossEarning",
       "-5 is below the least allowed value 0"},
      {"negative stall earning", "StallConfig", [](Edit& e) { e.Set("1002", 6, "105|-1|180|235|300|385"); }, 6, "earnings",
       "element 1: -1 is below the least allowed value 0"},
      {"map index past the maps", "StallConfig", [](Edit& e) { e.Set("1001", 2, "5"); }, 5, "mapIndex",
       "5 is above the greatest allowed value 4"},
      {"lane past the lanes", "AmbienceConfig", [](Edit& e) { e.Set("1001", 3, "9"); }, 5, "positionIndex",
       "9 is above the greatest allowed value 8"},
      {"income for too few boards", "AdvertisingContractConfig", [](Edit& e) { e.Set("1002", 5, "11|12|13"); }, 6, "income",
       "3 elements, the game needs at least 4"},
      {"percent above 100", "HospitalityConfig", [](Edit& e) { e.Set("1001", 6, "150"); }, 5, "accelerate",
       "150 is above the greatest allowed value 100"},
      {"negative countdown", "AwardConfig", [](Edit& e) { e.Set("1001", 3, "-1"); }, 5, "countDown",
       "-1 is below the least allowed value 0"},
      {"mission map past the maps", "MissionConfig", [](Edit& e) { e.Set("1001", 6, "7"); }, 5, "targetMapIndex",
       "7 is above the greatest allowed value 4"},
      {"negative offline revenue", "OfflineRevenueConfig", [](Edit& e) { e.Set("51", 1, "-0.5"); }, 6, "addNum",
       "-0.5 is below the least allowed value 0"},
  };
  const auto& order = game::ConfigService::TableNames();
  for (const Broken& b : cases) {
    SCOPED_TRACE(b.what);
    // Each case needs fresh singletons; otherwise tables loaded by the case before could hide what
    // this load does.
    game::SingletonRegistry::ResetAll();
    const std::string path = TablePath(b.table);
    // Kept as a copy, since the map entry is overwritten below and has to be put back at the end
    // of the case.
    const std::string original = texts.files[path];
    Edit edit{original};
    b.edit(edit);
    // An edit that no longer matches the shipped text would leave a good table, and the case would
    // then fail for a misleading reason.
    ASSERT_FALSE(edit.missed) << "the edit found nothing to change";
    ASSERT_NE(edit.text, original);
    texts.files[path] = edit.text;
    // The list of requested files must start empty, because its last entry and its length are
    // checked for this load alone.
    texts.asked.clear();
    try {
      game::ConfigService::Instance().LoadAll(texts.Source());
      // Records the failure without leaving the test, so the original text is still restored and
      // the remaining cases run.
      ADD_FAILURE() << "the broken table loaded";
    } catch (const ConfigError& e) {
      EXPECT_EQ(e.table(), b.table);
      EXPECT_EQ(e.row(), b.row);
      EXPECT_EQ(e.column(), b.column);
      // For StallConfig row 5 and column mapIndex this gives the path followed by ": row 5, column
      // mapIndex"; with an empty column name the second part drops out.
      std::string where = path + ": row " + std::to_string(b.row) + (*b.column ? ", column " + std::string(b.column) : "");
      const std::string msg = e.what();
      // rfind with start position 0 matches only at the beginning, so the message must open with
      // the location and not merely contain it.
      EXPECT_EQ(msg.rfind(where + ": ", 0), 0u) << msg;
      EXPECT_NE(msg.find(b.reason), std::string::npos) << msg;
      EXPECT_EQ(msg.find('\n'), std::string::npos) << "one line: " << msg;
    }
    EXPECT_EQ(texts.asked.back(), path) << "no table after the broken one is read";
    // The table's place in the load order gives the number of reads: at index 3 exactly four files
    // are asked for, the three before it and the table itself.
    const size_t at = std::find(order.begin(), order.end(), b.table) - order.begin();
    EXPECT_EQ(texts.asked.size(), at + 1);
    // Without this the next load would stop at this table again, and a later case on the same
    // table would edit damaged text.
    texts.files[path] = original;
  }
}

}  // namespace
