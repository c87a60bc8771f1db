// The facility systems storing the lists the network layer checked: a map the message named keeps
// what it sent (even nothing), any other map takes its default list, and nothing is raised but what
// the empty-message defaults raise.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "facilities/advertising_contract_system.h"
#include "facilities/advertising_system.h"
#include "facilities/employee_system.h"
#include "facilities/facility_fixture.h"
#include "facilities/stall_system.h"

namespace {

using game::StallData;

class ServerRecordsTest : public facility_test::FacilityTest {
 protected:
  // Turns each stall into "id:status", so two lists made of different objects can be compared by
  // content and a mismatch prints readably.
  static std::vector<std::string> StatusesOf(const std::vector<std::shared_ptr<StallData>>& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s->id + ":" + std::to_string(s->status));
    return out;
  }
};

TEST_F(ServerRecordsTest, StallListsOfNamedMapsStayAndTheOthersTakeTheirDefaults) {
  auto& stalls = game::StallSystem::Instance();
  // Three maps are needed for the three situations: map 1 is sent one stall, map 2 is sent an
  // empty list, and map 3 is not named.
  const size_t maps = Player().mapDatas.size();
  ASSERT_GE(maps, 3u);
  // A single stall taken from the middle of map 1's list shows that a sent list replaces the old
  // one whole and is not merged into it.
  auto sent = game::StallSystem::ConvertData(*stalls.GetDataByID(Map(1).stallDatas.at(2)->id));
  sent->SetStatus(2);
  // The lists count from 0 and the maps from 1, so lists[0] belongs to map 1. An entry left unset
  // means that the map was not named, which differs from one set to an empty list.
  game::facility::MapRecordLists<StallData> lists(maps);
  lists[0] = std::vector<std::shared_ptr<StallData>>{sent};
  lists[1] = std::vector<std::shared_ptr<StallData>>{};
  // A map's old records are replaced, not changed: the default is a new list.
  Map(3).stallDatas.at(0)->SetStatus(2);
  // Copying the list keeps the old stalls alive, so the pointer comparison at the end cannot be
  // fooled by a new stall placed at a freed address.
  const auto oldThird = Map(3).stallDatas;
  // Recording starts after the setup, so the log holds only what ApplyRecords raises.
  facility_test::FacilityEvents events;

  stalls.ApplyRecords(std::move(lists));

  ASSERT_EQ(Map(1).stallDatas.size(), 1u);
  EXPECT_EQ(Map(1).stallDatas[0], sent);
  EXPECT_TRUE(Map(2).stallDatas.empty());
  for (size_t m = 3; m <= maps; ++m)
    EXPECT_EQ(StatusesOf(Map(static_cast<int>(m)).stallDatas),
              StatusesOf(stalls.CreateStallDataList(static_cast<int32_t>(m))))
        << "map " << m;
  EXPECT_NE(Map(3).stallDatas.at(0), oldThird.at(0));
  EXPECT_TRUE(events.log.empty());
}

TEST_F(ServerRecordsTest, TheStallDefaultOffersOnlyTheStartMapsFirstStall) {
  auto& stalls = game::StallSystem::Instance();
  // Every stall starts at status 2, so a map that the default skipped would show up in the
  // comparison.
  for (auto& map : Player().mapDatas)
    for (auto& s : map->stallDatas) s->SetStatus(2);
  facility_test::FacilityEvents events;

  stalls.ApplyDefaultRecords();

  for (size_t m = 1; m <= Player().mapDatas.size(); ++m) {
    auto expected = StatusesOf(stalls.CreateStallDataList(static_cast<int32_t>(m)));
    // The status is the last character of "id:status", so this turns an entry such as "x:0" into
    // "x:1". It relies on the status having one digit.
    if (m == 1) expected.at(0).back() = '1';
    EXPECT_EQ(StatusesOf(Map(static_cast<int>(m)).stallDatas), expected) << "map " << m;
  }
  EXPECT_TRUE(events.log.empty());
}

TEST_F(ServerRecordsTest, TheEmployeeDefaultStoresEveryMapThenRaisesEachInOrder) {
  for (auto& map : Player().mapDatas) map->employeeDatas.clear();
  facility_test::FacilityEvents events;

  game::EmployeeSystem::Instance().ApplyDefaultRecords();

  std::vector<std::string> expected;
  for (size_t m = 1; m <= Player().mapDatas.size(); ++m) {
    EXPECT_EQ(Map(static_cast<int>(m)).employeeDatas.size(),
              game::EmployeeSystem::Instance().CreateEmployeeDataList(static_cast<int32_t>(m)).size());
    expected.push_back("onEmployeeInfoChange(" + std::to_string(m) + ")");
  }
  // Comparing the whole log checks the number and the order of the events as well as their
  // content.
  EXPECT_EQ(events.log, expected);
}

TEST_F(ServerRecordsTest, AdvertisingCountdownsGoToTheirMapsAndEveryPageIsEmptied) {
  auto& pages = game::AdvertisingContractSystem::Instance().pageData;
  auto& countdowns = game::AdvertisingPopupData::Instance();
  // Every countdown starts at 99 and every page with one entry, so a 0 or an empty page found
  // later must have been written by the call.
  for (int32_t m = 1; m <= game::AdvertisingPopupData::kMaps; ++m) {
    countdowns.Set(m, 99);
    pages[m].resize(1);
  }

  // No list is set, so every map takes its default advertisements. Only map 2 may show a
  // countdown; the pair for 7 must not reach any other map checked below.
  game::AdvertisingSystem::Instance().ApplyRecords(
      game::facility::MapRecordLists<game::AdvertisingData>(Player().mapDatas.size()), {{2, 40}, {7, 5}});

  for (size_t m = 1; m <= Player().mapDatas.size(); ++m) {
    const auto mapIndex = static_cast<int32_t>(m);
    EXPECT_EQ(countdowns.Get(mapIndex), mapIndex == 2 ? 40 : 0) << "map " << m;
    EXPECT_TRUE(pages[mapIndex].empty()) << "map " << m;
    EXPECT_EQ(Map(static_cast<int>(m)).advertisingDatas.size(),
              game::AdvertisingSystem::Instance().CreateAdvertisingDataList(mapIndex).size());
  }
}

}  // namespace
