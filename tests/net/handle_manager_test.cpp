// Incoming dispatch and the setters of the server's records: routing by command id, the local
// defaults of empty bodies, and records with bad ids, levels and map numbers refused or clamped
// without a crash and without leaving half a state.
#include <gtest/gtest.h>

#include <google/protobuf/message_lite.h>

#include <functional>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "app/events.h"
#include "app/game_setting.h"
#include "app/singleton.h"
#include "config/config_service.h"
#include "config/tables.h"
#include "economy/data_manager.h"
#include "economy/guide_record_hooks.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/subscription.h"
#include "facilities/advertising_contract_system.h"
#include "net/handle_manager.h"
#include "net/my_socket_base.h"
#include "net/net_system.h"
#include "net/ranking_system.h"
#include "server_mode_fixture.h"

namespace {

using game::ConfigService;
using game::DataManager;
using game::PlayerData;
using nettest::kDownload;

// Puts a HandleManager in the state it has just after an answered login. Tests push message bodies
// straight into it, with no socket, and then read the player data, the log or the events.
class HandleManagerTest : public nettest::ServerModeTest {
 protected:
  void SetUp() override {
    ServerModeTest::SetUp();
    // Message 104 ends the download and calls this callback. The empty one lets the tests send 104
    // without starting the rest of the game.
    game::NetSystem::Instance().onFinishReceiveData = [] {};  // no scene to enter
    hm.RegisterGameHandlers();
    // Without this reply the manager drops the records that follow, and nearly all tests below
    // would see an empty player.
    Raw(205, "");  // the server has answered the login: its records count
  }

  // Messages can replace whole records and lists. A reference taken through P() is good until the
  // next message that touches the same data; after that, go through P() again.
  static PlayerData& P() { return *DataManager::Instance().playerData; }
  // The whole player as JSON text, so a test can show that nothing at all changed with one string
  // comparison.
  static std::string State() { return nlohmann::json(P()).dump(); }

  // The handler gets a view of the bytes, not a copy, so the body must stay alive until the call
  // returns.
  void Raw(int32_t cmd, const std::string& body) {
    hm.OnReceiveMessage(cmd, {reinterpret_cast<const uint8_t*>(body.data()), body.size()});
  }
  void Send(int32_t cmd, const google::protobuf::MessageLite& m) { Raw(cmd, m.SerializeAsString()); }
  // A new player's download: every record empty.
  void FreshDownload() {
    // The order of kDownload matters: the maps of 1402 have to exist before the per-map records
    // such as 1505 and 1520 can be filled.
    for (int32_t cmd : kDownload) Raw(cmd, "");
  }
  // Counts log entries, not occurrences: an entry that contains the fragment twice counts once. It
  // looks at everything logged since the last Clear, so a check for exactly one may need a Clear
  // first.
  static int Count(const std::string& fragment) {
    int n = 0;
    for (const auto& e : eng::Log::Entries())
      if (e.text.find(fragment) != std::string::npos) ++n;
    return n;
  }
  template <class Table>
  static std::vector<std::string> IdsOfMap(const std::unique_ptr<Table>& table, int32_t map) {
    std::vector<std::string> ids;
    for (const auto& row : table->GetDataList())
      if (row.mapIndex == map) ids.push_back(row.id);
    return ids;
  }

