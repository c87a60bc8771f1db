/*
 * Checks the event bus, the singleton registry under it and the parsing of game options. Listeners
 * are registered under an event name with a target pointer and a method name, and that pair is
 * what removal looks for. CallEvent runs the listeners in the order they were added, and the tests
 * record this in the calls vector. The bus is itself a singleton, so the fixture destroys all
 * singletons before and after a test to start from an empty bus.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/event_service.h"
#include "app/game_setting.h"
#include "engine/log.h"

using game::EventService;

namespace {
class EventBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game::SingletonRegistry::ResetAll();
    eng::Log::StartCapture();
  }
  void TearDown() override {
    eng::Log::StopCapture();
    game::SingletonRegistry::ResetAll();
  }
  // Fetches the instance at each call instead of keeping a reference, as a ResetAll in between
  // would leave that dangling.
  EventService& bus() { return EventService::Instance(); }
  std::vector<std::string> calls;
  // Only the addresses matter, as identities of two listeners; the values are never read.
  int a = 0, b = 0;  // listener targets
};
}  // namespace

// Both forms of the call must look the name up without inserting it, or a mere raise would leave
// an entry behind.
TEST_F(EventBusTest, RaisingAnUnknownNameDoesNothingAndAddsNoEntry) {
  bus().CallEvent("X");
  bus().CallEvent("X", 5);
  EXPECT_FALSE(bus().HasEntry("X"));
}

// The int listener comes first and fixes the kind. The listener without an argument is refused
// with a log message, and the raise without an argument reaches nobody, so "int 5" is the only
// call.
TEST_F(EventBusTest, KindIsFixedByTheFirstRegistration) {
  bus().Listen("X", &a, "onInt", [this](int v) { calls.push_back("int " + std::to_string(v)); });
  bus().Listen("X", &b, "onNone", [this] { calls.push_back("none"); });
  bus().CallEvent("X");
  bus().CallEvent("X", 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"int 5"}));
  EXPECT_EQ(bus().ListenerCount("X"), 1u);
  EXPECT_TRUE(eng::Log::Contains("another argument kind"));
}

TEST_F(EventBusTest, DuplicatesRemovalAndEmptiedEntries) {
  auto fn = [this] { calls.push_back("a"); };
  bus().Listen("Y", &a, "op", fn);
  // Equal registrations are kept, not merged, so one raise calls fn twice and one removal takes
  // away just one of them.
  bus().Listen("Y", &a, "op", fn);
  bus().CallEvent("Y");
  EXPECT_EQ(calls.size(), 2u);
  bus().RemoveEvent("Y", &a, "op");
  calls.clear();
  bus().CallEvent("Y");
  EXPECT_EQ(calls.size(), 1u);
  bus().RemoveEvent("Y", &a, "op");
  bus().RemoveEvent("Y", &a, "op");  // nothing left: no effect
  EXPECT_TRUE(bus().HasEntry("Y"));
  // The emptied entry still remembers its kind, so an int listener is refused even though no
  // listener is left.
  bus().Listen("Y", &b, "int", [](int) {});  // other kind: still ignored
  EXPECT_EQ(bus().ListenerCount("Y"), 0u);
  bus().Listen("Y", &b, "none", fn);
  EXPECT_EQ(bus().ListenerCount("Y"), 1u);
}

// Removal compares target and method name, not the function. Of the two "op" entries for a, the
// later goes; the one for b has another target and keeps its place.
TEST_F(EventBusTest, RemoveTakesTheLastAddedEqualRegistration) {
  bus().Listen("Z", &a, "op", [this] { calls.push_back("first"); });
  bus().Listen("Z", &b, "op", [this] { calls.push_back("other"); });
  bus().Listen("Z", &a, "op", [this] { calls.push_back("second"); });
  bus().RemoveEvent("Z", &a, "op");
  bus().CallEvent("Z");
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "other"}));
}

TEST_F(EventBusTest, ChangesDuringARaiseTakeEffectFromTheNextRaise) {
  bus().Listen("E", &a, "adder", [this] {
    calls.push_back("adder");
    // The first raise works on the listeners present when it began: "late" isn't called yet, and
    // "victim" still is although it has just been removed.
    bus().Listen("E", &b, "late", [this] { calls.push_back("late"); });
    bus().RemoveEvent("E", &b, "victim");
  });
  bus().Listen("E", &b, "victim", [this] { calls.push_back("victim"); });
  bus().CallEvent("E");
  EXPECT_EQ(calls, (std::vector<std::string>{"adder", "victim"}));
  calls.clear();
  // Without this, the second raise would run the adder again and register a second "late".
  bus().RemoveEvent("E", &a, "adder");
  bus().CallEvent("E");
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
}

TEST_F(EventBusTest, AThrowingListenerStopsTheRestAndReachesTheRaiser) {
  bus().Listen("T", &a, "one", [this](int) { calls.push_back("one"); });
  bus().Listen("T", &a, "boom", [](int) { throw std::runtime_error("boom"); });
  bus().Listen("T", &a, "three", [this](int) { calls.push_back("three"); });
  // The exception isn't swallowed by the bus: "one" has run, "three" never does, and the raiser
  // has to handle it.
  EXPECT_THROW(bus().CallEvent("T", 1), std::runtime_error);
  EXPECT_EQ(calls, (std::vector<std::string>{"one"}));
}

TEST_F(EventBusTest, EventConstantsEqualTheirNames) {
  EXPECT_STREQ(game::Events::onGateChange, "onGateChange");
  EXPECT_STREQ(game::Events::mOnBaseResourceBankNoteNumChangeAdded, "mOnBaseResourceBankNoteNumChangeAdded");
  EXPECT_STREQ(game::Events::CallCommonMapRedDotUpdate, "CallCommonMapRedDotUpdate");
}

TEST(SingletonTest, ResetDestroysNewestFirstAndAFailedConstructorIsRetried) {
  // Static because member functions of a local class can't use the automatic variables of the
  // enclosing function.
  static std::vector<std::string> order;
  static int attempts = 0;
  struct First : game::Singleton<First> { ~First() { order.push_back("first"); } };
  struct Second : game::Singleton<Second> { ~Second() { order.push_back("second"); } };
  struct Flaky : game::Singleton<Flaky> {
    Flaky() { if (++attempts == 1) throw std::runtime_error("not yet"); }
  };
  // Destroys singletons left by earlier tests; order is cleared after that, so only the
  // destructions below are recorded.
  game::SingletonRegistry::ResetAll();
  order.clear();
  First::Instance();
  Second::Instance();
  EXPECT_EQ(&First::Instance(), &First::Instance());
  EXPECT_THROW(Flaky::Instance(), std::runtime_error);
  // A constructor that throws leaves no instance registered, so the next Instance call constructs
  // again and succeeds on the second attempt.
  EXPECT_FALSE(Flaky::Exists());
  EXPECT_NO_THROW(Flaky::Instance());
  game::SingletonRegistry::ResetAll();
  // Reverse order of creation lets a singleton still use, in its destructor, the ones made before
  // it.
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
  EXPECT_FALSE(First::Exists());
}

TEST(GameSettingTest, OptionsSetTheirSettingsAndRejectBadValues) {
  game::GameSetting::Reset();
  std::string err;
  EXPECT_TRUE(game::GameSetting::SetOption("login-type", "0", err));
  EXPECT_EQ(game::GameSetting::loginType, game::LoginType::local);
  EXPECT_TRUE(game::GameSetting::SetOption("map-index", "1", err));
  EXPECT_EQ(game::GameSetting::mapIndex, 1);
  EXPECT_TRUE(game::GameSetting::SetOption("open-guide", "0", err));
  EXPECT_FALSE(game::GameSetting::openGuide);
  // One value outside the accepted login types, one that isn't a number, one that isn't a switch
  // value, and one unknown option name.
  for (auto [flag, value] : std::vector<std::pair<const char*, const char*>>{
           {"login-type", "7"}, {"map-index", "x"}, {"open-guide", "maybe"}, {"no-such", "1"}}) {
    // Emptied so that the message checked below must come from this option, not from the previous
    // one.
    err.clear();
    EXPECT_FALSE(game::GameSetting::SetOption(flag, value, err)) << flag;
    EXPECT_FALSE(err.empty());
  }
  game::GameSetting::Reset();
  EXPECT_EQ(game::GameSetting::loginType, game::LoginType::deviceUID);
  EXPECT_TRUE(game::GameSetting::openGuide);
}

TEST_F(EventBusTest, ASubscriptionHandleRemovesItsOwnRegistrationOnlyAndSurvivesABusReset) {
  {
    // Both registrations share the event and the method name and differ only in the target. When
    // the handle is destroyed at the end of the block, a's goes and b's stays, so the second raise
    // yields just "b 2".
    eng::Subscription s = bus().Subscribe("X", &a, "op", [this](int v) { calls.push_back("a " + std::to_string(v)); });
    bus().Listen("X", &b, "op", [this](int v) { calls.push_back("b " + std::to_string(v)); });
    bus().CallEvent("X", 1);
  }  // the handle goes with its holder
  bus().CallEvent("X", 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a 1", "b 1", "b 2"}));

  eng::Subscription late = bus().Subscribe("Y", &a, "op", [this] { calls.push_back("y"); });
  // The handle outlives its bus here. Its Reset must not go through Instance, which would create a
  // new bus; the Exists check below would then fail.
  game::SingletonRegistry::ResetAll();
  late.Reset();  // the bus it came from is gone: nothing to remove, nothing created
  EXPECT_FALSE(EventService::Exists());
}
