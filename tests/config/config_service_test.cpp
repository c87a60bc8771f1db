/*
 * Tests that the configuration service loads its 27 tables in a fixed order, fills one field for
 * each and stops at the first table that fails. Most tests feed it from FakeTexts, which is filled
 * with the shipped texts and notes each path asked for, so the reading order can be compared
 * exactly. kOrder and Fields run in parallel: the same index gives a table's name and its field.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "config/config_service.h"
#include "config_test_util.h"

using config_test::FakeTexts;
using config_test::TablePath;
using game::ConfigService;
using game::config::ConfigError;

namespace {

// The load order, written out independently of the code.
const std::vector<std::string> kOrder = {
    "AchievementConfig",   "AdvertisingConfig", "AdvertisingContractConfig", "AmbienceConfig",  "AudioConfig",
    "AwardConfig",         "EmployeeConfig",    "EntryConfig",               "GameEventConfig", "GameGainConfig",
    "GateDeviceConfig",    "GateUpLevelConfig", "HospitalityConfig",         "ItemConfig",      "MapConfig",
    "MapIncomeConfig",     "MissionConfig",     "OfflineRevenueConfig",      "QuickspotConfig", "QuickspotPropConfig",
    "ScoreUnlockConfig",   "SponsorConfig",     "StallConfig",               "SupervisionConfig", "TestConfig",
    "TouristConfig",       "WelfareConfig",
};

// Whether each field (in the same order) holds a table, and how many rows it has.
struct FieldState {
  bool set;
  size_t rows;
};
// The order must match kOrder, because the tests use one index for both. The lambda is generic
// since the fields point to different table types, and a null field counts as zero rows.
std::vector<FieldState> Fields(const ConfigService& c) {
  auto s = [](const auto& p) { return FieldState{p != nullptr, p ? p->dataList.size() : 0}; };
  return {s(c.achievementConfig),   s(c.advertisingConfig), s(c.advertisingContractConfig), s(c.ambienceConfig),
          s(c.audioConfig),         s(c.awardConfig),       s(c.employeeConfig),            s(c.entryConfig),
          s(c.gameEventConfig),     s(c.gameGainConfig),    s(c.gateDeviceConfig),          s(c.gateUpLevelConfig),
          s(c.hospitalityConfig),   s(c.itemConfig),        s(c.mapConfig),                 s(c.mapIncomeConfig),
          s(c.missionConfig),       s(c.offlineRevenueConfig), s(c.quickspotConfig),        s(c.quickspotPropConfig),
          s(c.scoreUnlockConfig),   s(c.sponsorConfig),     s(c.stallConfig),               s(c.supervisionConfig),
          s(c.testConfig),          s(c.touristConfig),     s(c.welfareConfig)};
}

class ConfigServiceTest : public config_test::ConfigTest {
 protected:
  // Every table present with its shipped text.
  void AllShipped() {
    for (const auto& name : kOrder) texts.files[TablePath(name)] = config_test::ShippedText(name);
  }
  // The four header rows of a shipped table.
  static std::string Headers(const std::string& name) {
    // Join ends each line with a newline, so data lines can be appended directly.
    const auto lines = config_test::Lines(config_test::ShippedText(name));
    return config_test::Join({lines.begin(), lines.begin() + 4});
  }
  // The expected reading history when loading stops after n tables; n may not exceed the size of
  // kOrder.
  std::vector<std::string> OrderedPaths(size_t n) const {
    std::vector<std::string> p;
    for (size_t i = 0; i < n; ++i) p.push_back(TablePath(kOrder[i]));
    return p;
  }
  FakeTexts texts;
};

TEST_F(ConfigServiceTest, LoadsEveryTableOnceInOrderAndSetsEveryField) {
  AllShipped();
  ConfigService& c = ConfigService::Instance();
  for (const FieldState& f : Fields(c)) EXPECT_FALSE(f.set) << "fields are empty before loading";
  c.LoadAll(texts.Source());
  // Comparing the whole list also rules out repeated, extra and reordered reads.
  EXPECT_EQ(texts.asked, OrderedPaths(27));
  for (size_t i = 0; i < 27; ++i) EXPECT_TRUE(Fields(c)[i].set) << kOrder[i];
  ASSERT_EQ(ConfigService::TableNames().size(), kOrder.size());
  for (size_t i = 0; i < kOrder.size(); ++i) EXPECT_EQ(ConfigService::TableNames()[i], kOrder[i]);
}

TEST_F(ConfigServiceTest, AFailingTableStopsTheLoadingThere) {
  struct Case {
    const char* table;
    std::string text;
    bool missing;  // the text is absent rather than malformed
  };
  // The failures sit at positions 10, 0, 24 and 26 of kOrder, so the first and the last table are
  // covered, and an absent text as well as malformed ones.
  const Case cases[] = {
      {"GateDeviceConfig", Headers("GateDeviceConfig") + "1,a,b,c,d,e,f,g,h\n2,a,b\n", false},
      {"AchievementConfig", Headers("AchievementConfig") + "1001,1,30,1.5\n", false},
      {"TestConfig", "", true},
      {"WelfareConfig", Headers("WelfareConfig") + "1001,100,30,3,10,6,20,10,x\n", false},
  };
  for (const Case& k : cases) {
    // Each case needs a new service, since fields filled by the previous one would hide where this
    // loading stopped.
    game::SingletonRegistry::ResetAll();
    texts = FakeTexts{};
    AllShipped();
    if (k.missing)
      texts.files.erase(TablePath(k.table));
    else
      texts.files[TablePath(k.table)] = k.text;
    const size_t at = std::find(kOrder.begin(), kOrder.end(), k.table) - kOrder.begin();

    ConfigService& c = ConfigService::Instance();
    // Caught by hand because the test also reads the table name and message from the exception.
    try {
      c.LoadAll(texts.Source());
      ADD_FAILURE() << k.table << ": the loading did not stop";
    } catch (const ConfigError& e) {
      EXPECT_EQ(e.table(), k.table);
      EXPECT_NE(std::string(e.what()).find(k.table), std::string::npos) << e.what();
    }
    EXPECT_EQ(texts.asked, OrderedPaths(at + 1)) << "no table after " << k.table << " is read";
    const auto fields = Fields(c);
    // The failing table's own field is set as well, even when its text is absent. For TestConfig,
    // at = 24: fields 0 to 24 are set, 25 and 26 stay null, and 25 paths were asked for.
    for (size_t i = 0; i < 27; ++i) EXPECT_EQ(fields[i].set, i <= at) << k.table << ": field " << kOrder[i];
  }
}

TEST_F(ConfigServiceTest, TheFailingTableKeepsItsRowsBeforeTheBadOne) {
  AllShipped();
  texts.files[TablePath("GateDeviceConfig")] = Headers("GateDeviceConfig") + "1,a,b,c,d,e,f,g,h\n2,a,b\n";
  ConfigService& c = ConfigService::Instance();
  EXPECT_THROW(c.LoadAll(texts.Source()), ConfigError);
  ASSERT_NE(c.gateDeviceConfig, nullptr);
  EXPECT_EQ(c.gateDeviceConfig->dataList.size(), 1u);
  // The first row was stored before the second one failed, yet dataDic has no entry for it, so
  // after a failure the two containers do not agree.
  EXPECT_TRUE(c.gateDeviceConfig->dataDic.empty());
  EXPECT_EQ(c.gateUpLevelConfig, nullptr);
}

TEST_F(ConfigServiceTest, ShippedTablesLoad) {
  ConfigService& c = ConfigService::Instance();
  ASSERT_NO_THROW(c.LoadAll(config_test::ShippedTables()));
  for (size_t i = 0; i < 27; ++i) EXPECT_TRUE(Fields(c)[i].set) << kOrder[i];
  // Ids are looked up as strings, even where they are numbers.
  ASSERT_NE(c.mapConfig->GetDataByID("1"), nullptr);
  EXPECT_EQ(c.audioConfig->GetDataByID("UIButtonClick")->path, "Assets/HotUpdate/Audio/UIButtonClick.mp3");
}

}  // namespace