  game::HandleManager hm;
};

// Unknown commands must be ignored with a filled body as well as with an empty one, since an empty
// body is what triggers the local defaults of a known record.
TEST_F(HandleManagerTest, IdsOutsideTheTableChangeNothing) {
  FreshDownload();
  const std::string before = State();
  pb_cs_bag::RepBagInfo bag;
  bag.set_banknotenum(5);
  // Upload numbers such as 1510 and 1515, the neighbours of the download ranges (1508, 1519, 1524,
  // 1601), zero, negatives and the largest int32. A lookup by offset or by absolute value would go
  // wrong on one of these.
  for (int32_t cmd : {1508, 1510, 1511, 1515, 1519, 1524, 1601, 0, -1, -1401, 2147483647}) {
    SCOPED_TRACE(cmd);
    Send(cmd, bag);
    Raw(cmd, "");
    EXPECT_EQ(State(), before);
  }
}

// A server with nothing stored sends empty bodies, and the client then has to build a playable
// start by itself: 600 banknotes, the first guide pending, and lists filled from the tables.
TEST_F(HandleManagerTest, EmptyBodiesGiveTheLocalDefaults) {
  std::vector<std::string> events;
  // Subscribed before the download, because the events fire while the records are being handled.
  auto s1 = game::EventService::Instance().Subscribe(game::Events::onTouristDataChange, this, "t",
                                                     [&] { events.push_back("tourist"); });
  auto s2 = game::EventService::Instance().Subscribe(game::Events::onEmployeeInfoChange, this, "e",
                                                     [&](int32_t m) { events.push_back("employee" + std::to_string(m)); });
  // A value to lose: with the list empty beforehand, an ignored 223 and one that clears the list
  // would look the same.
  game::RankingSystem::Instance().likedSidList = {7};
  FreshDownload();

  PlayerData& p = P();
  // The lines below dereference these pointers, so a missing record has to stop the test here and
  // not crash it.
  ASSERT_TRUE(p.ResouceData);
  EXPECT_EQ(p.ResouceData->bankNoteNum, 600);
  EXPECT_EQ(p.ResouceData->diamondNum, 0);
  EXPECT_EQ(p.ResouceData->scoreNum, 0);
  EXPECT_EQ(p.totalAdNum, 0);
  ASSERT_TRUE(p.settingData && p.missionData && p.awardPopupData && p.welfarePopupData && p.sponsorData &&
              p.supervisionPopupData && p.diamondGainPopupData && p.guideData);
  EXPECT_EQ(p.guideData->firstEnterGameGuide, 1);
  EXPECT_EQ(p.diamondGainPopupData->maxNum, 20);
  EXPECT_FALSE(p.achievementDatas.empty());
  EXPECT_FALSE(p.tourisDatas.empty());
  EXPECT_FALSE(p.quickSpotLevelDatas.empty());
  ASSERT_FALSE(p.mapDatas.empty());
  for (const auto& map : p.mapDatas) {
    EXPECT_FALSE(map->gateDatas.empty());
    EXPECT_FALSE(map->advertisingDatas.empty()) << map->mapIndex;
  }
  // 223 empty: the liked list stays.
  EXPECT_EQ(game::RankingSystem::Instance().likedSidList, std::vector<int32_t>{7});
  // The tourist record 1403 comes before the staff record 1505, so its event is first. After it
  // comes one employee event for each map, in map order and carrying the map number.
  std::vector<std::string> want = {"tourist"};
  for (const auto& map : p.mapDatas) want.push_back("employee" + std::to_string(map->mapIndex));
  EXPECT_EQ(events, want);
  EXPECT_TRUE(game::NetSystem::Instance().loginFlag);
  EXPECT_EQ(game::NetSystem::Instance().finishCount, 1);
}

// No FreshDownload here: after SetUp the player has no maps. That happens when the per-map records
// arrive before 1402 or without it.
TEST_F(HandleManagerTest, PerMapRecordsBeforeTheMapsAreHarmless) {
  // No maps yet: the per-map handlers have nothing to fill and must not fail.
  for (int32_t cmd : {1505, 1520, 1521, 1522, 1523}) Raw(cmd, "");
  EXPECT_GE(Count("before the map records"), 4);
  pb_cs_bag::RepBoothModule booth;
  // A filled record for map 1 must not create the map either; creating maps is left to 1402.
  booth.add_maplist()->set_mapindex(1);
  Send(1522, booth);
  EXPECT_TRUE(P().mapDatas.empty());
}

// The filled reply leaves sendAllCount at 0, and the two replies after it raise it to 1 and then
// 2. A later login on the same run is what makes the client send its state again.
TEST_F(HandleManagerTest, UserInfoCountsLoginsAndTheSecondStartsTheResend) {
  auto& net = game::NetSystem::Instance();
  net.socketBase = std::make_unique<game::MySocketBase>();
  pb_cs_account::RepUserInfo user;
  // Sids are unsigned on the wire and kept as int32. 4000000000 becomes 4000000000 - 4294967296 =
  // -294967296, with the same bits, so it is still the same id when sent back.
  user.set_sid(4000000000u);
  user.set_username("u");
  user.set_usertype(1);
  Send(205, user);
  EXPECT_TRUE(net.connectedFlag);
  EXPECT_EQ(net.sendAllCount, 0);
  EXPECT_EQ(P().userId, static_cast<int32_t>(4000000000u));
  EXPECT_TRUE(P().isInsideAccount);
  // Cleared by hand to show that an empty login reply also marks the connection as usable.
  net.connectedFlag = false;
  Raw(205, "");
  EXPECT_TRUE(net.connectedFlag);
  EXPECT_EQ(net.sendAllCount, 1);
  Raw(205, "");
  EXPECT_EQ(net.sendAllCount, 2);
}

// A damaged body is not the same as an empty one: it must not bring in the local defaults, and it
// must not overwrite what is already held.
TEST_F(HandleManagerTest, UnparsableBodiesAreLoggedAndLaterMessagesStillWork) {
  FreshDownload();
  const std::string before = State();
  // A field header announcing more bytes than follow.
  const std::string bad("\x0a\x7f\x01", 3);
  for (int32_t cmd : kDownload) {
    // 104 carries no record to parse; it just ends the download.
    if (cmd == 104) continue;
    SCOPED_TRACE(cmd);
    // Cleared for each command, so the count of one below belongs to this command alone.
    eng::Log::Clear();
    Raw(cmd, bad);
    // Holds as long as a handler parses the whole message before it writes anything. Writing while
    // parsing would leave half a record behind.
    EXPECT_EQ(State(), before);
    EXPECT_EQ(Count("does not parse"), 1);
  }
  pb_cs_bag::RepBagInfo bag;
  bag.set_banknotenum(77);
  Send(1401, bag);
  EXPECT_EQ(P().ResouceData->bankNoteNum, 77);
}

// The wire type is uint32 and the field is int32. Values from 2147483648 up do not fit and stop at
// 2147483647; a plain cast would turn a large fortune into a negative one.
TEST_F(HandleManagerTest, BaseResourcesAboveTheSignedRangeStopAtItsTop) {
  FreshDownload();
  pb_cs_bag::RepBagInfo bag;
  bag.set_banknotenum(4294967295u);
  bag.set_diamondnum(2147483648u);
  bag.set_scorenum(12);
  Send(1401, bag);
  EXPECT_EQ(P().ResouceData->bankNoteNum, INT32_MAX);
  EXPECT_EQ(P().ResouceData->diamondNum, INT32_MAX);
  EXPECT_EQ(P().ResouceData->scoreNum, 12);
  EXPECT_EQ(Count("net: banknotes 4294967295 out of range: clamped to 2147483647"), 1);
  EXPECT_EQ(Count("net: diamonds 2147483648 out of range: clamped to 2147483647"), 1);
  EXPECT_EQ(Count("net: score"), 0);
  // The second message swaps the roles: banknotes exactly at the top, diamonds at 0, score above
  // the top. The log is not cleared, so the counts cover both messages.
  bag.set_banknotenum(2147483647u);
  bag.set_diamondnum(0);
  bag.set_scorenum(4294967295u);
  Send(1401, bag);
  EXPECT_EQ(P().ResouceData->bankNoteNum, INT32_MAX);
  EXPECT_EQ(P().ResouceData->diamondNum, 0);
  EXPECT_EQ(P().ResouceData->scoreNum, INT32_MAX);
  // The fragment holds the value received, not the one clamped to. The line from the first message
  // reads "banknotes 4294967295" and so does not match.
  EXPECT_EQ(Count("net: banknotes 2147483647"), 0) << "the top itself is in range";
}

TEST_F(HandleManagerTest, MapRecordsAreCheckedAgainstTheTables) {
  FreshDownload();
  // The number of maps the tables define, which the result has to have whatever the message lists.
  const size_t maps = P().mapDatas.size();
  ASSERT_GE(maps, 2u);
  pb_cs_bag::RepMapDataInfo m;
  auto* m1 = m.add_maplist();
  m1->set_mapindex(1);
  // Map 1 is sent as locked and still has to come out unlocked, otherwise a player could be left
  // with no map to play on.
  m1->set_isunlock(0);
  m1->set_iscurrentmap(1);
  auto* g = m1->add_gatedatalist();
  // Positions count from 1, so position 2 is gates[1] in the checks below.
  g->set_positionindex(2);
  g->set_level(3);
  g->set_gatestatus(1);
  auto* bad = m1->add_gatedatalist();  // no such position
  bad->set_positionindex(99);
  bad->set_level(1);
  auto* huge = m1->add_gatedatalist();  // more devices than the gate has
  huge->set_positionindex(3);
  huge->set_level(1000);
  auto* m2 = m.add_maplist();
  m2->set_mapindex(2);
  // A status of 2 does not unlock the map: the check below wants it locked.
  m2->set_isunlock(2);
  m.add_maplist()->set_mapindex(99);  // no such map
  m.add_maplist()->set_mapindex(1);   // repeated
  Send(1402, m);

  const auto& list = P().mapDatas;
  ASSERT_EQ(list.size(), maps);  // missing maps are added locked, unknown and repeated ones dropped
  // The list has no gaps and is in order, so map n stands at index n - 1. Other tests and handlers
  // index by that rule.
  for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->mapIndex, static_cast<int32_t>(i + 1));
  EXPECT_TRUE(list[0]->isUnlock);
  EXPECT_TRUE(list[0]->isCurrentMap);
  EXPECT_FALSE(list[1]->isUnlock);
  const auto& gates = list[0]->gateDatas;
  ASSERT_GE(gates.size(), 3u);
  EXPECT_EQ(gates[1]->level, 3);
  // A gate's level is its number of working devices: level 3 turns on devices 0, 1 and 2 and
  // leaves the others off.
  for (size_t d = 0; d < gates[1]->deviceItemDatas.size(); ++d)
    EXPECT_EQ(gates[1]->deviceItemDatas[d]->status, d < 3 ? 1 : 0) << d;
  EXPECT_EQ(gates[2]->level, static_cast<int32_t>(gates[2]->deviceItemDatas.size()));
  // Position 1 is not in the message, so that gate exists with level 0.
  EXPECT_EQ(gates[0]->level, 0);
  // Above 2^31 a level is still above the top, not negative: every device.
  const auto devices = static_cast<int32_t>(gates[2]->deviceItemDatas.size());  // the records go with the next list
  // The pointer still refers to the entry inside m, so the same message can be changed and sent
  // again. Cast to int32 first, 4000000000 would be negative and end at the bottom of the range
  // instead of at the full device count.
  huge->set_level(4000000000u);
  Send(1402, m);
  EXPECT_EQ(P().mapDatas[0]->gateDatas[2]->level, devices);
  EXPECT_GE(Count("gate position 99"), 1);
  EXPECT_GE(Count("map 99"), 1);
}

