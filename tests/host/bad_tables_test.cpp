// Broken tables through the console: the start-up stops with one line naming the file, the row and
// the column, and the process exits non-zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>

#include "config/config_test_util.h"
#include "host/host_run.h"

namespace fs = std::filesystem;
using config_test::Edit;

namespace {

struct BadTable {
  const char* what;
  // The bare table name, which TablePath turns into a path: "StallConfig" becomes
  // Assets/HotUpdate/Tables/StallConfig.csv under the copied root.
  const char* table;
  // Works on the text held in memory; nothing reaches the disk until the test writes the edited
  // text out. Columns count from 0 here but from 1 in the reported line, so the swap of columns 2
  // and 3 is reported at position 3.
  std::function<void(Edit&)> edit;
  const char* line;  // what the one line must hold: "<file>: row R, column C: reason"
};

class BadTablesTest : public ::testing::Test {
 protected:
  // One private copy of the assets for the suite; each case changes one table and puts it back.
  static void SetUpTestSuite() {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's copy.
    root_ = fs::temp_directory_path() / ("idlepark-bad-tables-" + std::to_string(::getpid()));
    // A folder left under the same name must go first: a recursive copy without an overwrite
    // option fails on files that already exist.
    fs::remove_all(root_);
    fs::copy(IDLEPARK_ASSET_DIR, root_, fs::copy_options::recursive);
  }
  static void TearDownTestSuite() { fs::remove_all(root_); }

