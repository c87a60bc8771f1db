// The facility rules on the shipped tables: prices, gains, guards, event orders and timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "config/config_service.h"
#include "engine/random.h"
#include "facilities/ambience_system.h"
#include "facilities/employee_system.h"
#include "facilities/hospitality_system.h"
#include "facilities/stall_system.h"
#include "facility_fixture.h"

using facility_test::FacilityEvents;
using facility_test::FacilityTest;
using game::AmbienceSystem;
using game::EmployeeSystem;
using game::HospitalitySystem;
using game::StallSystem;

namespace {

using Log = std::vector<std::string>;

// Hiring raises exactly this sequence, and an upgrade raises it after the payment events. The
// "(1)" is the map index, so the list fits employees of map 1 only.
const Log kEmployeeChanged = {"mOnEmployeeChange", "onEmployeeInfoChange(1)", "aOnEmployeeChange",
                              "CallEmployeeRedDotUpdate", "CallCommonMapRedDotUpdate"};

// What a diamond debit raises of the recorded events.
const Log kDiamondPaid = {"onBaseResourceDiamondNumChange", "CallEmployeeRedDotUpdate", "CallCommonMapRedDotUpdate"};

// The id must exist in the table, because the looked-up pointer is dereferenced unchecked. The
// reference is to the looked-up row itself, which lets a later test compare addresses.
const game::config::EmployeeConfigData& EmployeeRow(const std::string& id) {
  return *game::ConfigService::Instance().employeeConfig->GetDataByID(id);
}

// ------------------------------------------------------------------ employees

TEST(EmployeeGradeDraw, ChancesSplitAtTheirBounds) {
  // The probabilities add up in order, with inclusive upper bounds. With {60, 30}, draws 1 to 60
  // give grade 0, 61 to 90 give grade 1, and the remaining 91 to 100 give grade 2.
  game::config::EntryConfigData row;
  row.EntryProbability = {60, 30};
  const std::vector<std::pair<int, int>> cases = {{1, 0}, {60, 0}, {61, 1}, {90, 1}, {91, 2}, {100, 2}};
  for (auto [r, grade] : cases) EXPECT_EQ(EmployeeSystem::GetEntryLevle(row, r), grade) << "r=" << r;
  row.EntryProbability = {70, 30};  // S can never be drawn
  for (int r = 1; r <= 100; ++r) EXPECT_LT(EmployeeSystem::GetEntryLevle(row, r), 2) << r;
}

class EmployeeTest : public FacilityTest {
 protected:
  // Gates count from 1 while the list counts from 0, so gate 1 is the record at index 0.
  game::EmployeeData& Gate(int g, int m = 1) { return *Map(m).employeeDatas.at(static_cast<size_t>(g - 1)); }
  EmployeeSystem& ES() { return EmployeeSystem::Instance(); }
  // The cut is a fraction, not a percentage: a gain of 5 shows up here as 0.05.
  float Cut(int g, int m = 1) { return MM().GetCrossTimeAddtion(Map(m), g); }
};

TEST_F(EmployeeTest, HiringNeedsTheScoreAndHappensOnce) {
  game::EmployeeData& e = Gate(1);
  const int32_t need = EmployeeRow(e.id).unlockNeedScore;
  int told = 0;
  e.AddUnlockEvent([&] { ++told; });
  // One point short must be refused and the exact score accepted, which pins the bound as
  // inclusive.
  Res().scoreNum = need - 1;
  {
    // The inner scope ends this recorder before the successful hire, so the refusal is checked
    // against a log of its own.
    FacilityEvents ev;
    EXPECT_FALSE(ES().Hire(e));
    EXPECT_TRUE(ev.log.empty());
  }
  EXPECT_FALSE(e.isUnlock);
  EXPECT_EQ(told, 0);
  EXPECT_EQ(Cut(1), 0.0f);

  Res().scoreNum = need;
  FacilityEvents ev;
  ASSERT_TRUE(ES().Hire(e));
  EXPECT_TRUE(e.isUnlock);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(ev.log, kEmployeeChanged);
  // Hired once: a second press is not offered and tells nobody.
  EXPECT_FALSE(ES().Hire(e));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(ev.log.size(), kEmployeeChanged.size());
}

TEST_F(EmployeeTest, EachUpgradeCostsItsPriceAndShortensOnlyItsGate) {
  game::EmployeeData& e = Gate(1);
  const auto& row = EmployeeRow(e.id);
  Res().scoreNum = row.unlockNeedScore;
  ASSERT_TRUE(ES().Hire(e));
  // Rows are indexed by level minus one, so a fresh level 1 employee takes the first gain.
  EXPECT_FLOAT_EQ(Cut(1), row.crossSpeedGain[0] / 100.0f);
  const int32_t top = static_cast<int32_t>(row.crossSpeedGain.size());
  for (int32_t level = 1; level < top; ++level) {
    SCOPED_TRACE(level);
    // The price of the next level sits at the index of the current one: going from level 1 to 2
    // costs upgradePrice[1] and brings crossSpeedGain[1].
    const int32_t price = row.upgradePrice[static_cast<size_t>(level)];
    // Three spare diamonds must be left over, which shows that the exact price is taken and the
    // purse is not simply emptied.
    Res().diamondNum = price + 3;
    FacilityEvents ev;
    ASSERT_TRUE(ES().Upgrade(e));
    EXPECT_EQ(Res().diamondNum, 3);
    EXPECT_EQ(e.level, level + 1);
    EXPECT_EQ(e.crossSpeedGain, row.crossSpeedGain[static_cast<size_t>(level)]);
    // Payment comes first, so the two red dot events appear twice in the log: once for the debit
    // and once for the changed employee.
    Log expected = kDiamondPaid;
    expected.insert(expected.end(), kEmployeeChanged.begin(), kEmployeeChanged.end());
    EXPECT_EQ(ev.log, expected);
    EXPECT_FLOAT_EQ(Cut(1), e.crossSpeedGain / 100.0f);
    EXPECT_EQ(Cut(2), 0.0f);  // gate 2's employee is not hired
  }
  // At the top level nothing is offered or charged.
  Res().diamondNum = 1000;
  EXPECT_FALSE(ES().Upgrade(e));
  EXPECT_EQ(Res().diamondNum, 1000);
  EXPECT_EQ(e.level, top);
}

TEST_F(EmployeeTest, TrainingDrawsFromTheSeededSourceAndAddsTheEntriesGains) {
  game::EmployeeData& e = Gate(1);
  const auto& row = EmployeeRow(e.id);
  Res().scoreNum = row.unlockNeedScore;
  ASSERT_TRUE(ES().Hire(e));
  // Not at the top level yet: not offered.
  Res().diamondNum = 100;
  EXPECT_FALSE(ES().Cultivate(e));
  EXPECT_EQ(Res().diamondNum, 100);
  // Setting the level directly skips the paid upgrades. The gain is stored on the record and does
  // not follow the level by itself, so it has to be set along with it.
  e.level = static_cast<int32_t>(row.crossSpeedGain.size());
  e.crossSpeedGain = row.crossSpeedGain.back();

  auto train = [&](uint64_t seed) {
    // Seeding right before the draw makes the grades depend on the seed alone and not on earlier
    // use of the random source.
    eng::Random::Seed(seed);
    FacilityEvents ev;
    EXPECT_TRUE(ES().Cultivate(e));
    Log expected = kDiamondPaid;
    // Training raises a shorter list than hiring, and in another order: the map's info event comes
    // before mOnEmployeeChange, and aOnEmployeeChange is absent.
    expected.insert(expected.end(), {"onEmployeeInfoChange(1)", "mOnEmployeeChange"});
    EXPECT_EQ(ev.log, expected);
    return e.entryList;
  };
  const auto first = train(7);
  // One training costs 2 diamonds: 100 before, 98 after.
  EXPECT_EQ(Res().diamondNum, 98);
  // Training fills one entry per row of the entry table, in table order. The size is asserted
  // because the loop below indexes both lists together.
  ASSERT_EQ(first.size(), game::ConfigService::Instance().entryConfig->dataList.size());
  bool allS = true;
  // The expected cut is the employee's own gain plus the addition of every drawn entry, summed as
  // percentages and divided by 100 once at the end.
  float gain = static_cast<float>(e.crossSpeedGain);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].id, game::ConfigService::Instance().entryConfig->dataList[i].id);
    allS = allS && first[i].entryLevel == 2;
    gain += static_cast<float>(ES().GetEntryAddition(first[i].id, first[i].entryLevel));
  }
  // Status 2 means that every entry reached grade 2; a draw with any lower grade leaves status 1,
  // in which training can go on.
  EXPECT_EQ(e.cultivateStatus, allS ? 2 : 1);
  EXPECT_FLOAT_EQ(Cut(1), gain / 100.0f);
  EXPECT_EQ(Cut(2), 0.0f);
  // A draw of nothing but top grades would have ended training, so the replay runs only if another
  // training is still allowed.
  if (e.cultivateStatus == 1) {
    // The same seed replays the same grades.
    const auto again = train(7);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(again[i].entryLevel, first[i].entryLevel) << i;
  }

  // Too few diamonds: no change.
  e.cultivateStatus = 1;
  // Status 1 is forced above so that the refusal below comes from the missing diamond and not from
  // finished training.
  const auto before = e.entryList;
  Res().diamondNum = 1;
  EXPECT_FALSE(ES().Cultivate(e));
  EXPECT_EQ(Res().diamondNum, 1);
  ASSERT_EQ(e.entryList.size(), before.size());
}