// 1402 can come again without the per-map records that follow it in a download. The map list is
// rebuilt from it, so the stalls, boards and staff have to be carried over or they would be lost.
TEST_F(HandleManagerTest, ALoneLaterMapMessageKeepsTheFacilities) {
  FreshDownload();
  // These copies hold pointers, so the comparisons below ask for the very same objects and not for
  // new ones with equal values.
  auto stalls = P().mapDatas[0]->stallDatas;
  auto boards = P().mapDatas[0]->advertisingDatas;
  auto staff = P().mapDatas[0]->employeeDatas;
  ASSERT_FALSE(stalls.empty());
  pb_cs_bag::RepMapDataInfo m;
  m.add_maplist()->set_mapindex(1);
  Send(1402, m);
  EXPECT_EQ(P().mapDatas[0]->stallDatas, stalls);
  EXPECT_EQ(P().mapDatas[0]->advertisingDatas, boards);
  EXPECT_EQ(P().mapDatas[0]->employeeDatas, staff);
}

TEST_F(HandleManagerTest, TouristsTakeTheirRowsAndClampLevels) {
  FreshDownload();
  const auto& rows = ConfigService::Instance().touristConfig->GetDataList();
  ASSERT_FALSE(rows.empty());
  const auto& row = rows.front();
  pb_cs_bag::RepTouristInfo m;
  auto* t0 = m.add_touristlist();
  t0->set_touristid(row.id);
  // Tourist levels start at 0 and index crossTime directly, so level 0 reads crossTime[0] and the
  // top level is the table size minus one. A level of 1000 has to stop there or it would read past
  // the end.
  t0->set_touristlevel(0);
  m.add_touristlist()->set_touristid("no-such-tourist");
  auto* t2 = m.add_touristlist();
  t2->set_touristid(row.id);
  t2->set_touristlevel(1000);
  Send(1403, m);
  const auto& list = P().tourisDatas;
  // Unknown ids are dropped with one log line. The same tourist listed twice is kept twice, unlike
  // a repeated map.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->crossTime, row.crossTime[0]);
  EXPECT_EQ(list[0]->skin, row.skin);
  EXPECT_EQ(list[1]->level, static_cast<int32_t>(row.crossTime.size()) - 1);
  EXPECT_EQ(list[1]->crossTime, row.crossTime.back());
  EXPECT_EQ(Count("no-such-tourist"), 1);
}

