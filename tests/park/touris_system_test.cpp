// Tourist types: the new player's types, crossing time and earning by type and level, the score
// of the next type, ownership lookups, and records from outside with unknown ids or levels.
#include "park/touris_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "park_data_fixture.h"

using namespace game;

namespace {

// Drives the tourist type service through its singleton and checks its answers against the rows of
// the loaded tourist table or against literal values from it. The player's own list of types is
// the shared state: tests replace it, then ask the service about scores, ownership or levels. A
// level serves as an index into a row's crossing times, which is why so many cases probe the ends
// of that range. Bad ids and levels are checked by return value and, in several tests, by the
// captured log.
class TourisSystemTest : public parktest::ParkDataTest {
 protected:
  // The player has to exist before a test body runs, because the bodies read and replace
  // Player().tourisDatas directly.
  void SetUp() override {
    ParkDataTest::SetUp();
    StartPlayer();
  }
  static TourisSystem& Sys() { return TourisSystem::Instance(); }
  // The lookup result is dereferenced unchecked, so pass only ids that are in the table.
  static const config::TouristConfigData& Row(const std::string& id) {
    return *ConfigService::Instance().touristConfig->GetDataByID(id);
  }
  // The order given is the order in the list, and tests index into it. UnlockTourisData returns
  // null for an unknown id, which would put a null entry in the list.
  static void Own(std::initializer_list<const char*> ids) {
    Player().tourisDatas.clear();
    for (const char* id : ids) Player().tourisDatas.push_back(Sys().UnlockTourisData(id));
  }
};

TEST_F(TourisSystemTest, ANewPlayerOwnsTheFirstTwoRowsAtLevelZero) {
  const auto& rows = ConfigService::Instance().touristConfig->GetDataList();
  const auto& owned = Player().tourisDatas;
  // Stops the test here on a wrong size, since the loop below indexes both entries.
  ASSERT_EQ(owned.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TourisData& t = *owned[i];
    EXPECT_EQ(t.id, rows[i].id);
    EXPECT_EQ(t.level, 0);
    // The crossing times are listed by level, so the front entry is the one for level 0.
    EXPECT_EQ(t.crossTime, rows[i].crossTime.front());
    EXPECT_EQ(t.crossEarning, rows[i].crossEarning);
    EXPECT_EQ(t.typeIndex, rows[i].type);
    EXPECT_EQ(t.skin, rows[i].skin);
    EXPECT_EQ(t.notShowList, 0);
    EXPECT_EQ(t.lvelUpNeedDiamond, rows[i].upgradePrice);
  }
}

TEST_F(TourisSystemTest, TheRowsSplitIntoListAndLevelTypesInFileOrder) {
  std::vector<std::string> list, level;
  for (const auto* r : Sys().normalTouristConfigDatas) list.push_back(r->id);
  for (const auto* r : Sys().levelTouristConfigDatas) level.push_back(r->id);
  EXPECT_EQ(list.size(), 12u);
  EXPECT_EQ(list.front(), "1001");
  EXPECT_EQ(list.back(), "1012");
  EXPECT_EQ(level, (std::vector<std::string>{"1013", "1014", "1015", "1016"}));
}

// Levels outside the row are clamped to its ends: 1003 has six times, so 6 and 99 both read index
// 5 (4 seconds) and -1 reads index 0 (9 seconds).
TEST_F(TourisSystemTest, CrossingTimeFollowsTheLevelAndEarningIgnoresIt) {
  struct Case {
    const char* id;
    int32_t level;
    int32_t seconds;  // crossTime of 1003: 9|8|7|6|5|4
  };
  const Case cases[] = {{"1003", 0, 9}, {"1003", 1, 8},  {"1003", 5, 4},
                        {"1003", 6, 4}, {"1003", 99, 4}, {"1003", -1, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " level " + std::to_string(c.level));
    EXPECT_EQ(Sys().GetCrossSpeed(c.id, c.level), c.seconds);
    EXPECT_EQ(Sys().GetCrossEarning(c.id, c.level), Sys().GetCrossEarning(c.id, 0));
  }
  EXPECT_EQ(Sys().GetCrossEarning("1003", 3), 8);
  // The log is not cleared after the loop, so the line left by the level 99 case is still there.
  EXPECT_TRUE(eng::Log::Contains("level 99 clamped to 5"));
}

TEST_F(TourisSystemTest, AnUnknownIdGivesZeroWithItsLogLine) {
  // The id with a trailing space shows that ids must match exactly; it is not trimmed to 1001.
  for (const char* id : {"9999", "", "1001 "}) {
    SCOPED_TRACE(std::string("id '") + id + "'");
    eng::Log::Clear();
    EXPECT_EQ(Sys().GetCrossEarning(id, 0), 0);
    EXPECT_TRUE(eng::Log::Contains("没有这个id"));
    // Cleared between the two calls so that the second has to write its own line.
    eng::Log::Clear();
    EXPECT_EQ(Sys().GetCrossSpeed(id, 0), 0);
    EXPECT_TRUE(eng::Log::Contains("没有这个id"));
    EXPECT_EQ(Sys().GetNextUnlockTourisScoreByID(id), 0);
    EXPECT_EQ(Sys().UnlockTourisData(id), nullptr);
    // After the failed lookups this holds null, so it cannot be read without a check.
    EXPECT_EQ(Sys().touristConfigData, nullptr);
  }
}

TEST_F(TourisSystemTest, TheNextUnlockScoreIsTheListRowAfterTheListTypesOwned) {
  struct Case {
    std::vector<const char*> owned;
    int32_t score;
  };
  // unlockNeedScore of the list rows: 0 0 10 40 90 160 240 360 480 640 820 1000.
  const Case cases[] = {
      {{}, 0},
      {{"1001", "1002"}, 10},
      {{"1001", "1002", "1013"}, 10},  // a level type does not count
      {{"1001", "1002", "1003"}, 40},
      {{"1001", "1002", "1013", "1014", "1015", "1016"}, 10},
      // Every list type owned: the last one's score, already reached.
      {{"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008", "1009", "1010", "1011", "1012"}, 1000},
  };
  // The number of list types owned is the place of the next row: 1001 and 1002 give place 2, score
  // 10, and adding 1013 leaves it at 2. With twelve owned, place 12 is past the end and the last
  // row's 1000 is given.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.owned.size()) + " owned");
    // Filled by hand because Own takes an initializer list and the case holds a vector.
    Player().tourisDatas.clear();
    for (const char* id : c.owned) Player().tourisDatas.push_back(Sys().UnlockTourisData(id));
    EXPECT_EQ(Sys().GetNextUnlockTourisScoreByIndex(), c.score);
  }
}