TEST_F(EmployeeTest, TheAdGivesEveryEntrySAndEndsTraining) {
  auto e = Map(1).employeeDatas.at(0);
  Res().scoreNum = EmployeeRow(e->id).unlockNeedScore;
  ASSERT_TRUE(ES().Hire(*e));
  // The ad route works right after hiring, at level 1, whereas Cultivate refuses below the top
  // level.
  ES().CultivateFull(e);
  ASSERT_EQ(e->cultivateStatus, 2);
  for (const auto& entry : e->entryList) EXPECT_EQ(entry.entryLevel, 2);
  EXPECT_EQ(ES().GetFourSEmployeeNum(), 1);
  // A map without a list counts nothing.
  Map(2).employeeDatas.clear();
  // The count runs over the maps, so an emptied list on map 2 must not disturb the one found on
  // map 1.
  EXPECT_EQ(ES().GetFourSEmployeeNum(), 1);
  // Fully trained: training is no longer offered.
  Res().diamondNum = 100;
  EXPECT_FALSE(ES().Cultivate(*e));
  EXPECT_EQ(Res().diamondNum, 100);
}

TEST_F(EmployeeTest, LevelsFromOutsideNeverReadPastTheRow) {
  const std::string id = Gate(1).id;
  const int32_t top = static_cast<int32_t>(EmployeeRow(id).crossSpeedGain.size());
  // Valid levels run from 1 to the length of the row. Zero, negative and larger values give 0, as
  // do an unknown id and, for entries, a grade above 2.
  for (int32_t level : {0, -1, top + 1, 1000}) EXPECT_EQ(ES().GetCrossSpeedGain(id, level), 0) << level;
  EXPECT_EQ(ES().GetCrossSpeedGain(id, top), EmployeeRow(id).crossSpeedGain.back());
  EXPECT_EQ(ES().GetCrossSpeedGain("nope", 1), 0);
  EXPECT_EQ(ES().GetEntryAddition("1001", 3), 0);
  game::EmployeeData& e = Gate(1);
  e.isUnlock = true;
  // With ample diamonds, the level beyond the row is what stops the upgrade; no price is looked up
  // for it and nothing is charged.
  e.level = top + 5;
  Res().diamondNum = 1000;
  EXPECT_FALSE(ES().Upgrade(e));
  EXPECT_EQ(Res().diamondNum, 1000);
}

