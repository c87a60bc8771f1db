// Gates and devices: the records a map gets, device prices, the purchase with its payment, score
// and events, the gate opened by a gate's last device, the gate preparation on map entry, and
// gate lists from outside.
#include "park/gate_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/main_manager.h"
#include "park_data_fixture.h"

using namespace game;
using parktest::EventRecorder;

namespace {

// SetUp starts a player before each test, and the tests rely on what that player owns: gate 1 of
// map 1 stands at level 1 with its first device bought. Banknotes() hands back the balance itself,
// so a test sets the money by assignment and then calls GateSystem.
class GateSystemTest : public parktest::ParkDataTest {
 protected:
  void SetUp() override {
    ParkDataTest::SetUp();
    StartPlayer();
  }
  // Joins event groups in the order given, so an expected list reads like the sequence it checks.
  // An empty part adds nothing, which lets a caller pass an optional first group.
  static std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  // A purchase raises these four in this order, after the payment and score events. The last one
  // carries the map, so map 1 gives "onGateChangeToNet(1)".
  static std::vector<std::string> GateEvents(int32_t mapIndex) {
    return {"onGateChange", "mOnGateChange", "aOnGateChange", "onGateChangeToNet(" + std::to_string(mapIndex) + ")"};
  }
  // Levels and statuses of a map's gates, to see that nothing else moved.
  static std::vector<int32_t> GateState(int32_t mapIndex) {
    // With eight devices a gate takes ten entries: level, status, then the device statuses. Gate p
    // starts at (p - 1) * 10 and its device l sits at offset 2 + (l - 1); a test that indexes this
    // list depends on that layout.
    std::vector<int32_t> s;
    for (const auto& g : Map(mapIndex).gateDatas) {
      s.push_back(g->level);
      s.push_back(g->status);
      for (const auto& d : g->deviceItemDatas) s.push_back(d->status);
    }
    return s;
  }
};

TEST_F(GateSystemTest, EveryMapGetsEightLockedGatesOfEightDevicesPricedFromItsOwnColumn) {
  const auto& upRows = ConfigService::Instance().gateUpLevelConfig->GetDataList();
  const auto& deviceRows = ConfigService::Instance().gateDeviceConfig->GetDataList();
  // The loop goes one past the four price columns: map 5 has none, yet it must still get a full
  // set of gates and devices, priced 0.
  for (int32_t m = 1; m <= 5; ++m) {
    SCOPED_TRACE("map " + std::to_string(m));
    const auto gates = GateSystem::Instance().CreateGateDataList(m);
    ASSERT_EQ(gates.size(), 8u);
    for (int32_t p = 1; p <= 8; ++p) {
      // Positions and device numbers count from 1 while the lists count from 0, so gate p is
      // expected at index p - 1 and the list must come back ordered by position.
      const GateData& g = *gates[static_cast<size_t>(p - 1)];
      const auto& row = upRows[static_cast<size_t>(p - 1)];
      EXPECT_EQ(g.positionIndex, p);
      EXPECT_EQ(g.mapIndex, m);
      EXPECT_EQ(g.name, row.GataName);
      EXPECT_EQ(g.status, 0);
      EXPECT_EQ(g.level, 0);
      ASSERT_EQ(g.deviceItemDatas.size(), 8u);
      // Only four entries, so prices[m - 1] may be read just for maps 1 to 4; the check on m below
      // keeps map 5 from indexing past the end.
      const std::vector<int32_t>* prices[] = {&row.Map1UpLevelPrice, &row.Map2UpLevelPrice, &row.Map3UpLevelPrice,
                                              &row.Map4UpLevelPrice};
      for (int32_t l = 1; l <= 8; ++l) {
        const DeviceItemData& d = *g.deviceItemDatas[static_cast<size_t>(l - 1)];
        EXPECT_EQ(d.gateLv, l);
        EXPECT_EQ(d.gatePosition, p);
        EXPECT_EQ(d.mapIndex, m);
        EXPECT_EQ(d.status, 0);
        if (m <= 4) {
          EXPECT_EQ(d.upgradePrice, (*prices[m - 1])[static_cast<size_t>(l - 1)]);
          EXPECT_FALSE(d.itemName.empty());
          EXPECT_FALSE(d.itemImage.empty());
        } else {
          EXPECT_EQ(d.upgradePrice, 0);
          EXPECT_EQ(d.itemName, "");
          EXPECT_EQ(d.itemImage, "");
        }
      }
    }
  }
  // A few prices and names read off the shipped tables: the columns are not mixed up.
  EXPECT_EQ(GateSystem::Instance().CreateDeviceItemData(1, 1, 1)->upgradePrice, 50);
  EXPECT_EQ(GateSystem::Instance().CreateDeviceItemData(5, 2, 3)->upgradePrice, 1750);
  EXPECT_EQ(GateSystem::Instance().CreateDeviceItemData(8, 4, 8)->upgradePrice, 142000);
  // The first argument picks the table row and the second the map's column: (1, 2, 4) must read
  // row 0, Map2, and (7, 3, 4) below must read row 6, Map3. The third argument has no part in the
  // name or the image.
  EXPECT_EQ(GateSystem::Instance().CreateDeviceItemData(1, 2, 4)->itemName, deviceRows[0].Map2GatePartName);
  EXPECT_EQ(GateSystem::Instance().CreateDeviceItemData(7, 3, 4)->itemImage, deviceRows[6].Map3GatePartImage);
}

// Buys through a whole gate, with a new recorder in each pass, so every purchase is compared
// against its own complete event list and nothing carries over from the device before.
TEST_F(GateSystemTest, EachDeviceSetsTheLevelToItsNumberPaysAddsFiveAndRaisesTheEventsInOrder) {
  // Gate 1 of the start map is at level 1: buy devices 2 to 8.
  Banknotes() = 100000;
  std::vector<std::string> gate2Told;
  // This listener stays on for the whole loop and shows that gate 2 is told once in seven
  // purchases. The one added inside the loop serves another end: it places that call among the
  // other events.
  Gate(1, 2).AddEvent([&](int32_t v) { gate2Told.push_back("gate2 level " + std::to_string(v)); });
  for (int32_t l = 2; l <= 8; ++l) {
    SCOPED_TRACE("device " + std::to_string(l));
    DeviceItemData& device = Device(1, 1, l);
    const int32_t before = Banknotes();
    const int32_t score = Score();
    // A purchase leaves this flag true, so it is cleared in each pass; otherwise the check below
    // would pass on the previous device's result.
    GateSystem::Instance().virtualCameraMove = false;
    EventRecorder rec;
    parktest::ListenToParkEvents(rec);
    // Gate 2 writes into the same list as the park events, which makes its position relative to
    // the payment visible.
    const int gate2 = Gate(1, 2).AddEvent([&](int32_t v) { rec.events.push_back("gate2 level " + std::to_string(v)); });

    ASSERT_TRUE(GateSystem::Instance().PurchaseDevice(device));

    EXPECT_EQ(Gate(1, 1).level, l);
    EXPECT_EQ(device.status, 1);
    EXPECT_EQ(Banknotes(), before - device.upgradePrice);
    EXPECT_EQ(Score(), score + 5);
    EXPECT_TRUE(GateSystem::Instance().virtualCameraMove);
    // The last device opens the next gate before anything is paid.
    std::vector<std::string> expected;
    if (l == 8) expected.push_back("gate2 level 0");
    expected = Concat({expected, parktest::PaymentEvents(), parktest::ScoreEvents(), GateEvents(1)});
    EXPECT_EQ(rec.events, expected);
    // The listener refers to this pass's recorder, which ends with the pass. Left in place, it
    // would write to a dead object when gate 2 is told of a later level.
    Gate(1, 2).RemoveEvent(gate2);
  }
  for (int32_t l = 1; l <= 8; ++l) EXPECT_EQ(Device(1, 1, l).status, 1);
  // Gate 2: opened at level 0, no device, no score of its own.
  EXPECT_EQ(gate2Told, std::vector<std::string>{"gate2 level 0"});
  EXPECT_EQ(Gate(1, 2).status, 1);
  EXPECT_EQ(Gate(1, 2).level, 0);
  for (int32_t l = 1; l <= 8; ++l) EXPECT_EQ(Device(1, 2, l).status, 0);
  EXPECT_EQ(Gate(1, 3).status, 0);
  // Its first device can now be bought.
  EXPECT_TRUE(GateSystem::Instance().PurchaseDevice(Device(1, 2, 1)));
  EXPECT_EQ(Gate(1, 2).level, 1);
}

TEST_F(GateSystemTest, TheLastGatesLastDeviceOpensNothing) {
  Banknotes() = 1000000;
  // Opens gate 8 and buys its devices 1 to 7 in one go, leaving device 8 as the next one that can
  // be bought.
  GateSystem::SetGateToLv(Gate(1, 8), 7);
  std::vector<int32_t> others = GateState(1);
  ASSERT_TRUE(GateSystem::Instance().PurchaseDevice(Device(1, 8, 8)));
  EXPECT_EQ(Gate(1, 8).level, 8);
  // Only gate 8's level and its device 8 changed.
  std::vector<int32_t> now = GateState(1);
  // Seven gates of ten entries come first, so gate 8 starts at 70. Its level is entry 70 and its
  // device 8 is entry 70 + 2 + 7 = 79. The status at 71 was already 1 and must stay as it is.
  const size_t gate8 = 7 * 10;
  others[gate8] = 8;
  others[gate8 + 2 + 7] = 1;
  EXPECT_EQ(now, others);
  // Going past the last position must not append a ninth gate either.
  EXPECT_EQ(Map(1).gateDatas.size(), 8u);
}

// Uses the last device of gate 3, because that purchase would also open gate 4. A refusal
// therefore has to come before the next gate is opened, not only before the money is taken.
TEST_F(GateSystemTest, APurchaseShortOfOneBanknoteChangesNothingAndExactlyEnoughSucceeds) {
  GateSystem::SetGateToLv(Gate(1, 3), 7);
  DeviceItemData& device = Device(1, 3, 8);
  Banknotes() = device.upgradePrice - 1;
  const int32_t score = Score();
  const std::vector<int32_t> gates = GateState(1);
  EventRecorder rec;
  parktest::ListenToParkEvents(rec);

  EXPECT_FALSE(GateSystem::Instance().PurchaseDevice(device));
  EXPECT_TRUE(rec.events.empty());
  EXPECT_FALSE(GateSystem::Instance().virtualCameraMove);
  EXPECT_EQ(Banknotes(), device.upgradePrice - 1);
  EXPECT_EQ(Score(), score);
  // Gate 4 stays locked: a purchase that cannot be paid opens no gate.
  EXPECT_EQ(GateState(1), gates);

  // The balance equals the price, so the comparison must allow equality and the payment must end
  // at exactly 0.
  Banknotes() = device.upgradePrice;
  EXPECT_TRUE(GateSystem::Instance().PurchaseDevice(device));
  EXPECT_EQ(Banknotes(), 0);
  EXPECT_EQ(Gate(1, 3).level, 8);
  EXPECT_EQ(Gate(1, 4).status, 1);
  EXPECT_EQ(Gate(1, 4).level, 0);
  // The refused attempt added nothing to this recorder, so it holds the events of the one
  // successful purchase. Gate 4's opening does not show, as no listener was put on that gate.
  EXPECT_EQ(rec.events, Concat({parktest::PaymentEvents(), parktest::ScoreEvents(), GateEvents(1)}));
}

TEST_F(GateSystemTest, OnlyTheNextDeviceOfAnOpenGateInThePlayersMapsCanBeBought) {
  Banknotes() = 1000000;
  // A copy of device 2, which is the next one for sale, with only its map changed. The map number
  // alone must get it refused, and the player's own record stays untouched.
  DeviceItemData stranger = Device(1, 1, 2);
  stranger.mapIndex = 7;
  // One refusal per rule: device 1 is already bought, device 3 would skip device 2, gate 2 is
  // still locked, and the copy names a map the player does not have. The balance is large enough
  // that price plays no part.
  DeviceItemData* refused[] = {&Device(1, 1, 1), &Device(1, 1, 3), &Device(1, 2, 1), &stranger};
  const std::vector<int32_t> gates = GateState(1);
  const int32_t score = Score();
  EventRecorder rec;
  parktest::ListenToParkEvents(rec);
  for (DeviceItemData* d : refused) {
    SCOPED_TRACE("map " + std::to_string(d->mapIndex) + " gate " + std::to_string(d->gatePosition) + " device " +
                 std::to_string(d->gateLv));
    EXPECT_FALSE(GateSystem::Instance().PurchaseDevice(*d));
  }
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(GateState(1), gates);
  EXPECT_EQ(Banknotes(), 1000000);
  EXPECT_EQ(Score(), score);
}

// Preparing a map is free and can be repeated: the first call unlocks the map, opens gate 1 at
// level 1 and pays 5 points, while a second call only raises mOnGateChange again.
TEST_F(GateSystemTest, MapEntryOpensGateOneWithDeviceOneAndPaysItsScoreOnce) {
  MapData& map = Map(2);
  ASSERT_FALSE(map.isUnlock);
  std::vector<int32_t> told;
  map.gateDatas[0]->AddEvent([&](int32_t v) { told.push_back(v); });
  const int32_t score = Score();
  EventRecorder rec;
  parktest::ListenToParkEvents(rec);

  GateSystem::Instance().HandleMapGateData(map);
  EXPECT_TRUE(map.isUnlock);
  EXPECT_EQ(Gate(2, 1).status, 1);
  EXPECT_EQ(Gate(2, 1).level, 1);
  EXPECT_EQ(Device(2, 1, 1).status, 1);
  EXPECT_EQ(Device(2, 1, 2).status, 0);
  EXPECT_EQ(Gate(2, 2).status, 0);
  EXPECT_EQ(Score(), score + 5);
  EXPECT_EQ(told, std::vector<int32_t>{1});
  // No payment events and just one of the four gate events: entry does not go through the same
  // sequence as a purchase.
  EXPECT_EQ(rec.events, Concat({parktest::ScoreEvents(), {"mOnGateChange"}}));

  rec.events.clear();
  GateSystem::Instance().HandleMapGateData(map);
  EXPECT_EQ(Score(), score + 5);
  EXPECT_EQ(told, std::vector<int32_t>{1});
  EXPECT_EQ(rec.events, std::vector<std::string>{"mOnGateChange"});

  // The new player's start map has its first device already: no score.
  GateSystem::Instance().HandleMapGateData(Map(1));
  EXPECT_EQ(Score(), score + 5);
}

TEST_F(GateSystemTest, OpeningAGateTellsItsListenersEvenAtTheSameLevelAndBuysTheDevicesUpToIt) {
  GateData& gate = Gate(3, 5);
  std::vector<int32_t> told;
  gate.AddEvent([&](int32_t v) { told.push_back(v); });
  // Called twice with the same level on purpose. The second call must still reach the listener, so
  // an "unchanged, return early" shortcut would break this.
  GateSystem::SetGateToLv(gate, 3);
  GateSystem::SetGateToLv(gate, 3);
  EXPECT_EQ(told, (std::vector<int32_t>{3, 3}));
  EXPECT_EQ(gate.status, 1);
  for (int32_t l = 1; l <= 8; ++l) EXPECT_EQ(Device(3, 5, l).status, l <= 3 ? 1 : 0) << l;
}

TEST_F(GateSystemTest, AGateListFromOutsideIsClampedRepairedAndCompleted) {
  MapData map;
  map.mapIndex = 2;
  // Builds a well-formed gate of map 2 and then overwrites level and status without touching the
  // devices, so level and device statuses can disagree as they might in data from outside.
  auto gate = [&](int32_t position, int32_t level, int32_t status) {
    auto g = GateSystem::Instance().CreateGateData(2, position);
    g->level = level;
    g->status = status;
    return g;
  };
  auto overLevel = gate(3, 12, 0);
  auto duplicate = gate(3, 1, 1);
  auto allBought = gate(5, 2, 1);
  // Level 2 with eight bought devices: the level decides, so devices 3 to 8 must go back to 0.
  for (auto& d : allBought->deviceItemDatas) d->status = 1;
  auto shortDevices = gate(1, 1, 1);
  shortDevices->deviceItemDatas.resize(3);
  auto otherMap = gate(6, 0, 1);
  otherMap->mapIndex = 4;
  // The null entry and positions 0 and 9 have to be dropped. Position 3 occurs twice and the first
  // one is kept. Nothing is given for gates 2, 4, 7 and 8, so they have to be created.
  map.gateDatas = {nullptr, gate(0, 1, 1), gate(9, 1, 1), overLevel, duplicate, allBought, shortDevices, otherMap};

  GateSystem::Instance().CheckGateList(map);

  ASSERT_EQ(map.gateDatas.size(), 8u);
  for (int32_t p = 1; p <= 8; ++p) {
    const GateData& g = *map.gateDatas[static_cast<size_t>(p - 1)];
    EXPECT_EQ(g.positionIndex, p);
    EXPECT_EQ(g.mapIndex, 2);
    ASSERT_EQ(g.deviceItemDatas.size(), 8u) << p;
    for (int32_t l = 1; l <= 8; ++l) {
      const DeviceItemData& d = *g.deviceItemDatas[static_cast<size_t>(l - 1)];
      EXPECT_EQ(d.gateLv, l);
      // The rule that holds after the repair: a device is bought exactly when its number does not
      // exceed the gate's level.
      EXPECT_EQ(d.status, l <= g.level ? 1 : 0) << "gate " << p << " device " << l;
    }
  }
  // These compare pointers: usable records are corrected in place and moved to their position's
  // index, not replaced by new ones.
  EXPECT_EQ(map.gateDatas[2], overLevel);
  EXPECT_EQ(overLevel->level, 8);
  EXPECT_EQ(overLevel->status, 1);
  EXPECT_EQ(map.gateDatas[4], allBought);
  EXPECT_EQ(map.gateDatas[0], shortDevices);
  EXPECT_EQ(map.gateDatas[1]->status, 0);  // gate 2 was missing: locked
  EXPECT_EQ(map.gateDatas[5]->deviceItemDatas[0]->mapIndex, 2);
  EXPECT_TRUE(eng::Log::Contains("gate position 0 is outside 1 to 8"));
  EXPECT_TRUE(eng::Log::Contains("gate position 9 is outside 1 to 8"));
  EXPECT_TRUE(eng::Log::Contains("level 12 clamped to 8"));
}

TEST_F(GateSystemTest, DeviceLookupByMapListPositionIsBoundsChecked) {
  // The first argument is a zero-based position in the map list, the other two count from 1: (1,
  // 3, 2) is device 2 of gate 3 on map 2.
  const auto d = GateSystem::Instance().GetDeviceItemData(1, 3, 2);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->mapIndex, 2);
  EXPECT_EQ(d->gatePosition, 3);
  EXPECT_EQ(d->gateLv, 2);
  EXPECT_EQ(GateSystem::Instance().GetDeviceItemData(-1, 3, 2), nullptr);
  // The player has four maps, at positions 0 to 3, so 4 is the first one past the end.
  EXPECT_EQ(GateSystem::Instance().GetDeviceItemData(4, 3, 2), nullptr);
  EXPECT_EQ(GateSystem::Instance().GetDeviceItemData(0, 9, 2), nullptr);
  EXPECT_EQ(GateSystem::Instance().GetDeviceItemData(0, 3, 9), nullptr);
}

}  // namespace
