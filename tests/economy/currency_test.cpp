/*
 * Checks how MainManager changes balances, sells gate devices, hires employees and works out
 * crossing times and fees, using a local player without a scene. Most tests are tables of cases: a
 * case writes its starting state straight into the player data, runs one operation, then compares
 * the stored result. EventRecorder logs what was raised in between, so the order of events is part
 * of what is checked. The expected series at the top are shared by the currency and device tests.
 */
#include <climits>
#include <functional>

#include "economy/main_manager.h"
#include "economy_fixture.h"
#include "engine/log.h"
#include "park/gate_system.h"

using econ_test::EconomyTest;
using econ_test::EventRecorder;
using econ_test::Player;
using econ_test::Res;
using game::MainManager;

namespace {

MainManager& MM() { return MainManager::Instance(); }

// The exact order raised by a gain of 7. The number in parentheses is the event's int argument,
// which is the amount gained and not the new balance.
const std::vector<std::string> kBankAdd7 = {
    "onBaseResourceBankNoteNumChange", "mOnBaseResourceBankNoteNumChangeAdded(7)",
    "CallDeviceRedDotUpdate",          "CallAmbienceRedDotUpdate",
    "onMainPanelPaperNumChange(7)",    "CallCommonMapRedDotUpdate"};
// The gain series without its two events that carry an amount; a payment does not announce how
// much was spent.
const std::vector<std::string> kBankPay = {"onBaseResourceBankNoteNumChange", "CallDeviceRedDotUpdate",
                                           "CallAmbienceRedDotUpdate", "CallCommonMapRedDotUpdate"};
// Diamonds have a single event with an amount, the main panel's, and it comes late in the series.
const std::vector<std::string> kDiamondAdd7 = {"onBaseResourceDiamondNumChange", "CallTouristRedDotUpdate",
                                               "CallStallRedDotUpdate",          "CallEmployeeRedDotUpdate",
                                               "onMainPanelDiamondNumChange(7)", "CallCommonMapRedDotUpdate"};
// Again the gain series without the event that carries the amount.
const std::vector<std::string> kDiamondPay = {"onBaseResourceDiamondNumChange", "CallTouristRedDotUpdate",
                                              "CallStallRedDotUpdate", "CallEmployeeRedDotUpdate",
                                              "CallCommonMapRedDotUpdate"};
// Score touches the most red dots, and none of its events carries an amount.
const std::vector<std::string> kScoreAdd = {"onBaseResourceScoreNumChange", "CallTouristRedDotUpdate",
                                            "CallLevelRedDotUpdate",        "CallAdvertisingRedDotUpdate",
                                            "CallAmbienceRedDotUpdate",     "CallStallRedDotUpdate",
                                            "CallEmployeeRedDotUpdate",     "CallCommonMapRedDotUpdate",
                                            "CallHospitalityRedDotUpdate",  "CallMapIconRedDotUpdate"};
// Half of the gain series: spending score leaves the advertising, ambience, stall, hospitality and
// map icon dots alone.
const std::vector<std::string> kScorePay = {"onBaseResourceScoreNumChange", "CallTouristRedDotUpdate",
                                            "CallLevelRedDotUpdate", "CallEmployeeRedDotUpdate",
                                            "CallCommonMapRedDotUpdate"};

// Builds a new vector, so the shared series stay unchanged for the other tests.
template <class A, class B>
std::vector<std::string> Concat(const A& a, const B& b) {
  std::vector<std::string> out(a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

}  // namespace

TEST_F(EconomyTest, EveryCurrencyOperationRaisesItsSeriesWithTheNewBalance) {
  // Names the balance that a case expects to move; None stands for an item ID without a currency,
  // where all three must stay.
  enum Field { Bank, Diamond, Score, None };
  struct Case {
    const char* what;
    // Returns whether the call went as the case expects. The void calls return true, and the
    // refused ReduceItem is negated.
    std::function<bool()> op;
    Field field;
    // Signed change of the chosen balance, so payments are negative.
    int32_t delta;
    std::vector<std::string> events;
  };
  // A gain of zero is not skipped: it raises the full series with 0 as the amount.
  const std::vector<std::string> kBankAdd0 = {
      "onBaseResourceBankNoteNumChange", "mOnBaseResourceBankNoteNumChangeAdded(0)",
      "CallDeviceRedDotUpdate",          "CallAmbienceRedDotUpdate",
      "onMainPanelPaperNumChange(0)",    "CallCommonMapRedDotUpdate"};
  // The item IDs 1000, 1001 and 1002 must act exactly like the direct bank note, diamond and score
  // calls, events included. 1003 has no currency: adding it does nothing and paying with it fails.
  const std::vector<Case> cases = {
      {"AddBankNoteNum",
       [] {
         MM().AddBankNoteNum(7);
         return true;
       },
       Bank, 7, kBankAdd7},
      {"AddBankNoteNum(0)",
       [] {
         MM().AddBankNoteNum(0);
         return true;
       },
       Bank, 0, kBankAdd0},
      {"ReduceBankNoteNum", [] { return MM().ReduceBankNoteNum(7); }, Bank, -7, kBankPay},
      {"AddDiamondNum",
       [] {
         MM().AddDiamondNum(7);
         return true;
       },
       Diamond, 7, kDiamondAdd7},
      {"ReduceDiamondNum", [] { return MM().ReduceDiamondNum(7); }, Diamond, -7, kDiamondPay},
      {"AddScoreNum",
       [] {
         MM().AddScoreNum(7);
         return true;
       },
       Score, 7, kScoreAdd},
      {"ReduceScoreNum", [] { return MM().ReduceScoreNum(7); }, Score, -7, kScorePay},
      {"AddItem 1000",
       [] {
         MM().AddItem("1000", 7);
         return true;
       },
       Bank, 7, kBankAdd7},
      {"AddItem 1001",
       [] {
         MM().AddItem("1001", 7);
         return true;
       },
       Diamond, 7, kDiamondAdd7},
      {"AddItem 1002",
       [] {
         MM().AddItem("1002", 7);
         return true;
       },
       Score, 7, kScoreAdd},
      {"ReduceItem 1000", [] { return MM().ReduceItem("1000", 7); }, Bank, -7, kBankPay},
      {"ReduceItem 1001", [] { return MM().ReduceItem("1001", 7); }, Diamond, -7, kDiamondPay},
      {"ReduceItem 1002", [] { return MM().ReduceItem("1002", 7); }, Score, -7, kScorePay},
      {"AddItem 1003",
       [] {
         MM().AddItem("1003", 7);
         return true;
       },
       None,
       0,
       {}},
      {"ReduceItem 1003", [] { return !MM().ReduceItem("1003", 7); }, None, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Written straight to the fields, which raises nothing, and before the recorder exists. 100
    // leaves room for the payment of 7.
    Res() = {100, 100, 100};
    // Made anew for each case; its destructor takes the listeners off again, so one case's events
    // cannot reach the next case's log.
    EventRecorder rec;
    std::vector<game::BaseResourceData> seen;
    // Runs inside each raise and copies the balances at that moment. This catches an operation
    // that raises its events before storing the new balance.
    rec.onRaise = [&](const std::string&) { seen.push_back(Res()); };
    EXPECT_TRUE(c.op());
    EXPECT_EQ(rec.log, c.events);
    // The two balances that the case does not name must still be 100.
    const int32_t expect[3] = {c.field == Bank ? 100 + c.delta : 100, c.field == Diamond ? 100 + c.delta : 100,
                               c.field == Score ? 100 + c.delta : 100};
    EXPECT_EQ(Res().bankNoteNum, expect[0]);
    EXPECT_EQ(Res().diamondNum, expect[1]);
    EXPECT_EQ(Res().scoreNum, expect[2]);
    // The sum is enough here because a case moves at most one balance. Paying 7 diamonds must show
    // 293 at each raise, including the first.
    for (const auto& r : seen)
      EXPECT_EQ(r.bankNoteNum + r.diamondNum + r.scoreNum, 300 + c.delta) << "a listener saw the old balance";
  }
}

TEST_F(EconomyTest, PaymentsUpToTheBalanceAndNoFurther) {
  struct Case {
    const char* id;
    int32_t balance, pay;
    bool ok;
    int32_t after;
  };
  // Paying the exact balance is allowed, even 0 from 0. In the last row the true difference is
  // -4294967294, which would wrap to 2 in 32 bits and look affordable, so the comparison must not
  // overflow.
  const Case cases[] = {
      {"1000", 600, 600, true, 0},
      {"1000", 600, 601, false, 600},
      {"1000", 0, 0, true, 0},
      {"1001", 20, 20, true, 0},
      {"1001", 20, 21, false, 20},
      {"1001", 0, 1, false, 0},
      {"1002", 5, 5, true, 0},
      {"1002", 5, 6, false, 5},
      {"1000", INT32_MIN + 1, INT32_MAX, false, INT32_MIN + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.balance) + " - " + std::to_string(c.pay));
    // The three balances start equal, so a row need not say which one its ID uses.
    Res() = {c.balance, c.balance, c.balance};
    EventRecorder rec;
    EXPECT_EQ(MM().ReduceItem(c.id, c.pay), c.ok);
    // The IDs are C strings; without the std::string, == would compare pointers instead of text.
    const int32_t field = c.id == std::string("1000")   ? Res().bankNoteNum
                          : c.id == std::string("1001") ? Res().diamondNum
                                                        : Res().scoreNum;
    EXPECT_EQ(field, c.after);
    if (!c.ok) {
      EXPECT_TRUE(rec.log.empty()) << "a refused payment raises nothing";
    }
  }
}

TEST_F(EconomyTest, BalancesSaturateInsteadOfWrapping) {
  struct Case {
    int32_t start, add, expected;
  };
  // Both ends clamp: INT32_MAX - 5 plus 10 stops at INT32_MAX, and INT32_MIN + 1 less 5 stops at
  // INT32_MIN. Between them the sum is plain: 600 - 700 = -100.
  const Case adds[] = {
      {INT32_MAX - 5, 10, INT32_MAX},
      {INT32_MAX, INT32_MAX, INT32_MAX},
      {600, -700, -100},  // an unchecked negative gain lowers the balance, as it always did
      {INT32_MIN + 1, -5, INT32_MIN},
  };
  for (const auto& c : adds) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.add));
    for (const char* id : {"1000", "1001", "1002"}) {
      Res() = {c.start, c.start, c.start};
      MM().AddItem(id, c.add);
      const int32_t v = id == std::string("1000")   ? Res().bankNoteNum
                        : id == std::string("1001") ? Res().diamondNum
                                                    : Res().scoreNum;
      EXPECT_EQ(v, c.expected) << id;
    }
  }
  // A negative payment adds; it stops at the top as well.
  Res().bankNoteNum = 5;
  // INT32_MIN has no positive counterpart in 32 bits, so negating the payment there would
  // overflow. The true result, 5 + 2147483648, is above the maximum and clamps.
  EXPECT_TRUE(MM().ReduceBankNoteNum(INT32_MIN));
  EXPECT_EQ(Res().bankNoteNum, INT32_MAX);
}