TEST(EmployeeColours, HtmlColourTextsParseAndAnythingElseIsOpaqueWhite) {
  struct Case {
    const char* text;
    eng::Color colour;
  };
  const eng::Color white{1, 1, 1, 1};
  // Short forms double each digit, so the final 8 in "#0F08" becomes 0x88, and a missing alpha
  // counts as opaque. Hex digits need the leading "#": "876F6F" falls back to white, as do a wrong
  // length, a non-hex digit and an unknown colour word.
  for (const Case& c : {Case{"#2F8BD2", {0x2F / 255.0f, 0x8B / 255.0f, 0xD2 / 255.0f, 1}},
                        Case{"#b9343480", {0xB9 / 255.0f, 0x34 / 255.0f, 0x34 / 255.0f, 0x80 / 255.0f}},
                        Case{"#F00", {1, 0, 0, 1}}, Case{"#0F08", {0, 1, 0, 0x88 / 255.0f}},
                        Case{"black", {0, 0, 0, 1}}, Case{"", white}, Case{"#12345", white}, Case{"#GG0000", white},
                        Case{"876F6F", white}, Case{"reddish", white}}) {
    const eng::Color got = EmployeeSystem::HexToColor(c.text);
    EXPECT_FLOAT_EQ(got.r, c.colour.r) << c.text;
    EXPECT_FLOAT_EQ(got.g, c.colour.g) << c.text;
    EXPECT_FLOAT_EQ(got.b, c.colour.b) << c.text;
    EXPECT_FLOAT_EQ(got.a, c.colour.a) << c.text;
  }
}

TEST_F(EmployeeTest, SingleRecordsCountsAndTheNextIdFollowTheTable) {
  const auto& rows = game::ConfigService::Instance().employeeConfig->GetDataList();
  // The flag may change isUnlock and nothing else, so both runs expect the same fresh record:
  // level 1, untrained, no entries.
  for (bool hired : {false, true}) {
    auto e = ES().UnlockEmployeeData("1010", hired);
    ASSERT_NE(e, nullptr);
    // The call also leaves employeeConfigData pointing at the table row itself, hence the
    // comparison of addresses. State like this stays behind until a later lookup replaces it.
    EXPECT_EQ(ES().employeeConfigData, &EmployeeRow("1010"));
    // "1010" is the second employee of map 2, so the record built alone must match index 1 of that
    // map's full list.
    const auto mapTwo = ES().CreateEmployeeDataList(2);
    const auto& listed = *mapTwo.at(1);
    EXPECT_EQ(e->id, listed.id);
    EXPECT_EQ(e->mapIndex, listed.mapIndex);
    EXPECT_EQ(e->passagewayIndex, listed.passagewayIndex);
    EXPECT_EQ(e->level, 1);
    EXPECT_EQ(e->crossSpeedGain, listed.crossSpeedGain);
    EXPECT_EQ(e->cultivateStatus, 0);
    EXPECT_TRUE(e->entryList.empty());
    EXPECT_EQ(e->isUnlock, hired);
  }
  EXPECT_EQ(ES().UnlockEmployeeData("nope", true), nullptr);
  // The starting list holds just the first row of the table, already hired.
  const auto first = ES().CreateOriEmployeeData();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]->id, rows.front().id);
  EXPECT_TRUE(first[0]->isUnlock);

  for (int32_t m = 1; m <= 5; ++m) {
    const auto n = std::count_if(rows.begin(), rows.end(), [m](const auto& r) { return r.mapIndex == m; });
    EXPECT_EQ(ES().GetEmployeeCount(m), n) << m;
    // The count is returned and also kept in employeeCount, so the member shows the map asked for
    // last.
    EXPECT_EQ(ES().employeeCount, n) << m;
  }
  const int32_t total = ES().GetEmployeeCount(1);
  struct Case {
    int32_t locked, total, map;
    std::optional<std::string> id;
  };
  // The first number is used as an index into the map's rows: 0 gives "1001" and 2 gives "1003" on
  // map 1, while 0 on map 2 gives "1009". An index equal to the row count has no employee, even
  // when the passed total is one too large and a plain comparison with it would succeed.
  for (const Case& c : {Case{0, total, 1, "1001"}, Case{2, total, 1, "1003"}, Case{0, 8, 2, "1009"},
                        Case{total, total, 1, std::nullopt}, Case{total + 1, total, 1, std::nullopt},
                        Case{total, total + 1, 1, std::nullopt}, Case{-1, total, 1, std::nullopt}}) {
    EXPECT_EQ(ES().GetFirstUnlockEmployeeId(c.locked, c.total, c.map), c.id)
        << c.locked << " of " << c.total << " on map " << c.map;
  }
  ES().GetEntryAddition("1002", 1);
  ASSERT_NE(ES().entryConfigData, nullptr);
  EXPECT_EQ(ES().entryConfigData->id, "1002");
}

