// The network session: data-change events become uploads, held back while their tutorial runs,
// and a re-login re-sends the whole state in 19 steps of 0.5 s game time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/event_service.h"
#include "app/events.h"
#include "app/game_setting.h"
#include "app/singleton.h"
#include "config/config_service.h"
#include "config/tables.h"
#include "economy/data_manager.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "facilities/game_event_system.h"
#include "facilities/game_gain_event_system.h"
#include "net/handle_manager.h"
#include "net/my_socket_base.h"
#include "net/net_system.h"
#include "pb_cs_bag.pb.h"
#include "server_mode_fixture.h"

namespace {

// Drives the game's network session without a real server: a sink on the sender records each
// upload's command and body, and downloads are fed by hand through a HandleManager. SetUp leaves a
// logged-in player whose first download has ended, so the tests start with empty recordings but
// with entries already at 1. From there they raise events through Raise, or step the resend with
// AdvanceSendAll, and compare what reached sent and bodies. The network system, player data and
// login settings are reached through singletons and statics, so the order of changing a setting
// and calling InitSystem or raising an event matters.
class NetSessionTest : public nettest::ServerModeTest {
 protected:
  void SetUp() override {
    ServerModeTest::SetUp();
    auto& net = game::NetSystem::Instance();
    // The span only views the bytes, so each body is copied out for parsing after the call. The
    // lambda captures this and must not be called once the fixture is gone.
    net.sender.sink = [this](int32_t cmd, std::span<const uint8_t> body) {
      sent.push_back(cmd);
      bodies.emplace_back(body.begin(), body.end());
    };
    net.onFinishReceiveData = [this] { ++entries; };  // no scene to enter
    net.InitSystem();
    // A new player's download, every record empty.
    game::HandleManager hm;
    hm.RegisterGameHandlers();
    hm.OnReceiveMessage(205, {});  // the login reply comes first
    for (int32_t cmd : nettest::kDownload) hm.OnReceiveMessage(cmd, {});
    // Whatever the login and download sent is dropped, so a test sees its own uploads only. The
    // entries counter is left alone.
    sent.clear();
    bodies.clear();
  }
  static game::PlayerData& P() { return *game::DataManager::Instance().playerData; }
  static void Raise(const char* e) { game::EventService::Instance().CallEvent(e); }
  static void Raise(const char* e, int32_t map) { game::EventService::Instance().CallEvent(e, map); }

