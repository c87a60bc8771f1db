/*
 * Checks the record that DataManager builds for a new player, against fixed starting values and
 * the config tables. ExpectNewPlayer holds the full description and is used both after a bare
 * OnInit and after a complete start of the game. Settings such as the start map, login type and
 * tutorial switch are read during the start, so a test sets them first and then runs it. Other
 * tests cover the events raised, the empty record of server mode, the shortening of large numbers
 * and a start that has to fail.
 */
#include <climits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "app/audio_service.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "economy/settings_source.h"
#include "economy_fixture.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "facilities/advertising_contract_system.h"

using econ_test::EconomyGameTest;
using econ_test::EconomyTest;
using econ_test::EventRecorder;
using econ_test::Player;
using game::DataManager;
using game::GameSetting;

namespace {

// Everything a new player must have on a start map at the given list position.
void ExpectNewPlayer(int startPosition) {
  const game::PlayerData& pd = Player();
  EXPECT_EQ(pd.userId, 0);
  EXPECT_TRUE(pd.userName.empty());
  EXPECT_FALSE(pd.isInsideAccount);
  // An ASSERT in this helper ends only the helper. The calling test goes on, so code after the
  // call cannot take the record as verified.
  ASSERT_TRUE(pd.ResouceData);
  EXPECT_EQ(pd.ResouceData->bankNoteNum, 600);
  EXPECT_EQ(pd.ResouceData->diamondNum, 0);
  EXPECT_EQ(pd.ResouceData->scoreNum, 0);
  EXPECT_EQ(pd.offlineMaxTime, 0);
  EXPECT_EQ(pd.totalAdNum, 0);
  EXPECT_TRUE(pd.rankingDatas.empty());

  const auto& cfg = game::ConfigService::Instance();
  ASSERT_EQ(pd.mapDatas.size(), cfg.mapConfig->GetDataList().size());
  for (size_t i = 0; i < pd.mapDatas.size(); ++i) {
    const game::MapData& map = *pd.mapDatas[i];
    // startPosition counts from 0 and mapIndex from 1, so position 1 means the map with index 2.
    const bool start = static_cast<int>(i) == startPosition;
    SCOPED_TRACE("map " + std::to_string(map.mapIndex));
    EXPECT_EQ(map.mapIndex, static_cast<int>(i) + 1);
    EXPECT_EQ(map.name, cfg.mapConfig->GetDataList()[i].SceneName);
    EXPECT_EQ(map.isUnlock, start);
    EXPECT_EQ(map.isCurrentMap, start);
    ASSERT_EQ(map.gateDatas.size(), cfg.gateUpLevelConfig->GetDataList().size());
    for (const auto& gate : map.gateDatas) {
      // A single gate in the whole record is open, gate 1 of the start map, and on it only the
      // device of level 1. Gate 1 of another map stays closed.
      const bool opened = start && gate->positionIndex == 1;
      EXPECT_EQ(gate->mapIndex, map.mapIndex);
      EXPECT_EQ(gate->level, opened ? 1 : 0) << "gate " << gate->positionIndex;
      EXPECT_EQ(gate->status, opened ? 1 : 0) << "gate " << gate->positionIndex;
      ASSERT_EQ(gate->deviceItemDatas.size(), cfg.gateDeviceConfig->GetDataList().size());
      for (const auto& d : gate->deviceItemDatas)
        EXPECT_EQ(d->status, opened && d->gateLv == 1 ? 1 : 0)
            << "gate " << gate->positionIndex << " device " << d->gateLv;
    }
    // On the start map the first entry of each list has status 1 and the rest 0; on other maps the
    // first is 0 too. An empty list fails here, since the loop alone would pass without checking
    // anything.
    auto firstOnly = [&](const auto& list, const char* what) {
      ASSERT_FALSE(list.empty()) << what;
      for (size_t k = 0; k < list.size(); ++k) EXPECT_EQ(list[k]->status, start && k == 0 ? 1 : 0) << what << " " << k;
    };
    firstOnly(map.advertisingDatas, "board");
    firstOnly(map.ambienceDatas, "environment item");
    firstOnly(map.stallDatas, "stall");
    firstOnly(map.hospitalityDatas, "hospitality post");
    // There is one employee per gate, and passagewayIndex below links them by the gate's number,
    // counted from 1.
    ASSERT_EQ(map.employeeDatas.size(), map.gateDatas.size());
    for (size_t k = 0; k < map.employeeDatas.size(); ++k) {
      const auto& e = *map.employeeDatas[k];
      EXPECT_FALSE(e.isUnlock);
      EXPECT_EQ(e.level, 1);
      EXPECT_EQ(e.passagewayIndex, static_cast<int>(k) + 1);
      EXPECT_EQ(e.cultivateStatus, 0);
      EXPECT_TRUE(e.entryList.empty());
    }
  }

  ASSERT_EQ(pd.tourisDatas.size(), 2u);
  const auto& tourists = cfg.touristConfig->GetDataList();
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(pd.tourisDatas[i]->id, tourists[i].id);
    EXPECT_EQ(pd.tourisDatas[i]->level, 0);
    // The table holds a list of crossing times, and a tourist at level 0 takes the first one.
    EXPECT_EQ(pd.tourisDatas[i]->crossTime, tourists[i].crossTime.front());
    EXPECT_EQ(pd.tourisDatas[i]->crossEarning, tourists[i].crossEarning);
  }