TEST_F(EmployeeTest, AnEmployeeOutOfItsPlaceIsNotHired) {
  auto& list = Map(1).employeeDatas;
  // The score is ample here, so the swapped places are the sole reason for the refusal. Hiring
  // needs the record to stand at its own gate's place in the list.
  std::swap(list[0], list[1]);
  Res().scoreNum = 100000;
  EXPECT_FALSE(ES().Hire(*list[0]));  // gate 2's employee at gate 1's place
  EXPECT_FALSE(list[0]->isUnlock);
  EXPECT_FALSE(list[1]->isUnlock);
}

// ------------------------------------------------------------------ environment items

class AmbienceTest : public FacilityTest {
 protected:
  game::AmbienceData& Item(int p, int m = 1) { return *Map(m).ambienceDatas.at(static_cast<size_t>(p - 1)); }
  AmbienceSystem& AS() { return AmbienceSystem::Instance(); }
  // The lookup is dereferenced unchecked, so the item's id must be one from the table.
  const game::config::AmbienceConfigData& Row(const game::AmbienceData& a) { return *AS().GetDataByID(a.id); }
};

TEST_F(AmbienceTest, UnlockingOffersTheNextItemOnlyOnce) {
  Res().scoreNum = 100000;
  struct Case {
    int position;
    int offeredNext;  // 0: none
  };
  // Unlocking item 3 offers item 4; item 8 is the last of the map and has no successor to offer.
  for (const Case& c : {Case{3, 4}, Case{8, 0}}) {
    SCOPED_TRACE(c.position);
    // Status 0 is not offered, 1 is offered and 2 is unlocked. Unlock accepts status 1 alone, so
    // it is set here to start in the middle of the row without unlocking the items before it.
    Item(c.position).status = 1;
    FacilityEvents ev;
    ASSERT_TRUE(AS().Unlock(Item(c.position)));
    EXPECT_EQ(Item(c.position).status, 2);
    EXPECT_EQ(Item(c.position).level, 1);
    EXPECT_TRUE(Item(c.position).isUnlock);
    if (c.offeredNext) {
      EXPECT_EQ(Item(c.offeredNext).status, 1);
    }
    EXPECT_EQ(ev.log, (Log{"onAmbienceInfoChange(1)", "aOnAmbienceUnlockOrLvUp", "mOnAmbienceLvUp"}));
  }
  // A second unlock of an unlocked item keeps its paid levels and the next item's state.
  Item(3).level = 4;
  // Item 4 is given progress of its own, because an unlock that ran again on item 3 would reset
  // item 3 to level 1 and item 4 to merely offered.
  Item(4).status = 2;
  Item(4).level = 3;
  FacilityEvents ev;
  EXPECT_FALSE(AS().Unlock(Item(3)));
  EXPECT_EQ(Item(3).level, 4);
  EXPECT_EQ(Item(4).status, 2);
  EXPECT_TRUE(ev.log.empty());
  // Not offered, or the score short: nothing.
  EXPECT_FALSE(AS().Unlock(Item(6)));
  EXPECT_EQ(Item(6).status, 0);
  Item(6).status = 1;
  // Now the item is offered, so the score one point short is what refuses it.
  Res().scoreNum = Row(Item(6)).unlockScore - 1;
  EXPECT_FALSE(AS().Unlock(Item(6)));
  EXPECT_EQ(Item(6).status, 1);
}

TEST_F(AmbienceTest, UpgradesPayTheirPricesInOrderUpToFive) {
  game::AmbienceData& a = Item(1);
  const auto& row = Row(a);
  Res().scoreNum = row.unlockScore;
  ASSERT_TRUE(AS().Unlock(a));
  // Taken after the unlock, this value lets the end of the loop show that four upgrades left the
  // crossing time alone.
  const float cutBefore = MM().GetCrossTimeAddtion(Map(1), 1);
  for (int32_t level = 1; level < 5; ++level) {
    SCOPED_TRACE(level);
    // As with employees, the price is found at the current level's index, so level 1 pays entry 1
    // and level 4 pays entry 4. Entry 0 is what the view shows before the unlock.
    const int32_t price = row.unlockNeedBankNoteNum[static_cast<size_t>(level)];
    ASSERT_EQ(AS().ConvertItemData(a)->unlockPaper, price);
    Res().bankNoteNum = price;  // exactly enough
    FacilityEvents ev;
    ASSERT_TRUE(AS().Upgrade(a));
    EXPECT_EQ(Res().bankNoteNum, 0);
    EXPECT_EQ(a.level, level + 1);
    // CameraMove turns true only with the step that reaches level 5.
    EXPECT_EQ(AS().CameraMove(1), level + 1 == 5);
    // The order differs from an employee upgrade: the item's info event comes before the banknote
    // debit, and the remaining ambience events follow the payment.
    EXPECT_EQ(ev.log, (Log{"onAmbienceInfoChange(1)", "onBaseResourceBankNoteNumChange", "CallCommonMapRedDotUpdate", "onAmbienceChange",
                           "aOnAmbienceUnlockOrLvUp", "mOnAmbienceLvUp"}));
  }
  // Environment items never change a crossing time.
  EXPECT_EQ(MM().GetCrossTimeAddtion(Map(1), 1), cutBefore);
  Res().bankNoteNum = 1000000;
  // A million banknotes rule out the price as the reason; level 5 is the cap.
  EXPECT_FALSE(AS().Upgrade(a));
  EXPECT_EQ(a.level, 5);
  EXPECT_EQ(Res().bankNoteNum, 1000000);
}