// Guide states run from 1 to 3. The record shows both ends: 0 and the value that is negative as
// int32 become 1, 9 becomes 3, and 3 stays.
TEST_F(HandleManagerTest, GuideStates) {
  FreshDownload();
  pb_cs_account::RepPushFinishStatus m;
  m.set_finishstatusone(0);
  m.set_finishstatustwo(3);
  m.set_finishstatusthree(0);
  m.set_finishstatusfour(4000000000u);  // negative as int32
  m.set_finishstatusfive(9);
  Send(220, m);
  const auto& g = *P().guideData;
  EXPECT_EQ(g.firstEnterGameGuide, 1);  // tutorials off: stays pending-unlock
  EXPECT_EQ(g.employeeSystemGuide, 3);
  EXPECT_EQ(g.advertisingSystemGuide, 1);
  EXPECT_EQ(g.welfareSystemGuide, 1);
  EXPECT_EQ(g.ambienceSystemGuide, 3);

  game::GameSetting::openGuide = true;
  int updates = 0;
  auto sub = game::EventService::Instance().Subscribe(game::Events::CallGuideUpdate, this, "g", [&] { ++updates; });
  m.set_finishstatusone(0);
  Send(220, m);
  // With tutorials on, the unfinished first guide moves on from 1 to 2 and one update event is
  // sent. The record is read through P() again because g belongs to the earlier message.
  EXPECT_EQ(P().guideData->firstEnterGameGuide, 2);
  EXPECT_EQ(updates, 1);
}

// The tutorial record reaches the tutorial also without a start-up; with no tutorial to take it
// (its hooks unset) it is still kept, unchanged, and nothing else happens.
TEST_F(HandleManagerTest, TheGuideRecordGoesToTheTutorialOrIsKeptAsSent) {
  FreshDownload();
  game::GameSetting::openGuide = true;
  int updates = 0;
  auto sub = game::EventService::Instance().Subscribe(game::Events::CallGuideUpdate, this, "g", [&] { ++updates; });
  // The start-up's wiring, put back however the test ends.
  struct Wiring {
    decltype(game::GuideRecordHooks::received) received = game::GuideRecordHooks::received;
    decltype(game::GuideRecordHooks::created) created = game::GuideRecordHooks::created;
    ~Wiring() {
      game::GuideRecordHooks::received = received;
      game::GuideRecordHooks::created = created;
    }
  } const wiring;
  // If a hook were missing here, the wired rows would quietly repeat the unset ones and prove
  // nothing.
  ASSERT_TRUE(wiring.received && wiring.created);
  struct Case {
    bool wired;
    bool empty;        // the new player's record, else a record with the employee tutorial finished
    int32_t firstEntry;  // the first-entry state afterwards
    int32_t employee;
    int updates;
  };
  // With the hooks in place the first guide goes to 2 and one update is sent, for an empty and a
  // filled record alike. With them unset it stays at 1 and no event comes. The employee state
  // depends on the record alone: 1 when empty, 3 when sent as 3.
  for (const Case& c : {Case{true, true, 2, 1, 1}, Case{true, false, 2, 3, 1}, Case{false, true, 1, 1, 0},
                        Case{false, false, 1, 3, 0}}) {
    SCOPED_TRACE(std::string(c.wired ? "wired" : "unset") + (c.empty ? ", empty" : ", full"));
    game::GuideRecordHooks::received = c.wired ? wiring.received : nullptr;
    game::GuideRecordHooks::created = c.wired ? wiring.created : nullptr;
    // Removed before each row, so the record found afterwards was made by this message and not
    // left by the row before.
    P().guideData.reset();
    updates = 0;
    const size_t logged = eng::Log::Entries().size();
    pb_cs_account::RepPushFinishStatus m;
    // The other states are left at 0 in the message, which the handler raises to 1, as the loop
    // below expects.
    m.set_finishstatustwo(3);
    if (c.empty)
      Raw(220, "");
    else
      Send(220, m);
    ASSERT_TRUE(P().guideData);
    const game::GuideData& g = *P().guideData;
    EXPECT_EQ(g.firstEnterGameGuide, c.firstEntry);
    EXPECT_EQ(g.employeeSystemGuide, c.employee);
    for (int32_t state : {g.advertisingSystemGuide, g.welfareSystemGuide, g.ambienceSystemGuide,
                          g.quickSpotSystemGuide, g.stallSystemGuide, g.cultivateSystemGuide, g.mapSystemGuide,
                          g.hospitalitySystemGuide})
      EXPECT_EQ(state, 1);
    EXPECT_EQ(updates, c.updates);
    // With no tutorial to take the record nothing may be logged either, since this is a valid way
    // to run.
    if (!c.wired) {
      EXPECT_EQ(eng::Log::Entries().size(), logged);
    }
  }
}