TEST_F(EconomyTest, BuyingADeviceSetsTheGateToItsNumberAndRaisesTheSeries) {
  auto& gate = *Player().mapDatas[0]->gateDatas[0];
  // Puts the gate one level below the device bought next. Devices are stored by level, so index 2
  // holds level 3.
  game::GateSystem::SetGateToLv(gate, 2);
  auto& device = *gate.deviceItemDatas[2];
  // Stops the test if the tables change, since the later numbers depend on this level.
  ASSERT_EQ(device.gateLv, 3);
  const int32_t price = device.upgradePrice;
  std::vector<int32_t> told;
  // The gate's own listener list, separate from the event bus that the recorder watches.
  gate.AddEvent([&](int32_t level) { told.push_back(level); });

  EventRecorder rec;
  ASSERT_TRUE(MM().UpgradeGateDevice(device));
  EXPECT_EQ(gate.level, 3);
  EXPECT_EQ(told, std::vector<int32_t>{3});
  EXPECT_EQ(device.status, 1);
  // The new player starts with 600 bank notes.
  EXPECT_EQ(Res().bankNoteNum, 600 - price);
  EXPECT_EQ(Res().scoreNum, 5);
  EXPECT_TRUE(game::GateSystem::Instance().virtualCameraMove);
  // The order of the purchase: the payment, then the score reward, then the gate events. Raising
  // the gate events earlier would tell listeners of a level not yet paid for.
  auto expected = Concat(kBankPay, kScoreAdd);
  for (const char* e : {"onGateChange", "mOnGateChange", "aOnGateChange", "onGateChangeToNet(1)"})
    expected.push_back(e);
  EXPECT_EQ(rec.log, expected);

  // The level is the device's number, not the old level plus one.
  auto& device6 = *gate.deviceItemDatas[5];
  // Jumps from level 3 to 6, leaving out 4 and 5, and is paid from what the first purchase left.
  ASSERT_TRUE(MM().UpgradeGateDevice(device6));
  EXPECT_EQ(gate.level, 6);
}