TEST_F(AmbienceTest, ViewAndScreenOrder) {
  game::AmbienceData& a = Item(1);
  const auto& row = Row(a);
  // The item is still at level 0 here, and the view shows the row's first price and gains.
  auto v0 = AS().ConvertItemData(a);
  ASSERT_TRUE(v0);
  EXPECT_EQ(v0->unlockPaper, row.unlockNeedBankNoteNum[0]);
  EXPECT_EQ(v0->percent01, "+" + std::to_string(row.addCrossSpeed[0]) + "%");
  EXPECT_EQ(v0->percent02, "+" + std::to_string(row.addFlow[0]) + "%");
  EXPECT_EQ(v0->lockText, "需" + std::to_string(row.unlockScore) + "评分");
  EXPECT_EQ(v0->itemDesc, "通道1过闸速度");
  a.level = 5;
  auto v5 = AS().ConvertItemData(a);
  ASSERT_TRUE(v5);
  // At level 5 there is no next price, so the view keeps showing the last entry, index 4, rather
  // than index 5.
  EXPECT_EQ(v5->unlockPaper, row.unlockNeedBankNoteNum[4]);
  EXPECT_EQ(v5->percent01, "+" + std::to_string(row.addCrossSpeed[4]) + "%");
  EXPECT_EQ(v5->percent02, "+" + std::to_string(row.addFlow[4]) + "%");
  a.level = 9;  // from outside: no view rather than a read past the row
  EXPECT_FALSE(AS().ConvertItemData(a));

  auto set = [&](int p, int status, int level) {
    Item(p).status = status;
    Item(p).level = level;
  };
  // Clearing all eight first means that just the items set afterwards can appear in the sorted
  // result.
  for (int p = 1; p <= 8; ++p) set(p, 0, 0);
  set(1, 2, 2);
  set(2, 1, 0);
  set(4, 2, 5);
  set(5, 2, 3);
  std::vector<int> order;
  for (const auto& x : AmbienceSystem::SortData(Map(1).ambienceDatas)) order.push_back(x->positionIndex);
  // The offered item 2 comes first, then the unlocked items 1, 5 and 4 at levels 2, 3 and 5. Items
  // with status 0 are left out, so the result can be shorter than the input.
  EXPECT_EQ(order, (std::vector<int>{2, 1, 5, 4}));
  EXPECT_TRUE(AmbienceSystem::SortData({}).empty());
  // The lookup returns the record held in the map's list, not a copy, so a change made through it
  // reaches the player's data.
  EXPECT_EQ(AmbienceSystem::GetAmbienceDataByID(Map(1).ambienceDatas, Item(4).id).get(), &Item(4));
  EXPECT_EQ(AmbienceSystem::GetAmbienceDataByID(Map(1).ambienceDatas, "nope"), nullptr);
}

TEST_F(AmbienceTest, MapEntryOffersTheFirstItemAndUploads) {
  Map(2).ambienceDatas.clear();
  Map(2).isUnlock = false;
  FacilityEvents ev;
  AS().HandleMapAmbienceData(Map(2));
  ASSERT_EQ(Map(2).ambienceDatas.size(), 8u);
  EXPECT_TRUE(Map(2).isUnlock);
  EXPECT_EQ(Item(1, 2).status, 1);
  EXPECT_EQ(Item(2, 2).status, 0);
  // The second entry must keep this progress: the first item is offered only if it has not been
  // offered yet. The info event is raised on both entries all the same.
  Item(1, 2).status = 2;
  AS().HandleMapAmbienceData(Map(2));
  EXPECT_EQ(Item(1, 2).status, 2);
  EXPECT_EQ(ev.log, (Log{"onAmbienceInfoChange(2)", "onAmbienceInfoChange(2)"}));
}

// ------------------------------------------------------------------ stalls

class StallTest : public FacilityTest {
 protected:
  game::StallData& Stall(int p, int m = 1) { return *Map(m).stallDatas.at(static_cast<size_t>(p - 1)); }
  StallSystem& SS() { return StallSystem::Instance(); }
  const game::config::StallConfigData& Row(const game::StallData& s) { return *SS().GetDataByID(s.id); }
  void Open(game::StallData& s) {
    // Forces the offer, so any stall can be opened without its predecessors, and raises the score
    // only where it is too low.
    s.status = 1;
    Res().scoreNum = std::max(Res().scoreNum, Row(s).unlockScore);
    // A fatal assertion in a helper leaves the helper only; the calling test would carry on after
    // a failure here.
    ASSERT_TRUE(SS().Unlock(s));
  }
};

TEST_F(StallTest, TheFirstBubbleComesAfterSixtyCountedSeconds) {
  struct Case {
    float frame;
    // With 0.4 s, three frames are needed to pass one second, so 60 counts take 180 frames. The
    // extra 0.2 s is dropped at each count; carrying it over would give 150 frames. With 0.25 s,
    // four frames make a second exactly, hence 240.
    int framesToBubble;  // 60 counted seconds
  };
  // 0.4-s frames count a second every third frame (1.2 s): 72 s; 0.25-s frames: exactly 60 s.
  for (const Case& c : {Case{0.4f, 180}, Case{0.25f, 240}}) {
    SCOPED_TRACE(c.frame);
    game::StallData s;
    s.isUnlock = true;
    int told = 0;
    s.AddBubbleEvent([&] { ++told; });
    // Stops one frame before the expected bubble, so that both a bubble too early and one too late
    // are caught.
    for (int i = 1; i < c.framesToBubble; ++i) game::StallTimer::Instance().Handle(s, c.frame);
    EXPECT_EQ(s.bubbleStatus, 0);
    game::StallTimer::Instance().Handle(s, c.frame);
    EXPECT_EQ(s.bubbleStatus, 1);
    EXPECT_EQ(told, 1);
    // Held while it waits.
    for (int i = 0; i < 1000; ++i) game::StallTimer::Instance().Handle(s, c.frame);
    EXPECT_EQ(s.countdown, 0);
    EXPECT_EQ(told, 1);
  }
}