  ASSERT_TRUE(pd.missionData);
  EXPECT_EQ(pd.missionData->currentID, cfg.missionConfig->GetDataList().front().id);
  EXPECT_EQ(pd.missionData->name, "解锁[排队护栏]");  // the name the table row spells, rebuilt by kind
  EXPECT_EQ(pd.missionData->finishedNum, 0);
  // Empty rather than "0", the text that a mission check writes for an open goal.
  EXPECT_TRUE(pd.missionData->finishedStr.empty());

  ASSERT_EQ(pd.achievementDatas.size(), 4u);
  for (int t = 1; t <= 4; ++t) EXPECT_EQ(pd.achievementDatas[static_cast<size_t>(t - 1)]->type, t);

  EXPECT_EQ(pd.gameEventDatas.size(), cfg.gameEventConfig->GetDataList().size());
  EXPECT_EQ(pd.gameGainEventDatas.size(), cfg.gameGainConfig->GetDataList().size());
  EXPECT_EQ(pd.quickSpotLevelDatas.size(), cfg.quickspotConfig->GetDataList().size());

  // All of these are dereferenced below, so a null one has to stop the helper here.
  ASSERT_TRUE(pd.diamondGainPopupData && pd.welfarePopupData && pd.awardPopupData && pd.sponsorData &&
              pd.supervisionPopupData && pd.settingData && pd.rankingData && pd.guideData);
  EXPECT_EQ(pd.diamondGainPopupData->currentNum, 0);
  EXPECT_EQ(pd.diamondGainPopupData->maxNum, 20);
  EXPECT_EQ(pd.diamondGainPopupData->GetNum, 20);
  EXPECT_EQ(pd.welfarePopupData->incomeDoubleSecond + pd.welfarePopupData->gateAccelerateSecond +
                pd.welfarePopupData->adsRewardCount,
            0);
  EXPECT_EQ(pd.awardPopupData->receiveCount, 0);
  EXPECT_EQ(pd.awardPopupData->currentStatus, 1);
  EXPECT_EQ(pd.sponsorData->status, 1);
  EXPECT_EQ(pd.sponsorData->coolingStartTime, "0");
  EXPECT_EQ(pd.settingData->musicStatus, 1);
  EXPECT_EQ(pd.settingData->soundStatus, 1);
  EXPECT_EQ(pd.rankingData->status, 0);
  EXPECT_EQ(pd.rankingData->rank, 9999);
  EXPECT_EQ(pd.rankingData->score, 0);
}

}  // namespace

TEST_F(EconomyTest, ALocalStartCreatesTheNewPlayer) {
  ExpectNewPlayer(0);
  // Device prices are fixed from the gate's row when the record is made.
  const auto& row = *game::ConfigService::Instance().gateUpLevelConfig->GetDataByID("3");
  // Indexes from 0 meet ids from 1: position 1 is map 2, position 2 is gate 3, hence row "3" and
  // the Map2 prices, and position 4 is the fifth device.
  EXPECT_EQ(Player().mapDatas[1]->gateDatas[2]->deviceItemDatas[4]->upgradePrice, row.Map2UpLevelPrice[4]);
  // Every map gets a fresh, empty page of contract offers.
  EXPECT_EQ(game::AdvertisingContractSystem::Instance().pageData.size(), Player().mapDatas.size());
}

TEST_F(EconomyTest, MapIndexOnePutsTheNewPlayerOnTheSecondMap) {
  GameSetting::mapIndex = 1;
  // The fixture's own start used the default map, so the record has to be built again for the
  // setting to take effect.
  DataManager::Instance().OnInit();
  ExpectNewPlayer(1);
}