  static fs::path TableFile(const std::string& table) { return root_ / config_test::TablePath(table); }
  static void Write(const fs::path& file, const std::string& text) {
    // Binary mode keeps line ends and a leading byte-order mark exactly as given. The stream
    // closes when the function returns, so the next reader sees the whole text.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }

  // Static because the suite set-up runs before any fixture object exists, and each test gets a
  // new object.
  static fs::path root_;
};
fs::path BadTablesTest::root_;

TEST_F(BadTablesTest, StartUpStopsWithOneLineNamingFileRowAndColumn) {
  const BadTable cases[] = {
      {"swapped columns", "StallConfig", [](Edit& e) { e.SwapColumns(2, 3); },
       "Assets/HotUpdate/Tables/StallConfig.csv: row 1, column positionIndex: the column stands at position 3, where "
       "mapIndex belongs"},
      {"deleted column", "EmployeeConfig", [](Edit& e) { e.DropColumn(6); },
       "Assets/HotUpdate/Tables/EmployeeConfig.csv: row 1, column unlockNeedScore: the column is missing"},
      {"unclosed quote", "GameEventConfig", [](Edit& e) { e.Set("1002", 1, "\"排队"); },
       "Assets/HotUpdate/Tables/GameEventConfig.csv: row 6, column name: a quote opened here is never closed"},
      {"duplicate id", "MissionConfig", [](Edit& e) { e.Set("1003", 0, "1002"); },
       "Assets/HotUpdate/Tables/MissionConfig.csv: row 7, column id: id \"1002\" is already the id of row 6"},
      {"headers only", "AwardConfig",
       [](Edit& e) {
         // The first four lines are the headers, so data starts at row 5. That is why the line
         // names row 5 here, and why id 1002 is found at row 6 in other cases.
         const auto lines = config_test::Lines(e.text);
         e.text = config_test::Join({lines.begin(), lines.begin() + 4});
       },
       "Assets/HotUpdate/Tables/AwardConfig.csv: row 5: too few data rows: 0, the game needs at least 1"},
      {"negative crossing earning", "TouristConfig", [](Edit& e) { e.Set("1002", 8, "-40"); },
       "Assets/HotUpdate/Tables/TouristConfig.csv: row 6, column crossEarning: -40 is below the least allowed value 0"},
      {"blank id", "MapConfig", [](Edit& e) { e.Set("2", 0, ""); },
       "Assets/HotUpdate/Tables/MapConfig.csv: row 6, column id: the id is empty"},
      {"blank key of the sounds", "AudioConfig",
       [](Edit& e) {
         // Sounds are keyed by the second column, so this must be set before Set looks for the row
         // "FlyMoney". The two spaces then written show that a blank key counts as empty.
         e.idColumn = 1;
         e.Set("FlyMoney", 1, "  ");
       },
       "Assets/HotUpdate/Tables/AudioConfig.csv: row 16, column id: the id is empty"},
      // Cut on a row boundary: every row still reads, but rows the game needs are gone.
      {"score unlocks cut to their headers", "ScoreUnlockConfig",
       [](Edit& e) {
         const auto lines = config_test::Lines(e.text);
         // The same cut as for AwardConfig, but the message differs: it names the first feature
         // left without a row, and no row number, since a missing row has none.
         e.text = config_test::Join({lines.begin(), lines.begin() + 4});
       },
       "Assets/HotUpdate/Tables/ScoreUnlockConfig.csv: column unlockType: no row for feature 1: it never unlocks"},
      {"one map", "MapConfig", [](Edit& e) { e.RemoveFrom(2); },
       "Assets/HotUpdate/Tables/MapConfig.csv: column id: no row for map 2"},
      {"a sound the code plays", "AudioConfig",
       [](Edit& e) {
         e.idColumn = 1;
         e.Remove("FlyMoney");
       },
       "Assets/HotUpdate/Tables/AudioConfig.csv: column id: no row for sound FlyMoney"},
      {"a mission's reward item", "MissionConfig", [](Edit& e) { e.Set("1020", 3, "1003"); },
       "Assets/HotUpdate/Tables/MissionConfig.csv: row 24, column rewardID: 1020: reward item 1003 has no ItemConfig row"},
      {"a wave's tourist", "GameGainConfig", [](Edit& e) { e.Set("1002", 4, "1003|2001"); },
       "Assets/HotUpdate/Tables/GameGainConfig.csv: row 6, column touristType: 1002: tourist \"2001\" does not exist"},
      {"a stall place", "StallConfig", [](Edit& e) { e.Remove("1016"); },
       "Assets/HotUpdate/Tables/StallConfig.csv: column positionIndex: no row for the stall at map 4 position 4"},
  };
  for (const BadTable& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = TableFile(c.table);
    const std::string original = config_test::ShippedText(c.table);
    Edit edit{original};
    c.edit(edit);
    // Stops before anything is written, so an edit that missed its target cannot pass for a broken
    // table. It also ends the whole test, and the later cases do not run.
    ASSERT_FALSE(edit.missed);
    Write(file, edit.text);
    const host_test::HostRun r = host_test::RunHost({"--assets", root_.string()}, "screens\n");
    // Put back before the checks, so that a failed check cannot leave a broken table for the next
    // case or test.
    Write(file, original);
    EXPECT_EQ(r.code, 1);
    // The script asks for the screens, so any output would mean that the start-up went on past the
    // broken table.
    EXPECT_TRUE(r.out.empty()) << "no command runs: " << r.out;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    // A substring match: the host may put its own words around the expected text, as long as it
    // all stays on one line.
    EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
  }
}

// Tables saved by spreadsheet tools start with a UTF-8 byte-order mark: they load as without one.
TEST_F(BadTablesTest, ATableStartingWithAByteOrderMarkLoads) {
  // The mark lands in front of the first header cell, which is the id column in MapConfig but not
  // in AudioConfig.
  for (const char* table : {"StallConfig", "AudioConfig", "MapConfig"}) {
    SCOPED_TRACE(table);
    const fs::path file = TableFile(table);
    const std::string original = config_test::ShippedText(table);
    Write(file, "\xEF\xBB\xBF" + original);
    const host_test::HostRun r = host_test::RunHost({"--assets", root_.string()}, "screens\n");
    Write(file, original);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.err.empty()) << r.err;
    // Position 0, so the login screen is the first thing printed: the start-up finished and the
    // command ran.
    EXPECT_EQ(r.out.find("LoginPanel\n"), 0u) << r.out;
  }
}

}  // namespace