TEST_F(StallTest, CollectingPaysTheLevelsEarningsOnceAndRestartsTheCount) {
  game::StallData& s = Stall(1);
  Open(s);
  s.level = 3;
  // A count other than zero is needed to see that collecting resets it.
  s.countdown = 60;
  s.SetBubbleStatus(1);
  const int32_t before = Res().bankNoteNum;
  ASSERT_TRUE(SS().HandleBubble(s));
  // Level 3 pays the third entry, index 2.
  EXPECT_EQ(Res().bankNoteNum, before + Row(s).earnings[2]);
  EXPECT_EQ(s.bubbleStatus, 0);
  EXPECT_EQ(s.countdown, 0);
  EXPECT_FALSE(SS().HandleBubble(s));  // no bubble, no pay
  EXPECT_EQ(Res().bankNoteNum, before + Row(s).earnings[2]);
  // A level from outside pays nothing rather than reading past the row.
  s.level = 40;
  s.SetBubbleStatus(1);
  // The call still counts as a collection and returns true; it is the payment that is left out.
  EXPECT_TRUE(SS().HandleBubble(s));
  EXPECT_EQ(Res().bankNoteNum, before + Row(s).earnings[2]);
}

TEST_F(StallTest, UnlockGuardsAndTheNextStall) {
  FacilityEvents ev;
  game::StallData& s = Stall(1);
  Res().scoreNum = Row(s).unlockScore - 1;
  EXPECT_FALSE(SS().Unlock(s));  // score short
  EXPECT_EQ(s.status, 1);
  Res().scoreNum = 100000;
  ASSERT_TRUE(SS().Unlock(s));
  EXPECT_TRUE(s.isUnlock);
  EXPECT_EQ(s.status, 2);
  EXPECT_EQ(Stall(2).status, 1);
  // A successful unlock also sets this flag.
  EXPECT_TRUE(SS().virtualCameraMove);
  EXPECT_FALSE(SS().Unlock(s));  // not available any more
  EXPECT_FALSE(SS().Unlock(Stall(3)));  // not offered
  EXPECT_EQ(Stall(3).status, 0);
  // Offering stall 4 by hand skips stall 3, whose status must then stay 0.
  Stall(4).status = 1;
  ASSERT_TRUE(SS().Unlock(Stall(4)));
  EXPECT_EQ(Stall(3).status, 0);  // the last stall offers nothing
  // Two unlocks succeeded and three were refused; the two entries show that a refusal raises none
  // of the recorded events.
  EXPECT_EQ(ev.log, (Log{"onStallInfoChange(1)", "onStallInfoChange(1)"}));
}

TEST_F(StallTest, UpgradesChargeTheGivenPriceAndStopAtSix) {
  game::StallData& s = Stall(1);
  Open(s);
  for (int32_t level = 1; level < 6; ++level) {
    SCOPED_TRACE(level);
    // Upgrade takes its price from the caller, so the test passes the one shown by the view, as
    // found at the current level's index.
    const int32_t price = SS().ConvertItemData(s)->unlockDiamond;
    EXPECT_EQ(price, Row(s).unlockDiamond[static_cast<size_t>(level)]);
    Res().diamondNum = price;
    ASSERT_TRUE(SS().Upgrade(s, price));
    EXPECT_EQ(Res().diamondNum, 0);
    EXPECT_EQ(s.level, level + 1);
  }
  // At six: no charge, no change; the view shows the last price and income.
  Res().diamondNum = 500;
  FacilityEvents ev;
  // The given price of 60 is covered by 500 diamonds, so the level cap is what refuses.
  EXPECT_FALSE(SS().Upgrade(s, 60));
  EXPECT_EQ(s.level, 6);
  EXPECT_EQ(Res().diamondNum, 500);
  EXPECT_TRUE(ev.log.empty());
  auto v = SS().ConvertItemData(s);
  EXPECT_EQ(v->unlockDiamond, Row(s).unlockDiamond.back());
  EXPECT_EQ(v->earnings, Row(s).earnings.back());
}

TEST_F(StallTest, TheAdUpgradeIsFreeAndOnlyTakesLevelFiveToSix) {
  game::StallData& s = Stall(1);
  Open(s);
  Res().diamondNum = 9;
  // This pointer and s name the same record, so the effect of the ad can be read through s.
  auto shared = Map(1).stallDatas.at(0);
  SS().UpgradeByAd(shared);
  EXPECT_EQ(s.level, 1);
  // At level 1 the ad did nothing; level 5 is the one level from which it moves a stall on.
  s.level = 5;
  SS().UpgradeByAd(shared);
  EXPECT_EQ(s.level, 6);
  EXPECT_EQ(Res().diamondNum, 9);
}

// ------------------------------------------------------------------ refused upgrades