  // Filled in step with bodies by the sink, but some tests clear sent alone; after that the
  // indexes no longer match and only the last elements belong together.
  std::vector<int32_t> sent;
  std::vector<std::string> bodies;
  int entries = 0;
};

TEST_F(NetSessionTest, LocalModeSendsNothing) {
  game::NetSystem::Instance().InitSystem();  // re-registers nothing in local mode
  // SetUp and the call above have already initialised the session under the earlier login type, so
  // the test shows that going local silences a session that was set up before.
  game::GameSetting::loginType = game::LoginType::local;
  game::NetSystem::Instance().InitSystem();
  Raise(game::Events::onBaseResourceBankNoteNumChange);
  Raise(game::Events::CallGuideUpdate);
  EXPECT_TRUE(sent.empty());
}

// Each row runs through three states of its tutorial record: 2 holds the upload back, 3 lets it
// out, and 1 lets it out once openGuide is false. The held upload is dropped from the recording's
// view, since moving to 3 sends nothing until the event fires again.
TEST_F(NetSessionTest, TutorialGuards) {
  game::GameSetting::openGuide = true;
  struct Case {
    int32_t game::GuideData::*field;
    const char* event;
    int32_t map;  // 0: no argument
    int32_t cmd;
  };
  const std::vector<Case> cases = {
      {&game::GuideData::firstEnterGameGuide, game::Events::onBaseResourceBankNoteNumChange, 0, 1411},
      {&game::GuideData::firstEnterGameGuide, game::Events::onGateChangeToNet, 1, 1412},
      {&game::GuideData::firstEnterGameGuide, game::Events::onTouristDataChange, 0, 1413},
      {&game::GuideData::firstEnterGameGuide, game::Events::onCurrentMissionChange, 0, 810},
      {&game::GuideData::welfareSystemGuide, game::Events::onWelfareInfoChange, 0, 1512},
      {&game::GuideData::employeeSystemGuide, game::Events::onEmployeeInfoChange, 1, 1515},
      {&game::GuideData::advertisingSystemGuide, game::Events::onTotalAdNumChange, 0, 1517},
      {&game::GuideData::advertisingSystemGuide, game::Events::onAdvertisingInfoChange, 1, 1530},
      {&game::GuideData::ambienceSystemGuide, game::Events::onAmbienceInfoChange, 1, 1531},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cmd);
    // Map 0 picks the overload without an argument, so a per-map event needs a nonzero map in its
    // row.
    auto fire = [&] { c.map ? Raise(c.event, c.map) : Raise(c.event); };
    (*P().guideData).*c.field = 2;
    sent.clear();
    fire();
    EXPECT_TRUE(sent.empty());
    (*P().guideData).*c.field = 3;
    fire();
    EXPECT_EQ(sent, std::vector<int32_t>{c.cmd});
    // With tutorials off, a record left pending holds nothing back.
    (*P().guideData).*c.field = 1;
    game::GameSetting::openGuide = false;
    sent.clear();
    fire();
    EXPECT_EQ(sent, std::vector<int32_t>{c.cmd});
    // Must be on again before the next row, whose first check expects the record at 2 to hold the
    // upload back.
    game::GameSetting::openGuide = true;
  }
  // No tutorial record: everything goes.
  P().guideData.reset();
  sent.clear();
  Raise(game::Events::onBaseResourceBankNoteNumChange);
  EXPECT_EQ(sent, std::vector<int32_t>{1411});
  // Unguarded: a stall of map 2 goes while the first-entry tutorial runs.
  P().guideData = std::make_shared<game::GuideData>();
  P().guideData->firstEnterGameGuide = 2;
  sent.clear();
  Raise(game::Events::onStallInfoChange, 2);
  EXPECT_EQ(sent, std::vector<int32_t>{1532});
  pb_cs_bag::ReqUpdateBoothModule booth;
  // The loop never clears bodies, so back() is used to get the newest upload.
  ASSERT_TRUE(booth.ParseFromString(bodies.back()));
  EXPECT_EQ(booth.maplist(0).mapindex(), 2u);
}

TEST_F(NetSessionTest, OneBanknoteChangeSendsTheWholeTriple) {
  P().guideData->firstEnterGameGuide = 3;
  P().ResouceData->bankNoteNum = 700;
  P().ResouceData->diamondNum = 5;
  P().ResouceData->scoreNum = 9;
  Raise(game::Events::onBaseResourceBankNoteNumChange);
  // An ASSERT, because bodies.back() below needs at least one recorded upload.
  ASSERT_EQ(sent, std::vector<int32_t>{1411});
  pb_cs_bag::ReqUpdateBagInfo bag;
  ASSERT_TRUE(bag.ParseFromString(bodies.back()));
  EXPECT_EQ(bag.banknotenum(), 700u);
  EXPECT_EQ(bag.diamondnum(), 5u);
  EXPECT_EQ(bag.scorenum(), 9u);
}

TEST_F(NetSessionTest, PerMapEventsForUnknownMapsAreDropped) {
  // Covers zero, a negative index and one past the player's maps. Besides sending nothing, the
  // drop must leave a log entry.
  for (int32_t map : {0, -1, 99}) {
    Raise(game::Events::onStallInfoChange, map);
    Raise(game::Events::onHospitalityInfoChange, map);
  }
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(eng::Log::Contains("which the player does not have"));
}