TEST_F(HandleManagerTest, AchievementsAndPlainRecords) {
  FreshDownload();
  pb_cs_bag::RepAchieveInfo a;
  a.set_offlinemaxduration(30);
  a.set_offlinestarttime("2026-01-01 10:00:00");
  // Without a list the message counts as empty as a whole: the 30 and the start time in it are
  // ignored too, not just the missing achievements.
  Send(1500, a);  // no list: the defaults
  EXPECT_EQ(P().offlineMaxTime, 0);
  EXPECT_FALSE(P().achievementDatas.empty());
  EXPECT_NE(P().offlineStartTime, "2026-01-01 10:00:00");

  const auto& row = ConfigService::Instance().achievementConfig->GetDataList().front();
  // Id 10000 is kept as finished with type 0, the unknown id is dropped, and the table row
  // therefore lands at index 1 with its type and target filled in from the table.
  a.add_achievelist()->set_achieveid("10000");
  a.add_achievelist()->set_achieveid("no-such-achievement");
  a.add_achievelist()->set_achieveid(row.id);
  Send(1500, a);
  const auto& list = P().achievementDatas;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0]->isFinish);
  EXPECT_EQ(list[0]->type, 0);
  EXPECT_EQ(list[1]->type, row.type);
  EXPECT_EQ(list[1]->targetNum, row.targetNum);
  EXPECT_EQ(P().offlineMaxTime, 30);
  EXPECT_EQ(P().offlineStartTime, "2026-01-01 10:00:00");

  pb_cs_bag::RepDiamondAdvInfo d;
  d.set_accumulatedadvtimes(3);
  Send(1503, d);
  EXPECT_EQ(P().diamondGainPopupData->currentNum, 3);
  // The server sends the number of ads watched; the limit of 20 is set on the client and must
  // survive a filled record as well as an empty one.
  EXPECT_EQ(P().diamondGainPopupData->maxNum, 20);
  EXPECT_EQ(P().diamondGainPopupData->GetNum, 20);

  pb_cs_bag::RepReceivePrizeInfo prize;
  prize.set_receivenumber(2);
  Send(1501, prize);
  EXPECT_EQ(P().awardPopupData->receiveCount, 2);
  // The message has no start time, so the client has to fill one in itself.
  EXPECT_FALSE(P().awardPopupData->startTime.empty());

  pb_cs_task_daily::RepTaskInfo task;
  // The task id is a string and is kept as sent. With no task found for it the target is 0, and
  // the handler must not fail on text it cannot read as a number.
  task.set_taskid("not-a-number");
  task.set_completedquantity(5);
  Send(800, task);
  EXPECT_EQ(P().missionData->currentID, "not-a-number");
  EXPECT_EQ(P().missionData->targetNum, 0);

  // The liked list is today's whole list: it replaces the one held, each player once.
  game::RankingSystem::Instance().likedSidList = {5};
  pb_cs_account::RepPushLikeList likes;
  likes.add_likeuserlist()->set_sid(9);
  likes.add_likeuserlist()->set_sid(4000000000u);
  likes.add_likeuserlist()->set_sid(9);
  Send(223, likes);
  // The 5 held before is gone, the second 9 is dropped, and the order of first appearance is kept.
  // The large sid is stored with its bits, as -294967296, like the user id.
  EXPECT_EQ(game::RankingSystem::Instance().likedSidList, (std::vector<int32_t>{9, static_cast<int32_t>(4000000000u)}));
  // A like held while no link can take it stays given when a list that does not name it yet comes.
  game::NetSystem::Instance().SendReqUpdateLikeInfo(12);
  Send(223, likes);
  EXPECT_EQ(game::RankingSystem::Instance().likedSidList,
            (std::vector<int32_t>{9, static_cast<int32_t>(4000000000u), 12}));

  pb_cs_bag::RepSponsorInfo sponsor;
  // The text 0 is kept as it is, with status 1, and not read as a date.
  sponsor.set_coolingstarttime("0");
  Send(1506, sponsor);
  EXPECT_EQ(P().sponsorData->coolingStartTime, "0");
  EXPECT_EQ(P().sponsorData->status, 1);
}

// The staff message has no map number. The row of the employee table says which map a person works
// on, so an id without a row cannot be placed and is dropped.
TEST_F(HandleManagerTest, EmployeesTakeTheirMapFromTheTable) {
  FreshDownload();
  const auto& rows = ConfigService::Instance().employeeConfig->GetDataList();
  ASSERT_FALSE(rows.empty());
  const auto& row = rows.front();
  pb_cs_bag::RepStaffList m;
  auto* s = m.add_stafflist();
  s->set_staffid(row.id);
  s->set_unlockstatus(1);
  s->set_stafflevel(0);  // below the first level
  s->add_mountentrieslist()->set_entryid(ConfigService::Instance().entryConfig->GetDataList().front().id);
  m.add_stafflist()->set_staffid("no-such-employee");
  Send(1505, m);
  size_t total = 0;
  // Added up over all maps to show that the employee was put on one map and not copied to others.
  for (const auto& map : P().mapDatas) total += map->employeeDatas.size();
  EXPECT_EQ(total, 1u);
  const auto& list = P().mapDatas[static_cast<size_t>(row.mapIndex - 1)]->employeeDatas;
  ASSERT_EQ(list.size(), 1u);
  // Level 0 is raised to 1, the first level, whose gain is the first value of the table's list:
  // level n reads index n - 1.
  EXPECT_EQ(list[0]->level, 1);
  EXPECT_EQ(list[0]->crossSpeedGain, row.crossSpeedGain.front());
  EXPECT_TRUE(list[0]->isUnlock);
  ASSERT_EQ(list[0]->entryList.size(), 1u);
  EXPECT_EQ(Count("no-such-employee"), 1);
}

// A contract is active when its countdown is above zero and its id is in the contract table. The
// same message is changed and sent three times to fail one condition, meet both, then fail the
// other.
TEST_F(HandleManagerTest, AdvertisingContracts) {
  FreshDownload();
  const auto boards = IdsOfMap(ConfigService::Instance().advertisingConfig, 1);
  const auto& contracts = ConfigService::Instance().advertisingContractConfig->GetDataList();
  ASSERT_FALSE(boards.empty());
  ASSERT_FALSE(contracts.empty());
  pb_cs_bag::RepAdvInvestment m;
  auto* e = m.add_maplist();
  e->set_mapindex(1);
  e->set_advid(contracts.front().id);
  e->set_countdowntime(0);
  // All boards of map 1 and one unknown id are listed; the size check below shows that just the
  // unknown one is dropped.
  for (const auto& id : boards) e->add_singledata()->set_dataid(id);
  e->add_singledata()->set_dataid("no-such-board");
  Send(1520, m);
  auto& first = P().mapDatas[0]->advertisingDatas;
  ASSERT_EQ(first.size(), boards.size());
  // The contract id is valid, but 0 seconds are left, so the board goes back to its default image.
  EXPECT_FALSE(first[0]->IsContract);
  EXPECT_EQ(first[0]->contractImage, game::AdvertisingData::kDefaultImage);
  // Maps without an entry get their defaults.
  EXPECT_FALSE(P().mapDatas[1]->advertisingDatas.empty());

  e->set_countdowntime(600);
  Send(1520, m);
  // Read through P() again, because the new message may have replaced the list that the earlier
  // reference points to.
  EXPECT_TRUE(P().mapDatas[0]->advertisingDatas[0]->IsContract);
  EXPECT_EQ(P().mapDatas[0]->advertisingDatas[0]->contractId, contracts.front().id);
  // Countdowns are kept per map, with map 1 at index 0.
  EXPECT_EQ(game::AdvertisingPopupData::Instance().countdownData[0], 600);

  e->set_advid("no-such-contract");
  Send(1520, m);
  EXPECT_FALSE(P().mapDatas[0]->advertisingDatas[0]->IsContract);
  // The message still says 600 seconds. Without a known contract the time has to go to 0 as well,
  // or a countdown would run for nothing.
  EXPECT_EQ(game::AdvertisingPopupData::Instance().countdownData[0], 0);
}