TEST_F(EconomyTest, TimesAreNowAndTheSupervisionOfferIsDueAtOnce) {
  // An offset of eight hours makes local time differ from UTC, so a record stamped with UTC would
  // fail.
  eng::Clock::SetUtcOffsetMinutes(8 * 60);
  eng::Clock::SetUtcNowMs(1767225600000LL + 12 * 3600 * 1000LL);  // a whole second
  DataManager::Instance().OnInit();
  const std::string now = eng::Clock::Format(eng::Clock::LocalNow());
  EXPECT_EQ(Player().offlineStartTime, now);
  EXPECT_EQ(Player().awardPopupData->startTime, now);
  const int cooling = game::ConfigService::Instance().supervisionConfig->GetDataList().front().coolingTime;
  const auto start = eng::Clock::TryParse(Player().supervisionPopupData->coolingStartTime);
  ASSERT_TRUE(start);
  // coolingTime is in minutes and the span in milliseconds; 5 minutes would be 300000. The stored
  // start lies exactly one cooling time back, which makes the offer due now.
  EXPECT_EQ(eng::Clock::SpanMs(*start, eng::Clock::LocalNow()), cooling * 60000LL);
  EXPECT_EQ(Player().supervisionPopupData->accelerationSecond, 0);
}

TEST_F(EconomyTest, ASecondStartIsTheSame) {
  // The records are compared with their time stamps, so the clock is set to a given time before
  // the first start.
  eng::Clock::SetUtcNowMs(1767225600000LL);
  DataManager::Instance().OnInit();
  auto first = DataManager::Instance().playerData;
  // Taken before the 1000 banknotes are added, so the second start must bring the balance back to
  // match.
  nlohmann::json a = *first;
  game::MainManager::Instance().AddBankNoteNum(1000);
  DataManager::Instance().OnInit();
  EXPECT_NE(DataManager::Instance().playerData, first) << "a start makes a new record";
  nlohmann::json b = *DataManager::Instance().playerData;
  EXPECT_TRUE(a == b) << nlohmann::json::diff(a, b).dump();
}

TEST_F(EconomyTest, TheNewPlayerRaisesOnlyTheTouristAndGuideEvents) {
  for (bool guide : {true, false}) {
    SCOPED_TRACE(guide ? "tutorials on" : "tutorials off");
    GameSetting::openGuide = guide;
    // A new recorder for each pass, made before OnInit, so the exact comparison sees the events of
    // this start alone. A gate upload or currency event would break it.
    EventRecorder rec;
    DataManager::Instance().OnInit();
    std::vector<std::string> expected = {"onTouristDataChange"};
    if (guide) expected.push_back("CallGuideUpdate");
    EXPECT_EQ(rec.log, expected);
    // The first tutorial stands at 2 with tutorials on and at 1 with them off, while
    // mapSystemGuide is 1 either way.
    EXPECT_EQ(Player().guideData->firstEnterGameGuide, guide ? 2 : 1);
    EXPECT_EQ(Player().guideData->mapSystemGuide, 1);
  }
}

TEST_F(EconomyTest, TheServerFallbackRaisesOneGateUploadPerMapInOrder) {
  EventRecorder rec;
  // Called directly, this path reports each map's gates for upload, which the local start in the
  // test above does not do. It fills the record as well.
  DataManager::Instance().CreateMapDataAndGateData();
  EXPECT_EQ(rec.log, (std::vector<std::string>{"onGateChangeToNet(1)", "onGateChangeToNet(2)", "onGateChangeToNet(3)",
                                               "onGateChangeToNet(4)"}));
  EXPECT_EQ(Player().mapDatas[0]->gateDatas[0]->level, 1);
}

TEST_F(EconomyTest, ServerModeLeavesTheRecordEmpty) {
  GameSetting::loginType = game::LoginType::deviceUID;
  // Replaces the local record from the fixture with an empty one, so the null and empty checks
  // below describe this start.
  DataManager::Instance().OnInit();
  EXPECT_FALSE(Player().ResouceData);
  EXPECT_TRUE(Player().mapDatas.empty());
  // Nothing to change yet: the currency operations do nothing rather than fail.
  game::MainManager::Instance().AddBankNoteNum(5);
  EXPECT_FALSE(game::MainManager::Instance().ReduceBankNoteNum(1));
  int music = -1, sound = -1;
  EXPECT_FALSE(game::ReadSoundSettings(music, sound));
  EXPECT_EQ(game::StatusLine(), "no player data yet");
}

