/*
 * Loads config tables from CSV text held in memory and checks the rows they end up with, the
 * lookups on them and the errors a bad cell gives. Load files a text under the path built from the
 * table's name and then runs LoadConfig on the fake source. A load that must fail goes through
 * LoadFails, which hands the ConfigError back so its table, row and column can be checked.
 * WithHeaders puts four header rows ahead of the data, so the first data line is row 5 in the
 * errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/tables.h"
#include "config_test_util.h"

using config_test::FakeTexts;
using config_test::TablePath;
using config_test::WithHeaders;
using game::config::ConfigError;

namespace {

class ConfigTableTest : public config_test::ConfigTest {
 protected:
  template <class Table>
  void Load(Table& table, const std::string& text) {
    // A second Load of the same table replaces the earlier text, so one test can load a table
    // several times.
    texts.files[TablePath(table.Name())] = text;
    table.LoadConfig(texts.Source());
  }
  // The error of a load that must fail.
  template <class Table>
  ConfigError LoadFails(Table& table, const std::string& text) {
    try {
      Load(table, text);
    } catch (const ConfigError& e) {
      return e;
    }
    // ADD_FAILURE records the failure and goes on; FAIL holds a bare return and would not compile
    // in a function that returns a value. The blank error lets the caller's checks run and fail
    // too.
    ADD_FAILURE() << "the load did not fail";
    return ConfigError("", 0, "", "");
  }
  FakeTexts texts;
};

TEST_F(ConfigTableTest, PathTextAndRowsInFileOrder) {
  game::config::TestConfig t;
  // Names, types, two free rows, then data, with CRLF line ends. A carriage return left in the
  // text would cling to the last cell of a line, here the int.
  Load(t, "id,itemId,itemNum\r\nstring,string,int\r\n注释,物品,数量\r\n,,\r\n1,1000,5\r\n2,1001,-3\r\n");
  EXPECT_EQ(t.csvPath, "Assets/HotUpdate/Tables/TestConfig.csv");
  EXPECT_EQ(texts.asked, (std::vector<std::string>{t.csvPath}));
  EXPECT_EQ(t.csvString.find('\r'), std::string::npos);
  ASSERT_EQ(t.dataList.size(), 2u);
  EXPECT_EQ(t.dataList[1].id, "2");
  EXPECT_EQ(t.dataList[1].itemId, "1001");
  EXPECT_EQ(t.dataList[1].itemNum, -3);
  EXPECT_EQ(&t.GetDataList(), &t.dataList) << "readers share the list itself";
  EXPECT_EQ(t.GetDataByID("1"), &t.dataList[0]);
}

TEST_F(ConfigTableTest, ExactLookup) {
  game::config::TestConfig t;
  // The first key equals the header word "id" on purpose: a data row is told from a header by its
  // position, not by its content.
  Load(t, WithHeaders<game::config::TestConfig>("id,b,2\nx,c,3\n"));
  ASSERT_NE(t.GetDataByID("id"), nullptr);
  EXPECT_EQ(t.GetDataByID("id")->itemId, "b");
  EXPECT_EQ(t.dataDic.size(), 2u);
  // Keys match by exact bytes: another case, a space before or after, an empty key and an absent
  // one find nothing.
  for (const char* miss : {"ID", " id", "id ", "", "y"}) EXPECT_EQ(t.GetDataByID(miss), nullptr) << '"' << miss << '"';
}

TEST_F(ConfigTableTest, HeaderRowsAndEmptyLines) {
  game::config::TestConfig t;
  // The two empty lines fill header rows 3 and 4, and the last newline adds no further row.
  Load(t, "id,itemId,itemNum\nstring,string,int\n\n\n");
  EXPECT_TRUE(t.dataList.empty()) << "a table that may be empty loads from its headers alone";
  EXPECT_TRUE(t.dataDic.empty());
  Load(t, "id,itemId,itemNum\nstring,string,int\n\n\n1,x,2\n");
  EXPECT_EQ(t.dataList.size(), 1u) << "the two free header rows may be empty lines";
  // Row 5 is good and row 6 is the empty line. Its single empty cell serves as the id, so itemId
  // is the first column with no cell.
  const ConfigError e = LoadFails(t, WithHeaders<game::config::TestConfig>("1,x,2\n\n2,y,3\n"));
  EXPECT_EQ(e.row(), 6) << e.what();
  EXPECT_EQ(e.column(), "itemId") << "an empty data line is a row of one cell";
}

TEST_F(ConfigTableTest, QuotedCellsHoldCommas) {
  game::config::GameEventConfig t;
  // Splitting at the quoted comma would shift the later columns, so unlockScore 30 also proves
  // that they kept their places.
  Load(t, WithHeaders<game::config::GameEventConfig>("1001,\"争吵, 打架\",1,30\n"));
  ASSERT_EQ(t.dataList.size(), 1u);
  EXPECT_EQ(t.dataList[0].name, "争吵, 打架");
  EXPECT_EQ(t.dataList[0].unlockScore, 30);
}

TEST_F(ConfigTableTest, FailuresNameTableRowAndColumnAndLeavePartialList) {
  struct Case {
    const char* what;
    std::string data;
    int row;
    const char* column;
    const char* fragment;
  };
  // The expected row is 5 plus the index of the bad line: a bad third line gives row 7. 2147483648
  // is one more than the largest 32-bit int.
  const Case cases[] = {
      {"letters in an int", "1,a,5\n2,b,x\n", 6, "itemNum", "\"x\""},
      {"decimal point in an int", "1,a,1.0\n", 5, "itemNum", "1.0"},
      {"empty int", "1,a,\n", 5, "itemNum", "empty"},
      {"out of range", "1,a,5\n2,b,6\n3,c,2147483648\n", 7, "itemNum", "out of range"},
      {"short row", "1,a,5\n2,b\n", 6, "itemNum", "2 cells"},
  };
  for (const Case& c : cases) {
    game::config::TestConfig t;
    const ConfigError e = LoadFails(t, WithHeaders<game::config::TestConfig>(c.data));
    EXPECT_EQ(e.table(), "TestConfig") << c.what;
    EXPECT_EQ(e.row(), c.row) << c.what;
    EXPECT_EQ(e.column(), c.column) << c.what;
    const std::string msg = e.what();
    EXPECT_NE(msg.find("TestConfig"), std::string::npos) << msg;
    EXPECT_NE(msg.find("row " + std::to_string(c.row)), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.column), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.fragment), std::string::npos) << msg;
    // Row 7 bad means that rows 5 and 6 were read, so 7 - 5 = 2 entries remain.
    EXPECT_EQ(t.dataList.size(), static_cast<size_t>(c.row - 5)) << "rows before the bad one stay: " << c.what;
    // The dictionary stays empty even when good rows came first, so a failed load leaves list and
    // dictionary out of step.
    EXPECT_TRUE(t.dataDic.empty()) << c.what;
  }
}

TEST_F(ConfigTableTest, ArrayCellErrorsNameTheColumn) {
  game::config::StallConfig t;
  // "0|10|" splits into "0", "10" and an empty piece. Elements count from 0, so the empty one is
  // element 2.
  const ConfigError e = LoadFails(t, WithHeaders<game::config::StallConfig>("1001,摊,1,1,100,0|10|,5|6,p.png\n"));
  EXPECT_EQ(e.column(), "unlockDiamond");
  EXPECT_NE(std::string(e.what()).find("element 2"), std::string::npos) << e.what();
}

TEST_F(ConfigTableTest, MissingTextFailsNamingTheTable) {
  game::config::TestConfig t;
  try {
    // LoadConfig is called directly because Load would supply the very text that has to be absent.
    t.LoadConfig(texts.Source());
    FAIL() << "a missing text must fail";
  } catch (const ConfigError& e) {
    EXPECT_EQ(e.table(), "TestConfig");
    EXPECT_NE(std::string(e.what()).find("Assets/HotUpdate/Tables/TestConfig.csv"), std::string::npos) << e.what();
  }
}

TEST_F(ConfigTableTest, AudioIsKeyedByItsSecondColumn) {
  game::config::AudioConfig t;
  Load(t, WithHeaders<game::config::AudioConfig>("按钮点击,UIButtonClick,80,Assets/HotUpdate/Audio/UIButtonClick.mp3,1,0,0,0.25\n"));
  ASSERT_NE(t.GetDataByID("UIButtonClick"), nullptr);
  EXPECT_EQ(t.GetDataByID("按钮点击"), nullptr);
  const auto& row = *t.GetDataByID("UIButtonClick");
  EXPECT_EQ(row.comment, "按钮点击");
  EXPECT_EQ(row.volume, 80);
  EXPECT_EQ(row.Interval, 0.25f);
}

TEST_F(ConfigTableTest, DoubleAndArrayColumns) {
  game::config::MapIncomeConfig income;
  Load(income, WithHeaders<game::config::MapIncomeConfig>("3,13,0.1\n"));
  // 0.1 has no exact binary form, so a value read as float and widened would differ from the
  // double literal.
  EXPECT_EQ(income.dataList[0].employeeBaseValue, 0.1) << "double precision, not a widened float";

  game::config::GameGainConfig waves;
  Load(waves, WithHeaders<game::config::GameGainConfig>("1001,早高峰,描述,50,1001|1002|,10\n"));
  // A separator at the end yields a last, empty element. Strings keep it, while an int array fails
  // on it.
  EXPECT_EQ(waves.dataList[0].touristType, (std::vector<std::string>{"1001", "1002", ""}));

  // Tables that nothing creates still load like the others.
  game::config::GateConfig gates;
  Load(gates, WithHeaders<game::config::GateConfig>("1,0.5|1,2,3,4,5,6,7,-8.25\n"));
  // These values are exact in binary, so plain equality holds. A cell without a separator becomes
  // an array of one.
  EXPECT_EQ(gates.dataList[0].GateOnePostion, (std::vector<float>{0.5f, 1.0f}));
  EXPECT_EQ(gates.dataList[0].GateEightPostion, (std::vector<float>{-8.25f}));
  game::config::GateUnlockConfig unlock;
  Load(unlock, WithHeaders<game::config::GateUnlockConfig>("1,100|200,5|10\n"));
  EXPECT_EQ(unlock.dataList[0].MapUnlockAddScore, (std::vector<int32_t>{5, 10}));
}

}  // namespace