TEST_F(HandleManagerTest, ModuleSettersPlaceItemsAndDefaults) {
  FreshDownload();
  const size_t maps = P().mapDatas.size();
  const auto stalls = IdsOfMap(ConfigService::Instance().stallConfig, 1);
  ASSERT_GE(stalls.size(), 2u);
  pb_cs_bag::RepBoothModule booth;
  auto* e = booth.add_maplist();
  e->set_mapindex(1);
  auto* i1 = e->add_singledata();
  i1->set_dataid(stalls[0]);
  i1->set_status(2);
  i1->set_level(3);
  e->add_singledata()->set_dataid("no-such-stall");
  // This is the third item of the message but the second that is kept. Its positionIndex has to be
  // 3: the position comes from the place in the message, so a dropped item does not move the ones
  // after it.
  e->add_singledata()->set_dataid(stalls[1]);
  booth.add_maplist()->set_mapindex(77);  // names no map
  Send(1522, booth);
  const auto& list = P().mapDatas[0]->stallDatas;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_TRUE(list[0]->isUnlock);
  EXPECT_EQ(list[0]->level, 3);
  EXPECT_EQ(list[1]->positionIndex, 3);
  EXPECT_EQ(Count("ID=no-such-stall对应摊位配置为空"), 1);

  // Naming a map with no items and not naming it are different. Maps 1 and 2 are named and end up
  // empty; maps 3 and 4 are missing and get their default items from the table. This needs four
  // maps, hence the condition.
  if (maps >= 4) {
    pb_cs_bag::RepEnvModule env;
    env.add_maplist()->set_mapindex(1);
    env.add_maplist()->set_mapindex(2);
    Send(1521, env);
    EXPECT_TRUE(P().mapDatas[0]->ambienceDatas.empty());
    EXPECT_TRUE(P().mapDatas[1]->ambienceDatas.empty());
    EXPECT_EQ(P().mapDatas[2]->ambienceDatas.size(), IdsOfMap(ConfigService::Instance().ambienceConfig, 3).size());
    EXPECT_EQ(P().mapDatas[3]->ambienceDatas.size(), IdsOfMap(ConfigService::Instance().ambienceConfig, 4).size());
  }

  const auto posts = IdsOfMap(ConfigService::Instance().hospitalityConfig, 1);
  ASSERT_FALSE(posts.empty());
  pb_cs_bag::RepWelcomeGuestsModule guests;
  auto* w = guests.add_maplist();
  w->set_mapindex(1);
  auto* p = w->add_singledata();
  p->set_dataid(posts[0]);
  // Status 3 is a post that is unlocked and has time running, so the 120 seconds are kept.
  p->set_status(3);
  p->set_countdowntime(120);
  w->add_singledata()->set_dataid("no-such-post");
  Send(1523, guests);
  const auto& h = P().mapDatas[0]->hospitalityDatas;
  ASSERT_EQ(h.size(), 1u);
  EXPECT_TRUE(h[0]->isUnlock);
  EXPECT_EQ(h[0]->countdown, 120);
  EXPECT_EQ(h[0]->positionIndex, 1);
}

TEST_F(HandleManagerTest, MiniGameLevelsDropUnknownLevelsAndProps) {
  FreshDownload();
  const auto& levels = ConfigService::Instance().quickspotConfig->GetDataList();
  const auto& props = ConfigService::Instance().quickspotPropConfig->GetDataList();
  ASSERT_FALSE(levels.empty());
  ASSERT_FALSE(props.empty());
  pb_cs_level::RepLevelInfo m;
  auto* l = m.add_levellist();
  l->set_levelid(levels.front().id);
  l->set_levelstatus(1);
  // A prop is collected by being in the list, with no flag of its own. An unknown prop is dropped
  // without losing its level, and an unknown level is dropped as a whole.
  l->add_propbaglist()->set_propbagid(props.front().id);
  l->add_propbaglist()->set_propbagid("no-such-prop");
  m.add_levellist()->set_levelid("no-such-level");
  Send(1600, m);
  const auto& list = P().quickSpotLevelDatas;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->name, levels.front().LevelsName);
  EXPECT_EQ(list[0]->stateNum, 1);
  ASSERT_EQ(list[0]->quickSpotPropDatas.size(), 1u);
  EXPECT_TRUE(list[0]->quickSpotPropDatas[0]->isCollected);
  EXPECT_EQ(list[0]->quickSpotPropDatas[0]->propName, props.front().propName);
}