// An upgrade that is not due (the facility not hired or unlocked, its price not covered) is
// refused and changes nothing: no level, no gain, no charge, no event.
class RefusedUpgradeTest : public FacilityTest {
 protected:
  // One row of the table below. Each step is a function because the state it reads or sets exists
  // only when the loop reaches that case.
  struct Refusal {
    const char* what;
    // Returning void lets the arrange steps use ASSERT_TRUE, which leaves the function with a
    // plain return on failure.
    std::function<void()> arrange;  // puts the facility where the upgrade must be refused
    std::function<bool()> upgrade;
    std::function<int32_t()> level;
    int32_t expectedLevel;
    std::function<int32_t()> purse;  // what the upgrade would be paid in
    std::function<void()> unchanged;  // any further state the refusal keeps
  };
  // The accessors are static so that the lambdas below can call them without capturing the test
  // object.
  static game::EmployeeData& Employee() { return *Map(1).employeeDatas.at(0); }
  static game::AmbienceData& Item(int p) { return *Map(1).ambienceDatas.at(static_cast<size_t>(p - 1)); }
  static game::StallData& Stall() { return *Map(1).stallDatas.at(0); }
  static const game::config::AmbienceConfigData& ItemRow(const game::AmbienceData& a) {
    return *AmbienceSystem::Instance().GetDataByID(a.id);
  }
};

TEST_F(RefusedUpgradeTest, ChangesNothing) {
  game::EmployeeData& e = Employee();
  const auto& employeeRow = EmployeeRow(e.id);
  game::AmbienceData& item = Item(1);
  game::StallData& stall = Stall();
  // At level 1 the next price is entry 1, so this is one banknote too few.
  const int32_t itemPriceShort = ItemRow(item).unlockNeedBankNoteNum[1] - 1;
  auto diamonds = [] { return Res().diamondNum; };
  auto banknotes = [] { return Res().bankNoteNum; };
  auto employeeUpgrade = [&] { return EmployeeSystem::Instance().Upgrade(e); };
  auto employeeLevel = [&] { return e.level; };
  auto employeeGain = [&] { EXPECT_EQ(e.crossSpeedGain, employeeRow.crossSpeedGain[0]); };
  auto stallUpgrade = [&] { return StallSystem::Instance().Upgrade(stall, 10); };
  auto stallLevel = [&] { return stall.level; };
  // The cases run in order on one player and keep each other's changes, so every arrange step must
  // set whatever its refusal depends on.
  const std::vector<Refusal> cases = {
      {"employee not hired", [&] { e.isUnlock = false; Res().diamondNum = 1000; }, employeeUpgrade, employeeLevel, 1,
       diamonds, employeeGain},
      {"employee one diamond short",
       [&] {
         // The flag is set directly instead of hiring, which leaves level 1 and the first gain for
         // the checks.
         e.isUnlock = true;
         Res().diamondNum = employeeRow.upgradePrice[1] - 1;
       },
       employeeUpgrade, employeeLevel, 1, diamonds, employeeGain},
      {"environment item one banknote short",
       [&] {
         Res().scoreNum = ItemRow(item).unlockScore;
         ASSERT_TRUE(AmbienceSystem::Instance().Unlock(item));
         Res().bankNoteNum = itemPriceShort;
       },
       [&] { return AmbienceSystem::Instance().Upgrade(item); }, [&] { return item.level; }, 1, banknotes, nullptr},
      {"environment item not unlocked", [] { Res().bankNoteNum = 1000000; },
       [] { return AmbienceSystem::Instance().Upgrade(Item(2)); }, [] { return Item(2).level; }, 0, banknotes, nullptr},
      {"stall not unlocked", [] { Res().diamondNum = 500; }, stallUpgrade, stallLevel, 1, diamonds, nullptr},
      {"stall short",
       [&] {
         stall.status = 1;
         Res().scoreNum = std::max(Res().scoreNum, StallSystem::Instance().GetDataByID(stall.id)->unlockScore);
         ASSERT_TRUE(StallSystem::Instance().Unlock(stall));
         // One diamond below the price of 10 that stallUpgrade passes.
         Res().diamondNum = 9;
       },
       stallUpgrade, stallLevel, 1, diamonds, nullptr},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    const int32_t purse = c.purse();
    // Created after arrange, so that unlocks made there do not count as events of the refused
    // upgrade.
    FacilityEvents ev;
    EXPECT_FALSE(c.upgrade());
    EXPECT_EQ(c.level(), c.expectedLevel);
    EXPECT_EQ(c.purse(), purse);
    // The message is evaluated only on failure, when the log has an entry, so front() is not
    // called on an empty log.
    EXPECT_TRUE(ev.log.empty()) << ev.log.front();
    if (c.unchanged) c.unchanged();
  }
}

// ------------------------------------------------------------------ hospitality posts

class HospitalityTest : public FacilityTest {
 protected:
  game::HospitalityData& Post(int p, int m = 1) { return *Map(m).hospitalityDatas.at(static_cast<size_t>(p - 1)); }
  HospitalitySystem& HS() { return HospitalitySystem::Instance(); }
};

TEST_F(HospitalityTest, SetUpStartsTheHoursAndOffersTheNextPost) {
  game::HospitalityData& p = Post(1);
  // A post carries its required score on the record itself, unlike items and stalls, whose scores
  // are read from their table rows.
  Res().scoreNum = p.unlockScore - 1;
  EXPECT_FALSE(HS().SetUp(p));
  EXPECT_EQ(p.status, 1);
  Res().scoreNum = 100000;
  FacilityEvents ev;
  ASSERT_TRUE(HS().SetUp(p));
  EXPECT_EQ(p.status, 2);
  EXPECT_TRUE(p.isUnlock);
  // arrangeTimes is in hours and the countdown in seconds: 2 hours give 7200.
  EXPECT_EQ(p.countdown, p.arrangeTimes * 3600);
  EXPECT_EQ(Post(2).status, 1);
  EXPECT_EQ(ev.log, (Log{"onHospitalityInfoChange(1)"}));
  // Arranging, ready or completed: never set up again.
  for (int status : {2, 3, 4}) {
    p.status = status;
    // An arbitrary count that a repeated set-up would overwrite with the full hours.
    p.countdown = 5;
    EXPECT_FALSE(HS().SetUp(p));
    EXPECT_EQ(p.countdown, 5);
  }
  EXPECT_FALSE(HS().SetUp(Post(3)));  // not offered
  Post(4).status = 1;
  ASSERT_TRUE(HS().SetUp(Post(4)));
  EXPECT_EQ(Post(3).status, 0);  // the last post offers nothing
}