TEST_F(TourisSystemTest, OwnershipLookupsAgreeAndTotalTheLevels) {
  Own({"1001", "1003", "1013"});
  // Own keeps its order, so entry 1 is 1003 and entry 2 is 1013. With 1001 at level 0, the total
  // below is 0 + 4 + 2 = 6.
  Sys().SetTourisLevel(*Player().tourisDatas[1], 4);
  Sys().SetTourisLevel(*Player().tourisDatas[2], 2);
  for (const char* id : {"1001", "1002", "1003", "1013", "1016", "nope"}) {
    SCOPED_TRACE(id);
    const bool owned = std::string(id) == "1001" || std::string(id) == "1003" || std::string(id) == "1013";
    EXPECT_EQ(Sys().GetTourisIsUnlockByID(id), owned);
    EXPECT_EQ(Sys().IsTourisExist(id), owned);
    EXPECT_EQ(Sys().GetTourisDataByID(id) != nullptr, owned);
  }
  EXPECT_EQ(Sys().GetTourisDataByID("1003")->crossTime, Row("1003").crossTime[4]);
  EXPECT_EQ(TourisSystem::GetTourisTotalLv(Player().tourisDatas), 6);
  EXPECT_EQ(TourisSystem::GetTourisTotalLv({}), 0);
  Player().tourisDatas.clear();
  EXPECT_FALSE(Sys().IsTourisExist("1001"));
  EXPECT_FALSE(Sys().GetTourisIsUnlockByID("1001"));
}