TEST_F(EconomyTest, ADeviceThatCannotBePaidOrPlacedChangesNothing) {
  auto& gate = *Player().mapDatas[0]->gateDatas[0];
  auto& device = *gate.deviceItemDatas[1];
  // One bank note short, the closest balance that must be refused.
  Res().bankNoteNum = device.upgradePrice - 1;
  {
    EventRecorder rec;
    EXPECT_FALSE(MM().UpgradeGateDevice(device));
    EXPECT_TRUE(rec.log.empty());
  }
  EXPECT_FALSE(game::GateSystem::Instance().virtualCameraMove);
  EXPECT_EQ(gate.level, 1);
  EXPECT_EQ(device.status, 0);

  // A device naming a map or gate the player does not have is refused before any payment.
  Res().bankNoteNum = 600;
  // The first pair has an unknown map, the second a known map with an unknown gate.
  for (auto [map, position] : {std::pair{9, 1}, std::pair{1, 42}}) {
    // A copy, so the wrong map and gate do not reach the player's real device.
    game::DeviceItemData stray = device;
    stray.mapIndex = map;
    stray.gatePosition = position;
    EventRecorder rec;
    eng::Log::StartCapture();
    EXPECT_FALSE(MM().UpgradeGateDevice(stray));
    eng::Log::StopCapture();
    EXPECT_TRUE(rec.log.empty());
    // The player could pay here, so an unchanged balance shows that the target is looked up before
    // the money is taken.
    EXPECT_EQ(Res().bankNoteNum, 600);
    EXPECT_FALSE(game::GateSystem::Instance().virtualCameraMove);
  }
}