TEST_F(HospitalityTest, TheCountdownEndsInTheFrameAfterZero) {
  game::HospitalityData p;
  p.arrangeTimes = 2;
  p.status = 1;
  // A local post with no required score needs no player data to be prepared.
  p.unlockScore = 0;
  ASSERT_TRUE(HS().SetUp(p));
  ASSERT_EQ(p.countdown, 7200);
  // After 7200 one-second frames the count is 0 but the status still 2, because the timer makes
  // the post ready in the next frame that finds it at zero.
  for (int i = 0; i < 7200; ++i) game::HospitalityTimer::Instance().Handle(p, 1.0f);
  EXPECT_EQ(p.countdown, 0);
  EXPECT_EQ(p.status, 2);
  game::HospitalityTimer::Instance().Handle(p, 1.0f);
  EXPECT_EQ(p.status, 3);
}

TEST_F(HospitalityTest, TheAdTakesItsHoursOffDownToZero) {
  struct Case {
    int32_t left, adHours, after, status;
  };
  // One ad hour takes off 3600 s. From 1800 the count stops at 0 instead of going negative, and
  // from 7200 it leaves 3600. Reaching 0 this way makes the post ready at once, without waiting
  // for a timer frame.
  for (const Case& c : {Case{1800, 1, 0, 3}, Case{7200, 1, 3600, 2}, Case{3600, 1, 0, 3}}) {
    SCOPED_TRACE(c.left);
    auto p = Map(1).hospitalityDatas.at(0);
    p->status = 2;
    p->isUnlock = true;
    p->countdown = c.left;
    p->adReduceTime = c.adHours;
    HS().Accelerate(p);
    EXPECT_EQ(p->countdown, c.after);
    EXPECT_EQ(p->status, c.status);
  }
}

TEST_F(HospitalityTest, CompletionAndTheShareOfEveryCrossing) {
  game::HospitalityData& p = Post(1);
  game::HospitalityData& q = Post(2);
  // The shares are percentages that add up: 5 and 10 give a cut of 0.15. No employee is hired
  // here, so nothing else contributes.
  p.accelerate = 5;
  q.accelerate = 10;
  Res().scoreNum = 100000;
  ASSERT_TRUE(HS().SetUp(p));
  // This works because setting up the first post has just offered the second.
  ASSERT_TRUE(HS().SetUp(q));
  // Still arranging, both count, at every gate of the map and nowhere else.
  for (int g = 1; g <= 8; ++g) EXPECT_FLOAT_EQ(MM().GetCrossTimeAddtion(Map(1), g), 0.15f) << g;
  EXPECT_EQ(MM().GetCrossTimeAddtion(Map(2), 1), 0.0f);
  EXPECT_FALSE(HS().Completed(p));  // not ready
  EXPECT_EQ(p.status, 2);
  // A zero count and one timer frame bring the post to status 3, the state from which it can be
  // completed.
  p.countdown = 0;
  game::HospitalityTimer::Instance().Handle(p, 0.1f);
  FacilityEvents ev;
  ASSERT_TRUE(HS().Completed(p));
  EXPECT_EQ(p.status, 4);
  EXPECT_EQ(ev.log, (Log{"onHospitalityInfoChange(1)"}));
  // Completing a post neither ends nor doubles its share.
  EXPECT_FLOAT_EQ(MM().GetCrossTimeAddtion(Map(1), 1), 0.15f);
}

// ------------------------------------------------------------------ map entry handlers

TEST_F(FacilityTest, MapEntryBuildsMissingListsAndOffersTheFirstItems) {
  game::MapData& m = Map(3);
  // Empty lists stand for a map that was never entered, which makes the handlers build them anew.
  m.employeeDatas.clear();
  m.stallDatas.clear();
  m.hospitalityDatas.clear();
  FacilityEvents ev;
  EmployeeSystem::Instance().HandleMapEmployeeData(m);
  HospitalitySystem::Instance().HandleMapHospitalityData(m);
  StallSystem::Instance().HandleMapStallData(m);
  EXPECT_EQ(m.employeeDatas.size(), 8u);
  EXPECT_EQ(m.hospitalityDatas.front()->status, 1);
  EXPECT_EQ(m.stallDatas.front()->status, 1);
  EXPECT_EQ(m.stallDatas.at(1)->status, 0);
  // The employee handler raises none of the recorded events; the other two each announce the map,
  // in the order they were called.
  EXPECT_EQ(ev.log, (Log{"onHospitalityInfoChange(3)", "onStallInfoChange(3)"}));
}

TEST_F(FacilityTest, TheIncidentCountCanBeHeldAndReleased) {
  // Counting is switched on first, so that the stop below is seen to change the flag.
  MM().SetGameEventContinueCount();
  EXPECT_TRUE(MM().canCountGameEvent);
  MM().SetGameEventStopCount();
  EXPECT_FALSE(MM().canCountGameEvent);
}

}  // namespace