// Every number of a record that a table or a rule bounds is clamped into its range as it arrives,
// with one line naming it; above 2^31 a number is still large, never negative.
TEST_F(HandleManagerTest, NumbersOutsideTheirRangesAreClampedWithALine) {
  FreshDownload();
  const ConfigService& cs = ConfigService::Instance();
  // at(0) throws when the table has no row for map 1, which fails the test at once instead of
  // reading past the end.
  const std::string stall = IdsOfMap(cs.stallConfig, 1).at(0);
  const std::string item = IdsOfMap(cs.ambienceConfig, 1).at(0);
  const std::string board = IdsOfMap(cs.advertisingConfig, 1).at(0);
  const std::string post = IdsOfMap(cs.hospitalityConfig, 1).at(0);
  const auto& trait = cs.entryConfig->GetDataList().at(0);
  const auto& staff = cs.employeeConfig->GetDataList().at(0);
  const auto awards = static_cast<int32_t>(cs.awardConfig->GetDataList().size());
  // The table gives hours and the message seconds: 2 hours would allow a countdown of up to 7200.
  const int32_t postSeconds = cs.hospitalityConfig->GetDataByID(post)->arrangeTimes * 3600;
  // Takes a map number, not an index, and looks the map up at each call. The messages below
  // replace records, so a reference kept from an earlier row could be stale.
  auto map1 = [](int32_t n) -> const game::MapData& { return *P().mapDatas.at(static_cast<size_t>(n - 1)); };
  // The one item of map 1 in a per-map message.
  auto itemOf = [](auto& msg, const std::string& id) {
    auto* e = msg.add_maplist();
    e->set_mapindex(1);
    auto* i = e->add_singledata();
    i->set_dataid(id);
    return i;
  };
  // Sets both numbers, so a row can keep one of them in range and the one warning it looks for
  // comes from the other.
  auto module = [&](auto& msg, const std::string& id, uint32_t level, uint32_t status) {
    auto* i = itemOf(msg, id);
    i->set_level(level);
    i->set_status(status);
  };
  // One number to check. A row with an empty send reads another field of the message sent by the
  // row before it, so such rows must stay directly behind their sender.
  struct Case {
    const char* what;
    std::function<void()> send;
    std::function<int32_t()> read;
    int32_t want;
    std::string line;  // the start of the warning
  };
  // The bounds are worked out from the tables where a table decides them, and written out where a
  // rule does. Stall levels run from 1 to 6, for example: 2147483648 gives 6 and 0 gives 1.
  const std::vector<Case> cases = {
      {"stall level 2^31",
       [&] { pb_cs_bag::RepBoothModule m; module(m, stall, 2147483648u, 2); Send(1522, m); },
       [&] { return map1(1).stallDatas.at(0)->level; }, 6, "net: stall " + stall + " level 2147483648 out of range: clamped to 6"},
      {"stall level 0",
       [&] { pb_cs_bag::RepBoothModule m; module(m, stall, 0, 2); Send(1522, m); },
       [&] { return map1(1).stallDatas.at(0)->level; }, 1, "net: stall " + stall + " level 0 out of range: clamped to 1"},
      {"stall status",
       [&] { pb_cs_bag::RepBoothModule m; module(m, stall, 1, 4294967295u); Send(1522, m); },
       [&] { return map1(1).stallDatas.at(0)->status; }, 2, "net: stall " + stall + " status 4294967295"},
      {"environment level",
       [&] { pb_cs_bag::RepEnvModule m; module(m, item, 4294967295u, 2); Send(1521, m); },
       [&] { return map1(1).ambienceDatas.at(0)->level; }, 5, "net: environment item " + item + " level 4294967295 out of range: clamped to 5"},
      {"environment status",
       [&] { pb_cs_bag::RepEnvModule m; module(m, item, 1, 3); Send(1521, m); },
       [&] { return map1(1).ambienceDatas.at(0)->status; }, 2, "net: environment item " + item + " status 3"},
      {"advertising board status",
       [&] {
         pb_cs_bag::RepAdvInvestment m;
         itemOf(m, board)->set_status(9);
         Send(1520, m);
       },
       [&] { return map1(1).advertisingDatas.at(0)->status; }, 2, "net: advertising board " + board + " status 9"},
      {"hospitality status",
       [&] {
         pb_cs_bag::RepWelcomeGuestsModule m;
         // Status and countdown are both out of range in this one message; the next row reads the
         // countdown. Each number must get its own line.
         auto* i = itemOf(m, post);
         i->set_status(5);
         i->set_countdowntime(4000000000u);
         Send(1523, m);
       },
       [&] { return map1(1).hospitalityDatas.at(0)->status; }, 4, "net: hospitality post " + post + " status 5"},
      {"hospitality countdown", [] {}, [&] { return map1(1).hospitalityDatas.at(0)->countdown; }, postSeconds,
       "net: hospitality post " + post + " countdown 4000000000 out of range: clamped to " + std::to_string(postSeconds)},
      {"timed prizes taken",
       [&] {
         pb_cs_bag::RepReceivePrizeInfo m;
         // One message with three numbers out of range, read by this row and the two after it.
         m.set_receivenumber(4294967295u);
         m.set_currentstatus(2);
         m.set_rewardstatustwo(7);
         Send(1501, m);
       },
       [&] { return P().awardPopupData->receiveCount; }, awards, "net: timed prizes taken 4294967295"},
      {"timed prize status", [] {}, [&] { return P().awardPopupData->currentStatus; }, 1, "net: timed prize status 2"},
      {"timed prize milestone", [] {}, [&] { return P().awardPopupData->secondRewardReceiveStatus; }, 1,
       "net: timed prize milestone 2 7"},
      {"welfare seconds",
       [&] {
         pb_cs_bag::RepWelfareInfo m;
         // No table limits these two counters, so they stop at the largest int32.
         m.set_accumulateddoublingsecond(4294967295u);
         m.set_accumulatedadvtimes(2147483648u);
         m.set_rewardstatusthree(3);
         Send(1502, m);
       },
       [&] { return P().welfarePopupData->incomeDoubleSecond; }, INT32_MAX, "net: welfare income seconds 4294967295"},
      {"welfare ads", [] {}, [&] { return P().welfarePopupData->adsRewardCount; }, INT32_MAX, "net: welfare ads 2147483648"},
      {"welfare milestone", [] {}, [&] { return P().welfarePopupData->thirdRewardReceiveStatus; }, 1,
       "net: welfare milestone 3 3"},
      {"diamond ads today",
       [&] { pb_cs_bag::RepDiamondAdvInfo m; m.set_accumulatedadvtimes(21); Send(1503, m); },
       [&] { return P().diamondGainPopupData->currentNum; }, 20, "net: diamond ads today 21"},
      {"employee trait grade",
       [&] {
         pb_cs_bag::RepStaffList m;
         auto* e = m.add_stafflist();
         e->set_staffid(staff.id);
         e->set_stafflevel(1);
         e->set_trainingstatus(3);
         auto* t = e->add_mountentrieslist();
         t->set_entryid(trait.id);
         // Grades index the trait's gain list from 0, so the top grade is the list size minus one.
         t->set_entrylevel(2147483648u);
         // Dropped with a line of its own, while the known trait before it stays; the next row
         // counts the traits that remain.
         e->add_mountentrieslist()->set_entryid("no-such-trait");
         Send(1505, m);
       },
       [&] { return map1(staff.mapIndex).employeeDatas.at(0)->entryList.at(0).entryLevel; },
       static_cast<int32_t>(trait.EntryGain.size()) - 1,
       "net: employee " + staff.id + " trait " + trait.id + " grade 2147483648"},
      {"employee traits kept",
       [] {}, [&] { return static_cast<int32_t>(map1(staff.mapIndex).employeeDatas.at(0)->entryList.size()); }, 1,
       "net: employee " + staff.id + " trait no-such-trait has no table row: dropped"},
      {"employee training", [] {}, [&] { return map1(staff.mapIndex).employeeDatas.at(0)->cultivateStatus; }, 2,
       "net: employee " + staff.id + " training 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.send();
    EXPECT_EQ(c.read(), c.want);
    // The log is not cleared between rows. The start of each line therefore has to be specific
    // enough, with the id or the value in it, not to match a line from another row.
    EXPECT_EQ(Count(c.line), 1) << c.line;
  }
  // In range: nothing said.
  eng::Log::Clear();
  // 6 is the top of the range and has to pass without a word. The Clear above is needed because
  // the rows before have filled the log with such lines.
  pb_cs_bag::RepBoothModule fine;
  module(fine, stall, 6, 2);
  Send(1522, fine);
  EXPECT_EQ(map1(1).stallDatas.at(0)->level, 6);
  EXPECT_EQ(Count("out of range"), 0);
}

// The records of a login count only once its reply (205) has come: before it they belong to no
// known user, and a 104 would enter the game as user 0.
TEST_F(HandleManagerTest, RecordsBeforeTheLoginReplyAreDropped) {
  auto& net = game::NetSystem::Instance();
  net.connectedFlag = false;  // the connection dropped; the next login is not answered yet
  // A new manager, because SetUp has already given hm its login reply. The flag above is lowered
  // for the same reason.
  game::HandleManager fresh;
  fresh.RegisterGameHandlers();
  auto raw = [&](int32_t cmd, const std::string& body) {
    fresh.OnReceiveMessage(cmd, {reinterpret_cast<const uint8_t*>(body.data()), body.size()});
  };
  pb_cs_bag::RepBagInfo bag;
  bag.set_banknotenum(5);
  raw(1401, bag.SerializeAsString());
  raw(104, "");
  // The player has no resources yet, since SetUp sends nothing but the login reply. A null pointer
  // shows that the dropped 1401 left no trace.
  EXPECT_FALSE(P().ResouceData);
  EXPECT_EQ(net.finishCount, 0);
  EXPECT_EQ(Count("net: message 1401 before the login reply: dropped"), 1);
  EXPECT_EQ(Count("net: message 104 before the login reply: dropped"), 1);
  // Dropped messages are counted, 1401 and 104 making two, so the report can tell a missing login
  // reply from a silent server.
  EXPECT_EQ(fresh.DownloadReport(), "no login reply (205) came; 2 messages before it were dropped");

  raw(205, "");
  // The same bytes that were dropped before now count, so it is the login reply that makes the
  // difference and not the message.
  raw(1401, bag.SerializeAsString());
  raw(1402, "");
  ASSERT_TRUE(P().ResouceData);
  EXPECT_EQ(P().ResouceData->bankNoteNum, 5);
  // The received commands and then the missing ones, in download order: 3 and 19 make the full 22.
  // The list includes 104, so a download that never ended can be seen here.
  EXPECT_EQ(fresh.DownloadReport(),
            "received 205, 1401, 1402; missing 220, 223, 310, 800, 1403, 1500, 1501, 1502, 1503, 1504, 1505, 1506, "
            "1507, 1520, 1521, 1522, 1523, 1600, 104");
  // A new login reply starts a new download.
  raw(205, "");
  // rfind with position 0 tests how the text starts. 1401 and 1402 have arrived before, but they
  // belong to the previous download and have to be received again.
  EXPECT_EQ(fresh.DownloadReport().rfind("received 205; missing 220,", 0), 0u) << fresh.DownloadReport();

  // Records from no connection (a stored player) need no login.
  net.connectedFlag = false;
  game::HandleManager stored;
  stored.RegisterGameHandlers();
  // Switches off the wait for 205. A stored player is fed in with no server behind it, so no reply
  // would ever come and the records would all be dropped.
  stored.loginFirst = false;
  bag.set_banknotenum(9);
  // Kept in a variable of its own because the handler is given a view of these bytes and not a
  // copy.
  const std::string body = bag.SerializeAsString();
  stored.OnReceiveMessage(1401, {reinterpret_cast<const uint8_t*>(body.data()), body.size()});
  EXPECT_EQ(P().ResouceData->bankNoteNum, 9);
}

}  // namespace