TEST_F(TourisSystemTest, TheLevelSetterNotifiesEvenWhenUnchanged) {
  TourisData& t = *Player().tourisDatas[0];
  int calls = 0;
  // The listener refers to the local counter while the record sits in the player's list, so it is
  // removed by its handle before the body ends.
  const int handle = t.AddEvent([&] { ++calls; });
  t.SetLevel(t.Level());
  EXPECT_EQ(calls, 1);
  Sys().SetTourisLevel(t, 1);  // Level, then CrossTime
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(t.crossTime, Row(t.id).crossTime[1]);
  t.RemoveEvent(handle);
  t.SetCrossTime(1);
  EXPECT_EQ(calls, 3);
}

TEST_F(TourisSystemTest, ATemplateKindOtherThanNormalOrSpecialYieldsNothingAtOnce) {
  for (int32_t kind : {2, -1, 7}) {
    auto task = TourisSystem::GetTouristGoByType(kind);
    // No frame is run here: the task must already be finished when it is returned, and only then
    // may its result be read.
    ASSERT_TRUE(task.IsDone()) << kind;
    EXPECT_EQ(task.Result(), nullptr);
  }
}

TEST_F(TourisSystemTest, RecordsFromOutsideDropUnknownIdsAndClampLevels) {
  EXPECT_EQ(Sys().CreateTourisData("4242", 0), nullptr);
  EXPECT_TRUE(eng::Log::Contains("tourist type 4242 is not in the tourist table"));
  const auto high = Sys().CreateTourisData("1005", 9);  // 10|9|8|7|6|5
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->level, 5);
  EXPECT_EQ(high->crossTime, 5);
  EXPECT_EQ(high->crossEarning, Row("1005").crossEarning);
  const auto low = Sys().CreateTourisData("1005", -3);
  EXPECT_EQ(low->level, 0);
  EXPECT_EQ(low->crossTime, 10);

  // Fills the fields directly, not through CreateTourisData, so that wrong levels and times reach
  // CheckTourisList unchanged.
  auto record = [](const char* id, int32_t level, int32_t crossTime) {
    auto t = std::make_shared<TourisData>();
    t->id = id;
    t->level = level;
    t->crossTime = crossTime;
    return t;
  };
  // Six entries go in and three stay, in their order: the null, the unknown 0000 and the second
  // 1001 are dropped. The first 1001 wins, with its level 2.
  std::vector<std::shared_ptr<TourisData>> list = {record("1001", 2, 0), nullptr,
                                                   record("0000", 1, 5), record("1014", 40, 1),
                                                   record("1001", 1, 7), record("1013", 1, 9)};
  Sys().CheckTourisList(list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->id, "1001");
  // The stored crossing time is not kept; it is read again from the row by level, so the 0 given
  // above is replaced.
  EXPECT_EQ(list[0]->crossTime, Row("1001").crossTime[2]);
  EXPECT_EQ(list[1]->id, "1014");
  EXPECT_EQ(list[1]->level, 5);
  EXPECT_EQ(list[1]->crossTime, Row("1014").crossTime[5]);
  EXPECT_EQ(list[1]->notShowList, 1);
  EXPECT_EQ(list[2]->id, "1013");
  EXPECT_EQ(list[2]->crossTime, Row("1013").crossTime[1]);
  EXPECT_TRUE(eng::Log::Contains("tourist type 0000 is not in the tourist table"));
  EXPECT_TRUE(eng::Log::Contains("tourist type 1001 appears twice"));
}

TEST_F(TourisSystemTest, AnUnknownTypeKeepsItsLevel) {
  TourisData stray;
  stray.id = "777";
  stray.level = 2;
  stray.crossTime = 6;
  EXPECT_FALSE(Sys().SetTourisLevel(stray, 3));
  EXPECT_EQ(stray.level, 2);
  EXPECT_EQ(stray.crossTime, 6);
  // -1 marks an unknown type, which keeps it apart from a type whose highest level would be 0.
  EXPECT_EQ(Sys().GetMaxLevel("777"), -1);
  EXPECT_EQ(Sys().GetMaxLevel("1001"), 5);
}

}  // namespace