TEST_F(EconomyTest, HiringSetsTheEmployeeAndRunsItsListeners) {
  // UnlockEmployee counts maps and employees from 1, so (2, 3) is map index 1 and employee index
  // 2.
  auto& e = *Player().mapDatas[1]->employeeDatas[2];
  int calls = 0;
  e.AddUnlockEvent([&] { ++calls; });
  MM().UnlockEmployee(2, 3);
  EXPECT_TRUE(e.isUnlock);
  EXPECT_EQ(calls, 1);
  // The setter notifies whatever the value, so hiring twice notifies twice.
  MM().UnlockEmployee(2, 3);
  EXPECT_EQ(calls, 2);
  eng::Log::StartCapture();
  // Zero and past the end, for the map and for the employee. Each call must log exactly one entry
  // and touch no record.
  for (auto [map, index] : {std::pair{0, 1}, std::pair{5, 1}, std::pair{1, 0}, std::pair{1, 9}})
    MM().UnlockEmployee(map, index);
  eng::Log::StopCapture();
  EXPECT_EQ(eng::Log::Entries().size(), 4u);
}

TEST_F(EconomyTest, CrossingTimes) {
  struct Case {
    const char* what;
    bool hired;
    std::vector<game::EntryData> entries;
    bool supervision, welfare;
    std::vector<std::pair<bool, float>> posts;  // set up, accelerate percent
    bool inReview;
    float expected;
  };
  // Additions are shares of the 10 s base and are summed, not compounded. Supervision with the 4%
  // trait: 10 - 1.0 - 0.4 - 0.5 = 8.1, as supervision halves the gain of 10 alone. Of the posts,
  // the 2.5% one takes 0.25 s and the 50% one is not set up. In review the result is 1.0 whatever
  // the boosts.
  const std::vector<Case> cases = {
      {"no boost", true, {}, false, false, {}, false, 9.0f},
      {"supervision", true, {}, true, false, {}, false, 8.5f},
      {"supervision + welfare", true, {}, true, true, {}, false, 5.5f},
      {"not hired, welfare only", false, {}, false, true, {}, false, 7.0f},
      {"not hired, supervision adds nothing", false, {}, true, false, {}, false, 10.0f},
      {"trait entry (S grade, 4%)", true, {{"1001", 2}}, false, false, {}, false, 8.6f},
      {"supervision halves g only, not the entries", true, {{"1001", 2}}, true, false, {}, false, 8.1f},
      {"an unknown trait adds nothing", true, {{"9999", 0}}, false, false, {}, false, 9.0f},
      {"posts count once set up", true, {}, false, false, {{true, 2.5f}, {false, 50.0f}}, false, 8.75f},
      {"in review", true, {}, true, true, {}, true, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A map built by hand, so the shipped tables cannot shift the results; the boosts are still
    // read from the player.
    game::MapData map;
    map.mapIndex = 1;
    auto e = std::make_shared<game::EmployeeData>();
    e->isUnlock = c.hired;
    e->crossSpeedGain = 10;
    e->entryList = c.entries;
    // The blank first record would show a wrong index: gate 2 has to read index 1.
    map.employeeDatas = {std::make_shared<game::EmployeeData>(), e};  // gate 2's employee
    map.ambienceDatas = {std::make_shared<game::AmbienceData>()};
    for (auto [setUp, accelerate] : c.posts) {
      auto h = std::make_shared<game::HospitalityData>();
      h->isUnlock = setUp;
      h->accelerate = accelerate;
      map.hospitalityDatas.push_back(h);
    }
    Player().supervisionPopupData->accelerationSecond = c.supervision ? 60 : 0;
    Player().welfarePopupData->gateAccelerateSecond = c.welfare ? 60 : 0;
    // A static setting, so each case writes it; otherwise the value of the case before would carry
    // over.
    game::GameSetting::inReview = c.inReview;
    eng::Log::StartCapture();
    EXPECT_FLOAT_EQ(MM().GetCrossTime(map, 2, 10), c.expected);
    eng::Log::StopCapture();
    // The default ambience record adds nothing, which keeps it out of the expected times above.
    EXPECT_FLOAT_EQ(MM().GetAmbienceCrossTimeAddition(map, 2), 0.0f);
  }
  // A gate without an employee record shortens nothing and reads nothing out of range.
  game::MapData empty;
  eng::Log::StartCapture();
  EXPECT_FLOAT_EQ(MM().GetEmployeeCrossTimeAddition(empty, 1), 0.0f);
  eng::Log::StopCapture();
}

TEST_F(EconomyTest, CrossingFees) {
  struct Case {
    int32_t earning;
    bool wave, doubling;
    int32_t fee;
  };
  // Rounding comes once, at the end: 7 with both boosts is 15, whereas doubling the already
  // rounded wave fee of 8 would give 16.
  const Case cases[] = {
      {7, false, false, 7},
      {7, true, false, 8},
      {7, false, true, 14},
      {7, true, true, 15},
      {0, true, true, 0},
      {5, true, false, 6},
      // Beyond the int32 range the float product would be undefined to convert: it saturates.
      {INT32_MAX, false, true, INT32_MAX},
      {INT32_MIN, true, false, INT32_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.earning) + (c.wave ? " wave" : "") + (c.doubling ? " doubling" : ""));
    // One second left is enough, as the boost applies for any time above zero.
    Player().welfarePopupData->incomeDoubleSecond = c.doubling ? 1 : 0;
    // The addition is a fraction of the fee, so 1.0 means another 100%.
    EXPECT_FLOAT_EQ(MM().GetWelfareCrossCostAddition(), c.doubling ? 1.0f : 0.0f);
    EXPECT_EQ(MM().GetCrossFee(c.earning, c.wave), c.fee);
  }
}