TEST_F(NetSessionTest, ResendRunsNineteenStepsHalfASecondApart) {
  // Puts all five tutorial records at 3, the value at which TutorialGuards sees uploads pass, so
  // that every step has something to send.
  for (int32_t game::GuideData::*f : {&game::GuideData::firstEnterGameGuide, &game::GuideData::employeeSystemGuide,
                  &game::GuideData::advertisingSystemGuide, &game::GuideData::welfareSystemGuide,
                  &game::GuideData::ambienceSystemGuide})
    (*P().guideData).*f = 3;
  auto& net = game::NetSystem::Instance();
  const int maps = static_cast<int>(P().mapDatas.size());
  net.StartSendAll();
  // Step in 1/16 s (exact in binary): a step fires at every 8th frame.
  std::vector<std::pair<int, std::vector<int32_t>>> fired;
  // 19 steps of 8 frames end at frame 152, which is 9.5 s. The other 48 frames, 3 s, show that no
  // further step follows.
  for (int frame = 1; frame <= 200; ++frame) {
    sent.clear();
    net.AdvanceSendAll(1.0f / 16.0f);
    if (!sent.empty()) fired.push_back({frame, sent});
  }
  EXPECT_FALSE(net.SendAllRunning());
  const std::vector<int32_t> order = {221,  311,  810,  1411, 1412, 1413, 1530, 1510, 1511, 1512,
                                      1513, 1514, 1515, 1516, 1517, 1531, 1533, 1532, 1610};
  ASSERT_EQ(fired.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    SCOPED_TRACE(order[i]);
    EXPECT_EQ(fired[i].first, static_cast<int>(8 * (i + 1)));  // 0.5 s, 1 s, ... 9.5 s
    EXPECT_EQ(fired[i].second.front(), order[i]);
    const bool perMap = order[i] == 1412 || order[i] == 1530 || order[i] == 1515 || order[i] == 1531 ||
                        order[i] == 1533 || order[i] == 1532;
    if (perMap) {
      // These commands carry one map per upload, so a single step sends as many uploads as the
      // player has maps, all in the same frame.
      EXPECT_EQ(static_cast<int>(fired[i].second.size()), maps);
    }
  }
}

TEST_F(NetSessionTest, ASecondStartBeginsTheResendAgain) {
  auto& net = game::NetSystem::Instance();
  net.StartSendAll();
  // 24 frames of 1/16 s are 1.5 s, so a resend that merely went on would next send 1411, the
  // fourth command, and not 221.
  for (int i = 0; i < 24; ++i) net.AdvanceSendAll(1.0f / 16.0f);  // three steps out
  net.StartSendAll();
  sent.clear();
  int steps = 0;
  for (int i = 0; i < 200; ++i) {
    const size_t before = sent.size();
    net.AdvanceSendAll(1.0f / 16.0f);
    if (sent.size() != before) ++steps;
  }
  EXPECT_EQ(sent.front(), 221);
  // An upper bound, because this counts frames that sent something, and here the tutorial records
  // are not set to 3 first; a step that sends nothing goes uncounted.
  EXPECT_LE(steps, game::NetSystem::kSendAllSteps);
  EXPECT_EQ(net.sendAllCount, 2);
}

TEST_F(NetSessionTest, EveryDownloadEndRebuildsIncidentsAndWavesAndEntersTheGame) {
  auto& net = game::NetSystem::Instance();
  ASSERT_EQ(entries, 1);
  ASSERT_FALSE(P().gameEventDatas.empty());
  ASSERT_FALSE(P().gameGainEventDatas.empty());
  const auto firstEvent = P().gameEventDatas.front();
  const auto firstWave = P().gameGainEventDatas.front();
  // Shortens the list on purpose, so the size check below passes only if the end of the download
  // rebuilt it.
  P().gameEventDatas.pop_back();
  game::HandleManager hm;
  hm.RegisterGameHandlers();
  // Command 104 with an empty body ends a download by itself; the records need not be sent again.
  hm.OnReceiveMessage(104, {});
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(net.finishCount, 2);
  EXPECT_TRUE(net.loginFlag);
  EXPECT_EQ(P().gameEventDatas.size(), game::GameEventSystem::Instance().CreateOriGameEventData().size());
  EXPECT_NE(P().gameEventDatas.front(), firstEvent);
  EXPECT_NE(P().gameGainEventDatas.front(), firstWave);
}

TEST_F(NetSessionTest, ServerModeStartsTheConnectionAtInitLocalModeDoesNot) {
  auto& net = game::NetSystem::Instance();
  ASSERT_TRUE(net.socketBase);
  EXPECT_EQ(net.socketBase->connectCount, 1);
  EXPECT_EQ(net.socketBase->wsUrl, game::GameSetting::socketProductionIP);
  // Drops the socket made in SetUp; otherwise the last check would find that one and say nothing
  // about local mode.
  net.socketBase.reset();
  game::GameSetting::loginType = game::LoginType::local;
  net.InitSystem();
  EXPECT_FALSE(net.socketBase);
}

}  // namespace