TEST(ConvertPaperData, TenThousandsWithTwoZeroDecimals) {
  struct Case {
    int32_t in;
    std::optional<std::string> out;
  };
  // From 10000 up, the number is cut to whole ten thousands and the decimals are always zero:
  // 19999 / 10000 = 1 gives "1.00万", and 123456 gives "12.00万". At 100000000 there is no text at
  // all, and negative numbers are written out in full.
  const Case cases[] = {
      {0, "0"},
      {9999, "9999"},
      {10000, "1.00万"},
      {19999, "1.00万"},
      {123456, "12.00万"},
      {99999999, "9999.00万"},
      {100000000, std::nullopt},
      {INT32_MAX, std::nullopt},
      {-5, "-5"},
      {INT32_MIN, "-2147483648"},
  };
  for (const auto& c : cases) EXPECT_EQ(DataManager::ConvertPaperData(c.in), c.out) << c.in;
}

// ------------------------------------------------------------------ the started game

TEST_F(EconomyGameTest, AStartedLocalGameHasTheNewPlayerOnTheChosenMap) {
  for (int mapIndex : {0, 1}) {
    SCOPED_TRACE("mapIndex " + std::to_string(mapIndex));
    // Each pass needs a game that has not started yet. The settings follow the reset and come
    // before StartUp, which builds the record from them.
    game::ResetGameForTests();
    GameSetting::loginType = game::LoginType::local;
    GameSetting::mapIndex = mapIndex;
    StartScene();
    ASSERT_TRUE(StartUp()) << game::StartupError();
    ExpectNewPlayer(mapIndex);

    const nlohmann::json j = nlohmann::json::parse(game::PlayerStateJson());
    EXPECT_EQ(j["ResouceData"]["bankNoteNum"], 600);
    EXPECT_EQ(j["ResouceData"]["diamondNum"], 0);
    EXPECT_EQ(j["diamondGainPopupData"]["GetNum"], 20);
    const auto& map = j["mapDatas"][static_cast<size_t>(mapIndex)];
    EXPECT_EQ(map["isCurrentMap"], true);
    EXPECT_EQ(map["gateDatas"][0]["level"], 1);
    EXPECT_EQ(map["gateDatas"][0]["deviceItemDatas"][0]["gateLv"], 1);
    EXPECT_TRUE(j["rankingDatas"].empty());
    // rfind with position 0 matches only at the very beginning, so this tests the prefix and
    // leaves the rest of the status line open.
    EXPECT_EQ(
        game::StatusLine().rfind("banknotes 600, diamonds 0, score 0, map " + std::to_string(mapIndex + 1) + ",", 0),
        0u)
        << game::StatusLine();
    // The audio service took the player's switches at its start-up.
    EXPECT_TRUE(game::AudioService::Instance().musicIsWork);
    EXPECT_TRUE(game::AudioService::Instance().effectIsWork);
  }
}

TEST_F(EconomyGameTest, AStartMapWithoutAHospitalityPostStopsTheStartUp) {
  // The table is changed in a copy, so the assets used by other tests stay as they are.
  const std::string root = CopyAssets();
  const std::string table = root + "/Assets/HotUpdate/Tables/HospitalityConfig.csv";
  std::string csv = ReadFile(table);
  // Keep the four header rows, drop every post of map 1 (the third column).
  std::string kept;
  std::istringstream lines(csv);
  std::string row;
  for (int line = 0; std::getline(lines, row); ++line) {
    // Finds the first three commas; the third column lies between the second and the third. In
    // "7,x,1,y" they are at 1, 3 and 5, so substr(4, 1) yields "1" and the row is dropped.
    const size_t a = row.find(','), b = row.find(',', a + 1), c = row.find(',', b + 1);
    if (line >= 4 && c != std::string::npos && row.substr(b + 1, c - b - 1) == "1") continue;
    // getline removes the line end, so it is put back.
    kept += row + "\n";
  }
  // Makes sure that at least one post was really dropped; otherwise the start would fail for some
  // other reason or not at all.
  ASSERT_LT(kept.size(), csv.size());
  WriteFile(table, kept);
  eng::Log::StartCapture();
  StartScene(root);
  EXPECT_FALSE(StartUp());
  eng::Log::StopCapture();
  EXPECT_NE(game::StartupError().find("hospitality post"), std::string::npos) << game::StartupError();
  // Frames go on after the failed start to show that no screen opens late.
  Frames(30);
  EXPECT_TRUE(game::OpenScreenNames().empty());
}
