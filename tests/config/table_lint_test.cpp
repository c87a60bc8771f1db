/*
 * Runs the table lint over the shipped config tables, then over copies damaged one fault at a
 * time, to show that the real data passes and that each listed fault is reported. The fixture
 * holds the table texts in memory, so a fault edits a string and no file on disk changes. Both
 * tests go through the same path: the texts feed a freshly reset config service, and the lint
 * reads that service together with the asset index. The fault test depends on the texts being back
 * in their shipped state before the next case begins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "config_test_util.h"
#include "table_lint.h"

using config_test::Edit;
using config_test::FakeTexts;
using config_test::TablePath;

namespace {

class TableLintTest : public config_test::ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    assets = config_lint::LoadAssetIndex(IDLEPARK_ASSET_DIR);
    // Keyed by TablePath, the same key the fault loop uses, so overwriting an entry there replaces
    // the text that the next load reads.
    for (auto name : game::ConfigService::TableNames()) texts.files[TablePath(name)] = config_test::ShippedText(name);
  }
  // Can be called repeatedly within one test, because each call reloads every table from the
  // current texts. A load error and a lint finding come back in the same form, so callers need not
  // know which stage objected.
  std::vector<std::string> LintTexts() {
    // The reset must come before Instance(): the reference has to belong to the new service, and
    // rows loaded for an earlier fault must not leak into this run.
    game::SingletonRegistry::ResetAll();
    game::ConfigService& c = game::ConfigService::Instance();
    // A table the loader refuses never reaches the lint; its load error is the one finding.
    try {
      c.LoadAll(texts.Source());
    } catch (const game::config::ConfigError& e) {
      // Only ConfigError counts as a finding; another exception type leaves the helper and fails
      // the test.
      return {e.what()};
    }
    return config_lint::Lint(c, assets);
  }
  static std::string Show(const std::vector<std::string>& findings) {
    std::string s;
    for (const auto& f : findings) s += "  " + f + "\n";
    return s;
  }
  config_lint::AssetIndex assets;
  FakeTexts texts;
};

TEST_F(TableLintTest, ShippedTablesPass) {
  // Checked first and fatally, since with an empty index the lint would have no known paths to
  // compare the tables with, and its findings would hide the real cause.
  ASSERT_FALSE(assets.art.empty()) << "art.json is missing";
  ASSERT_FALSE(assets.audio.empty()) << "audio.json is missing";
  const auto findings = LintTexts();
  EXPECT_TRUE(findings.empty()) << Show(findings);
}

struct Fault {
  const char* what;
  // Bare table name, which the loop turns into a path with TablePath.
  const char* table;
  std::function<void(Edit&)> edit;
  // Matched as a substring, so it may leave out the parts that vary: "the first six probabilities
  // sum to" stops before the number.
  const char* finding;
};

TEST_F(TableLintTest, CatchesAuthoringFaults) {
  // Column numbers count from 0, the id column: the duplicate id case writes 1001 into column 0 of
  // row 1002. Positions inside a list follow the message: in 1410|1490|1490 the third price equals
  // the second, reported as device 3, while in 10|9|9 the third time is reported as level 2.
  const std::vector<Fault> faults = {
      {"missing score row", "OfflineRevenueConfig", [](Edit& e) { e.Remove("777"); },
       "OfflineRevenueConfig: no row for score 777"},
      {"sponsor gap", "SponsorConfig", [](Edit& e) { e.Remove("400"); }, "SponsorConfig: no row for score 400"},
      {"contract page never filled", "AdvertisingContractConfig",
       [](Edit& e) { e.Set("1007", 7, "97").Set("1008", 7, "0").Set("1009", 7, "0").Set("1010", 7, "0").Set("1011", 7, "0"); },
       "map 2: a page of three contracts can never be filled"},
      {"ad page never filled", "AdvertisingContractConfig",
       [](Edit& e) {
         // The six probabilities still add up to 100 (50 + 40 + 0 + 0 + 0 + 10), but only three
         // rows can be drawn, and 1014 also has its ad flag set to 1.
         e.Set("1013", 7, "50").Set("1014", 7, "40").Set("1014", 6, "1").Set("1015", 7, "0").Set("1016", 7, "0");
         e.Set("1017", 7, "0").Set("1018", 7, "10");
       },
       "map 3: the ad page can never be filled"},
      {"probabilities off", "AdvertisingContractConfig", [](Edit& e) { e.Set("1019", 7, "30"); },
       "map 4: the first six probabilities sum to"},
      {"contract ad flag", "AdvertisingContractConfig", [](Edit& e) { e.Set("1003", 6, "2"); }, "1003: ad is 2, not 0 or 1"},
      {"contract with a fifth income", "AdvertisingContractConfig", [](Edit& e) { e.Set("1002", 5, "1|2|3|4|5"); },
       "1002: has 5 incomes"},
      {"contract term that overflows", "AdvertisingContractConfig", [](Edit& e) { e.Set("1004", 4, "2000000"); },
       "1004: a term of 2000000 minutes overflows"},
      {"board out of position order", "AdvertisingConfig", [](Edit& e) { e.Set("1002", 2, "3"); },
       "AdvertisingConfig: row 1002 stands at position 2 of map 1 but says 3"},
      {"mission id gap", "MissionConfig", [](Edit& e) { e.Remove("1050"); }, "MissionConfig: the chain ends after 1049"},
      {"chain too short", "MissionConfig",
       [](Edit& e) { e.RemoveFrom(1087); },
       "the chain does not reach 1087"},
      {"device price flat", "GateUpLevelConfig",
       [](Edit& e) { e.Set("3", 3, "1410|1490|1490|1660|1750|1850|1950|2060"); }, "map 2 gate 3 device 3 price does not rise"},
      {"tutorial unaffordable", "GateUpLevelConfig", [](Edit& e) { e.Set("1", 2, "50|200|210|220|230|240|250|260"); },
       "cannot afford devices 2 to 4"},
      {"audio id missing", "AudioConfig",
       [](Edit& e) {
         // Makes Remove look for the sound name in column 1; it must be set before the call. Each
         // fault gets its own Edit, so the setting does not carry over.
         e.idColumn = 1;
         e.Remove("FlyMoney");
       },
       "AudioConfig: no row for sound FlyMoney"},
      {"map income row missing", "MapIncomeConfig", [](Edit& e) { e.Remove("12"); }, "no row for 12 tourist types"},
      {"achievement chain empty", "AchievementConfig", [](Edit& e) { e.RemoveWhere(1, "4"); }, "no row of type 4"},
      {"level tourist not 1", "TouristConfig", [](Edit& e) { e.Set("1014", 9, "2"); }, "notShowInList must be 0 or 1"},
      {"unknown reward item", "MissionConfig", [](Edit& e) { e.Set("1020", 3, "1003"); }, "reward item 1003"},
      {"mini-game marker", "MissionConfig", [](Edit& e) { e.Set("1023", 7, "0"); }, "targetIndex 10"},
      {"first mission", "MissionConfig", [](Edit& e) { e.Set("1001", 5, "9"); }, "first mission cannot be finished"},
      {"environment item missing", "AmbienceConfig", [](Edit& e) { e.Remove("1032"); }, "map 4 has 7 rows"},
      {"prop missing", "QuickspotPropConfig", [](Edit& e) { e.Remove("100314"); }, "prop 100314 has no QuickspotPropConfig row"},
      {"feature never unlocks", "ScoreUnlockConfig", [](Edit& e) { e.RemoveWhere(2, "6"); }, "no row for feature 6"},
      {"employee order", "EmployeeConfig", [](Edit& e) { e.Set("1002", 5, "3"); }, "stands at position 2 of map 1"},
      {"grade S impossible", "EntryConfig", [](Edit& e) { e.Set("1001", 2, "60|40"); }, "grade S can never be drawn"},
      {"art missing", "StallConfig", [](Edit& e) { e.Set("1001", 7, "Assets/HotUpdate/Arts/Nope.png"); }, "is not in art.json"},
      {"header typo", "TestConfig", [](Edit& e) { e.Replace("itemNum", "itemNumber"); }, "TestConfig.csv: row 1, column itemNumber: not a column of TestConfig"},
      {"hospitality tutorial", "HospitalityConfig", [](Edit& e) { e.Set("1001", 4, "200"); }, "the hospitality tutorial's post"},
      {"employee tutorial", "EmployeeConfig", [](Edit& e) { e.Set("1001", 6, "40"); }, "the employee tutorial (mission 1005)"},
      {"stall seventh price", "StallConfig", [](Edit& e) { e.Set("1001", 5, "0|10|20|30|45|60|80"); }, "more prices or incomes than six levels"},
      {"grade beyond S", "EntryConfig", [](Edit& e) { e.Set("1001", 3, "1|2|4|8"); }, "exactly one gain for each of grades"},
      {"post hours overflow", "HospitalityConfig", [](Edit& e) { e.Set("1002", 5, "900000"); }, "overflow the countdown"},
      {"employee mission unaffordable", "EmployeeConfig", [](Edit& e) { e.Set("1001", 8, "0|30|40|50|60|70"); },
       "mission 1005's upgrades of employee 1001 cost 30"},
      {"duplicate id", "StallConfig", [](Edit& e) { e.Set("1002", 0, "1001"); }, "StallConfig.csv: row 6, column id: id \"1001\" is already the id of row 5"},
      {"wave with unknown tourist", "GameGainConfig", [](Edit& e) { e.Set("1002", 4, "1003|2001"); }, "tourist \"2001\""},
      {"tourist upgrade saves nothing", "TouristConfig", [](Edit& e) { e.Set("1005", 6, "10|9|9|7|6|5"); },
       "1005: the upgrade to level 2 saves no time"},
  };
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.what);
    const std::string path = TablePath(f.table);
    // A copy, not a reference, because the map entry is overwritten below and restored from this.
    const std::string original = texts.files[path];
    Edit edit{original};
    f.edit(edit);
    // Stops an outdated case, whose row or text is no longer in the table, from running against an
    // unchanged table. Being fatal, it also skips the remaining faults.
    ASSERT_FALSE(edit.missed) << "the edit found nothing to change";
    texts.files[path] = edit.text;
    const auto findings = LintTexts();
    // One matching finding is enough; others are allowed, since a single edit can break several
    // rules at once.
    const bool caught =
        std::any_of(findings.begin(), findings.end(), [&](const std::string& s) { return s.find(f.finding) != std::string::npos; });
    EXPECT_TRUE(caught) << "expected \"" << f.finding << "\" among:\n" << Show(findings);
    // The expectation above is not fatal, so this line is reached after a miss too and the next
    // fault starts from the shipped text.
    texts.files[path] = original;
  }
}

}  // namespace
