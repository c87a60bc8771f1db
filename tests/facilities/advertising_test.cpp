// Advertising boards and contracts on the bundled tables and a local new player: the map entry,
// unlocking in turn, the bubble seconds, the weighted draw and its pages, signing, the countdown
// with its per-minute pay, and the device record across a restart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/player_prefs.h"
#include "facilities/advertising_contract_system.h"
#include "facilities/advertising_system.h"
#include "park/park_data_fixture.h"

namespace {

using game::AdvertisingContractSystem;
using game::AdvertisingInvestmentData;
using game::AdvertisingPopupData;
using game::AdvertisingSystem;

class AdvertisingTest : public parktest::ParkDataTest {
 protected:
  void SetUp() override {
    ParkDataTest::SetUp();
    StartPlayer();
    StartAdvertising();
  }
  static void StartAdvertising() {
    AdvertisingSystem::Instance().InitSystem();
    AdvertisingContractSystem::Instance().InitSystem();
  }
  static AdvertisingContractSystem& Contracts() { return AdvertisingContractSystem::Instance(); }
  static game::AdvertisingData& Board(int32_t map, int32_t position) {
    return *Map(map).advertisingDatas.at(static_cast<size_t>(position - 1));
  }
  static int32_t SecondsLeft(int32_t map) { return AdvertisingPopupData::Instance().Get(map); }
  // One frame of dt seconds through the board update, as the frame loop calls it.
  static void Tick(float dt = 1.0f) {
    eng::Application::Get().Step(dt);
    AdvertisingSystem::Instance().OnUpdate();
  }
  // Unlocks the map's first n boards (entering the map first, as the game does).
  static void UnlockBoards(int32_t map, int n) {
    AdvertisingSystem::Instance().HandleMapAdvertisingData(Map(map));
    for (int p = 1; p <= n; ++p) AdvertisingSystem::Instance().Unlock(Board(map, p));
  }
  // An offer of a map's contract row with a fixed term.
  static AdvertisingInvestmentData Offer(const std::string& id, int32_t minute, int32_t boards = 1) {
    auto row = Contracts().GetAdvertisingContractDataById(id);
    EXPECT_TRUE(row) << id;
    row->minute = {minute};
    return AdvertisingContractSystem::ConvertInvestmentData(*row, boards);
  }
  // Banknotes credited in each of the next seconds, one entry per second in which something was paid,
  // keyed by the seconds left after that second.
  static std::map<int32_t, int32_t> PaymentsOver(int seconds, int32_t map) {
    std::map<int32_t, int32_t> paid;
    for (int s = 0; s < seconds; ++s) {
      const int32_t before = Banknotes();
      Tick();
      if (Banknotes() != before) paid[SecondsLeft(map)] = Banknotes() - before;
    }
    return paid;
  }
};

// ------------------------------------------------------------------ boards

TEST_F(AdvertisingTest, TheFirstEntryBuildsTheBoardsAndOffersBoardOneAndEveryEntryRaisesTheInfoEvent) {
  Map(2).advertisingDatas.clear();
  Map(2).isUnlock = false;
  parktest::EventRecorder rec;
  rec.ListenInt({game::Events::onAdvertisingInfoChange});
  AdvertisingSystem::Instance().HandleMapAdvertisingData(Map(2));
  ASSERT_EQ(Map(2).advertisingDatas.size(), 4u);
  EXPECT_TRUE(Map(2).isUnlock);
  for (int p = 1; p <= 4; ++p) {
    EXPECT_EQ(Board(2, p).positionIndex, p);
    EXPECT_EQ(Board(2, p).mapIndex, 2);
    EXPECT_EQ(Board(2, p).status, p == 1 ? 1 : 0);
    EXPECT_EQ(Board(2, p).contractImage, game::AdvertisingData::kDefaultImage);
  }
  const auto* first = Map(2).advertisingDatas.front().get();
  AdvertisingSystem::Instance().HandleMapAdvertisingData(Map(2));
  EXPECT_EQ(Map(2).advertisingDatas.front().get(), first) << "a second entry keeps the list";
  EXPECT_EQ(rec.events, (std::vector<std::string>{"onAdvertisingInfoChange(2)", "onAdvertisingInfoChange(2)"}));
}

TEST_F(AdvertisingTest, BoardsUnlockInTurnAndUnlockingAgainNeverTakesTheNextBoardBack) {
  AdvertisingSystem::Instance().HandleMapAdvertisingData(Map(1));
  parktest::EventRecorder rec;
  rec.ListenInt({game::Events::onAdvertisingInfoChange});
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Board(1, p).status, 1);
    AdvertisingSystem::Instance().Unlock(Board(1, p));
    EXPECT_EQ(Board(1, p).status, 2);
    EXPECT_TRUE(AdvertisingSystem::Instance().virtualCameraMove);
    for (int q = p + 1; q <= 4; ++q) EXPECT_EQ(Board(1, q).status, q == p + 1 ? 1 : 0);
  }
  EXPECT_EQ(rec.events.size(), 4u);
  // The tutorial may press an unlock again: board 2 stays unlocked.
  AdvertisingSystem::Instance().Unlock(Board(1, 1));
  EXPECT_EQ(Board(1, 2).status, 2);
}

TEST_F(AdvertisingTest, BubblesComeEverySixtyCountedSecondsAndAPendingBubbleHoldsTheCount) {
  UnlockBoards(1, 1);
  ASSERT_TRUE(Contracts().Contract(Offer("1001", 10)));
  game::AdvertisingData& b = Board(1, 1);
  int bubbles = 0;
  b.onBubbleChanged.Add([&] { ++bubbles; });
  Tick(1.5f);  // one frame of more than a second counts one second
  EXPECT_EQ(b.countdown, 1);
  for (int s = 2; s < 60; ++s) Tick();
  EXPECT_EQ(bubbles, 0);
  Tick();
  EXPECT_EQ(b.bubbleStatus, 1);
  EXPECT_EQ(bubbles, 1);
  for (int s = 0; s < 100; ++s) Tick();
  EXPECT_EQ(b.countdown, 0) << "held while the bubble is pending";
  EXPECT_EQ(bubbles, 1);
  b.SetBubbleStatus(0);
  for (int s = 0; s < 59; ++s) Tick();
  EXPECT_EQ(b.bubbleStatus, 0);
  Tick();
  EXPECT_EQ(b.bubbleStatus, 1) << "the next bubble comes 60 s after the clearing";
  // A board without the contract counts nothing.
  EXPECT_EQ(Board(2, 1).countdown, 0);
}

// ------------------------------------------------------------------ the draw and the pages

TEST_F(AdvertisingTest, TheDrawPicksTheFirstRowWhoseRunningSumReachesR) {
  const auto rows = Contracts().CreateAdvertisingMerchantDataList(1);
  ASSERT_GE(rows.size(), 6u);
  int sum = 0;
  for (size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(AdvertisingContractSystem::PickByWeight(rows, sum + 1), rows[k].id) << "one above the sum of k rows";
    sum += rows[k].probability;
    EXPECT_EQ(AdvertisingContractSystem::PickByWeight(rows, sum), rows[k].id) << "exactly the running sum";
  }
  // Beyond the first six rows' sum nothing is drawn, and a seventh row never is.
  auto seven = rows;
  seven.resize(6);
  auto extra = rows.front();
  extra.id = "extra";
  extra.probability = 100;
  seven.push_back(extra);
  for (auto& r : seven) r.probability = r.id == "extra" ? 100 : 1;
  EXPECT_EQ(AdvertisingContractSystem::PickByWeight(seven, 7), "");
}

TEST_F(AdvertisingTest, ManySeededDrawsFollowTheWeights) {
  eng::Random::Seed(17);
  const auto rows = Contracts().CreateAdvertisingMerchantDataList(1);
  std::map<std::string, int> hits;
  constexpr int kDraws = 20000;
  for (int i = 0; i < kDraws; ++i) ++hits[Contracts().GetRoleContractID(0)];
  int weightSum = 0;
  for (size_t k = 0; k < 6; ++k) weightSum += rows[k].probability;
  for (size_t k = 0; k < 6; ++k) {
    SCOPED_TRACE(rows[k].id);
    const double share = 100.0 * hits[rows[k].id] / kDraws;
    // 20000 draws: one percentage point is over three standard deviations for every weight here.
    EXPECT_NEAR(share, rows[k].probability, 1.0);
  }
  EXPECT_NEAR(100.0 * hits[""] / kDraws, 100 - weightSum, 1.0);
}

TEST_F(AdvertisingTest, PagesHoldThreeDifferentContractsOfTheirKind) {
  eng::Random::Seed(5);
  for (int32_t map = 0; map < 4; ++map) {
    SCOPED_TRACE(map + 1);
    for (int i = 0; i < 50; ++i) {
      const auto normal = Contracts().GetNormalInvestmentDataList(map, false);
      ASSERT_EQ(normal.size(), 3u);
      EXPECT_NE(normal[0].id, normal[1].id);
      EXPECT_NE(normal[1].id, normal[2].id);
      EXPECT_NE(normal[0].id, normal[2].id);
      const auto ad = Contracts().GetAdInvestmentDataList(map, false);
      ASSERT_EQ(ad.size(), 3u);
      EXPECT_EQ(ad[0].grade, 6) << "the ad page starts with the map's grade-6 contract";
      for (size_t k = 1; k < 3; ++k) {
        EXPECT_NE(ad[k].id, ad[0].id);
        EXPECT_EQ(Contracts().GetAdvertisingContractDataById(ad[k].id)->ad, 0);
      }
      EXPECT_NE(ad[1].id, ad[2].id);
      for (const auto& o : normal) EXPECT_EQ(o.mapIndex, map + 1);
    }
  }
  const auto guide = Contracts().GetNormalInvestmentDataList(0, true);
  ASSERT_EQ(guide.size(), 3u);
  EXPECT_EQ((std::vector<int32_t>{guide[0].grade, guide[1].grade, guide[2].grade}), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Contracts().GetAdInvestmentDataList(0, true).at(0).grade, 4);
}

TEST_F(AdvertisingTest, ATableThatCannotFillAPageIsReportedAndTheDrawGivesWhatItCan) {
  // Map 1 with two drawable rows only.
  std::string csv =
      "id,mapIndex,grade,name,minute,income,ad,probability,spriteImage,sceneSpriteImage\n"
      "string,int,int,string,int[],int[],int,int,string,string\n"
      "c,c,c,c,c,c,c,c,c,c\nk,k,k,k,k,k,k,k,k,k\n"
      "9001,1,1,A,10,1|2|3|4,0,50,a.png,A.png\n"
      "9002,1,6,B,10,1|2|3|4,1,50,b.png,B.png\n";
  game::ResetGameForTests();
  game::GameSetting::loginType = game::LoginType::local;
  StartPlayer({{"Assets/HotUpdate/Tables/AdvertisingContractConfig.csv", csv}});
  StartAdvertising();
  eng::Log::Clear();
  const auto normal = Contracts().GetNormalInvestmentDataList(0, false);
  EXPECT_EQ(normal.size(), 2u);
  EXPECT_TRUE(eng::Log::Contains("cannot fill an offer page"));
  const auto ad = Contracts().GetAdInvestmentDataList(0, false);
  EXPECT_EQ(ad.size(), 2u) << "the grade-6 head and the one other row";
  EXPECT_TRUE(eng::Log::Contains("cannot fill an ad page"));
  // No ad row at all: the offer screen's tip has nothing to show, and nothing breaks.
  EXPECT_FALSE(Contracts().GetAdContractData(1).has_value());
}

TEST_F(AdvertisingTest, AnOfferTakesItsTermAndTheRateForTheUnlockedBoards) {
  const auto row = *Contracts().GetAdvertisingContractDataById("1006");
  ASSERT_EQ(row.minute.size(), 1u);
  eng::Random::Seed(1);
  const auto before = eng::Random::NextU64();
  eng::Random::Seed(1);
  const auto single = AdvertisingContractSystem::ConvertInvestmentData(row, 1);
  EXPECT_EQ(eng::Random::NextU64(), before) << "a single term is taken without a draw";
  EXPECT_EQ(single.minute, row.minute[0]);
  EXPECT_EQ(single.income, row.minute[0] * row.income[0]);
  // No unlocked board: the page uses the rate for one.
  EXPECT_EQ(Contracts().GetRealAvailableCount(0), 0);
  EXPECT_EQ(Contracts().GetAvailableCount(0), 1);
  for (const auto& o : Contracts().GetNormalInvestmentDataList(0, false)) {
    const auto r = *Contracts().GetAdvertisingContractDataById(o.id);
    EXPECT_EQ(o.income, o.minute * r.income[0]);
  }
  UnlockBoards(1, 2);
  for (const auto& o : Contracts().GetNormalInvestmentDataList(0, false)) {
    const auto r = *Contracts().GetAdvertisingContractDataById(o.id);
    EXPECT_EQ(o.income, o.minute * r.income[1]);
    EXPECT_NE(std::find(r.minute.begin(), r.minute.end(), o.minute), r.minute.end());
  }
}

// ------------------------------------------------------------------ signing and paying

TEST_F(AdvertisingTest, SigningWithoutAnUnlockedBoardIsRefusedAndChangesNothing) {
  AdvertisingSystem::Instance().HandleMapAdvertisingData(Map(1));
  eng::Log::Clear();
  EXPECT_FALSE(Contracts().Contract(Offer("1001", 3)));
  EXPECT_TRUE(eng::Log::Contains("广告签约失败，请先解锁广告位"));
  EXPECT_EQ(SecondsLeft(1), 0);
  EXPECT_FALSE(Board(1, 1).IsContract);
  EXPECT_FALSE(game::PlayerPrefs::Instance().HasKey("ADVERTISING_CALC_DATA_KEY_1"));
}

TEST_F(AdvertisingTest, SigningCoversEveryBoardOfTheMapSavesTheRecordAndRaisesItsEvents) {
  UnlockBoards(1, 1);
  Contracts().pageData[1] = Contracts().GetNormalInvestmentDataList(0, false);
  parktest::EventRecorder rec;
  rec.ListenInt({game::Events::onAdvertisingInfoChange});
  rec.Listen({game::Events::CallAdvertisingRedDotUpdate});
  int changes = 0;
  for (int p = 1; p <= 4; ++p) Board(1, p).onAdvertisingDataChange.Add([&] { ++changes; });
  const auto offer = Offer("1003", 30);
  ASSERT_TRUE(Contracts().Contract(offer));
  const auto row = *Contracts().GetAdvertisingContractDataById("1003");
  for (int p = 1; p <= 4; ++p) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(Board(1, p).IsContract) << "locked boards carry it too";
    EXPECT_EQ(Board(1, p).contractId, "1003");
    EXPECT_EQ(Board(1, p).contractImage, row.sceneSpriteImage);
  }
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(SecondsLeft(1), 30 * 60);
  EXPECT_TRUE(Contracts().pageData[1].empty());
  EXPECT_EQ(rec.events, (std::vector<std::string>{"onAdvertisingInfoChange(1)", "CallAdvertisingRedDotUpdate"}));
  auto saved = game::PlayerPrefs::Instance().GetString("ADVERTISING_CALC_DATA_KEY_1");
  ASSERT_TRUE(saved);
  auto record = game::AdvertisingContractRecord::Parse(*saved);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->offer.id, "1003");
  EXPECT_EQ(record->offer.income, offer.income);
  EXPECT_EQ(record->secondsLeft, 30 * 60);
}

TEST_F(AdvertisingTest, AContractPaysItsPerMinuteIncomeAtEveryMinuteAndEnds) {
  struct Case {
    int32_t minutes;
    std::vector<int32_t> paidAtSecondsLeft;
  };
  for (const Case& c : {Case{3, {120, 60, 0}}, Case{1, {0}}}) {
    SCOPED_TRACE(c.minutes);
    UnlockBoards(1, 1);
    const auto offer = Offer("1001", c.minutes);
    ASSERT_TRUE(Contracts().Contract(offer));
    const int32_t perMinute = offer.income / offer.minute;
    const auto paid = PaymentsOver(c.minutes * 60 + 5, 1);
    std::vector<int32_t> at;
    for (auto it = paid.rbegin(); it != paid.rend(); ++it) {
      at.push_back(it->first);
      EXPECT_EQ(it->second, perMinute);
    }
    EXPECT_EQ(at, c.paidAtSecondsLeft);
    EXPECT_EQ(SecondsLeft(1), 0);
    for (int p = 1; p <= 4; ++p) {
      EXPECT_FALSE(Board(1, p).IsContract);
      EXPECT_EQ(Board(1, p).contractId, "");
      EXPECT_EQ(Board(1, p).contractImage, game::AdvertisingData::kDefaultImage);
    }
    EXPECT_FALSE(game::PlayerPrefs::Instance().HasKey("ADVERTISING_CALC_DATA_KEY_1"));
  }
}

TEST_F(AdvertisingTest, MapsCountDownApartAndABoardUnlockedMidContractRaisesLaterPayments) {
  UnlockBoards(1, 1);
  UnlockBoards(2, 1);
  const auto one = Offer("1001", 10), two = Offer("1007", 20);
  ASSERT_TRUE(Contracts().Contract(one));
  Tick();
  ASSERT_TRUE(Contracts().Contract(two));
  for (int s = 0; s < 30; ++s) Tick();
  EXPECT_EQ(SecondsLeft(1), 600 - 31);
  EXPECT_EQ(SecondsLeft(2), 1200 - 30);
  // Up to the first payment of map 1 with one board, then a second board.
  const int32_t rate = one.income / one.minute;
  auto paid = PaymentsOver(29, 1);
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid.at(540), rate);
  AdvertisingSystem::Instance().Unlock(Board(1, 2));
  EXPECT_TRUE(Board(1, 2).IsContract);
  paid = PaymentsOver(60, 1);
  ASSERT_EQ(paid.size(), 2u) << "map 1 and map 2 each paid once";
  EXPECT_EQ(paid.at(480), rate * 2);
}

TEST_F(AdvertisingTest, TheRecordIsKeptInMemoryAndNotReadBackEverySecond) {
  UnlockBoards(1, 1);
  const auto offer = Offer("1001", 3);
  ASSERT_TRUE(Contracts().Contract(offer));
  // The stored value goes bad behind the game's back: the running contract still pays from memory.
  game::PlayerPrefs::Instance().SetString("ADVERTISING_CALC_DATA_KEY_1", "garbage");
  const auto paid = PaymentsOver(61, 1);
  EXPECT_EQ(paid.at(120), offer.income / offer.minute);
}

// ------------------------------------------------------------------ restarts

class AdvertisingRestartTest : public AdvertisingTest {
 protected:
  void SetUp() override {
    file_ = (std::filesystem::temp_directory_path() / ("idlepark-adv-" + std::to_string(::getpid()) + "-" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db"))
                .string();
    RemoveFile();
    ParkDataTest::SetUp();
    game::GameSetting::savePath = file_;
    StartPlayer();
    StartAdvertising();
  }
  void TearDown() override {
    AdvertisingTest::TearDown();
    RemoveFile();
  }
  void RemoveFile() {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file_ + suffix);
  }
  // Quits and starts a new local game on the same store file. The new player has unlocked the
  // first boards of map 1 before the first update, as a player brought in whole would have.
  void Restart(int unlockedBoards = 0) {
    game::ResetGameForTests();
    eng::Log::StartCapture();
    eng::Log::Clear();
    game::GameSetting::loginType = game::LoginType::local;
    game::GameSetting::savePath = file_;
    StartPlayer();
    StartAdvertising();
    if (unlockedBoards > 0) UnlockBoards(1, unlockedBoards);
    Tick(0.01f);  // the first update picks the saved contracts up
  }
  std::string file_;
};

TEST_F(AdvertisingRestartTest, ASignedContractSurvivesARestartAndPaysEachMinuteOnce) {
  UnlockBoards(1, 1);
  const auto offer = Offer("1001", 10);  // a term of the table: the record must match it
  ASSERT_TRUE(Contracts().Contract(offer));
  const int32_t rate = offer.income / offer.minute;
  auto paid = PaymentsOver(150, 1);  // pays at 540 and 480; 450 left
  ASSERT_EQ(paid.size(), 2u);
  Restart(1);
  // The new player has a board of the map unlocked: the contract runs from the last payment.
  EXPECT_EQ(SecondsLeft(1), 480);
  EXPECT_TRUE(Board(1, 1).IsContract);
  EXPECT_EQ(Board(1, 1).contractId, "1001");
  paid = PaymentsOver(500, 1);
  std::vector<int32_t> at;
  for (auto& [left, amount] : paid) {
    at.push_back(left);
    EXPECT_EQ(amount, rate);
  }
  EXPECT_EQ(at, (std::vector<int32_t>{0, 60, 120, 180, 240, 300, 360, 420}));
  EXPECT_FALSE(game::PlayerPrefs::Instance().HasKey("ADVERTISING_CALC_DATA_KEY_1"));
}

TEST_F(AdvertisingRestartTest, ARestoredContractWhoseSecondsAreNoMinutePaysFirstAtTheNextLowerMinute) {
  UnlockBoards(1, 1);
  const auto offer = Offer("1001", 10);
  game::AdvertisingContractRecord r{offer, 150};
  game::PlayerPrefs::Instance().SetString("ADVERTISING_CALC_DATA_KEY_1", r.ToText());
  Restart(1);
  ASSERT_EQ(SecondsLeft(1), 150);
  const auto paid = PaymentsOver(31, 1);
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid.begin()->first, 120);
}

TEST_F(AdvertisingRestartTest, ARecordThatDoesNotFitThePlayersBoardsIsNeitherShownNorPaid) {
  UnlockBoards(1, 1);
  ASSERT_TRUE(Contracts().Contract(Offer("1001", 10)));
  PaymentsOver(150, 1);
  // A new local player, every board of map 1 still locked: the record is an earlier player's.
  Restart();
  EXPECT_TRUE(eng::Log::Contains("ADVERTISING_CALC_DATA_KEY_1"));
  EXPECT_EQ(SecondsLeft(1), 0) << "the advertising screen shows the offers, no running contract";
  for (int p = 1; p <= 4; ++p) EXPECT_FALSE(Board(1, p).IsContract);
  EXPECT_FALSE(game::PlayerPrefs::Instance().HasKey("ADVERTISING_CALC_DATA_KEY_1")) << "deleted";
  UnlockBoards(1, 1);
  const int32_t before = Banknotes();
  for (int s = 0; s < 130; ++s) Tick();
  EXPECT_EQ(Banknotes(), before) << "nothing pays once the board is unlocked";
  EXPECT_EQ(SecondsLeft(1), 0);

  // The boards carry another contract (as a server restore brings it): the record names a
  // different one and counts as none.
  ASSERT_TRUE(Contracts().Contract(Offer("1001", 10)));
  for (auto& b : Map(1).advertisingDatas) b->contractId = "1003";
  EXPECT_EQ(Contracts().LocalRecord(1), nullptr);
  EXPECT_EQ(Contracts().CalcEachMinuteIncome(1), 0);
  for (auto& b : Map(1).advertisingDatas) b->contractId = "1001";
  EXPECT_NE(Contracts().LocalRecord(1), nullptr);
}

TEST_F(AdvertisingRestartTest, ASavedRecordThatDoesNotParseOrMatchTheTableIsIgnoredWithALogLine) {
  const auto good = game::AdvertisingContractRecord{Offer("1001", 10), 300}.ToText();
  auto edited = nlohmann::json::parse(good);
  edited["income"] = 999999999;  // a richer contract than the table offers
  const std::vector<std::string> bad = {"not json", "[]", R"({"id":"1001"})", edited.dump(),
                                        good.substr(0, good.size() / 2)};
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    game::PlayerPrefs::Instance().SetString("ADVERTISING_CALC_DATA_KEY_1", text);
    Restart();
    EXPECT_TRUE(eng::Log::Contains("ADVERTISING_CALC_DATA_KEY_1"));
    EXPECT_EQ(SecondsLeft(1), 0);
    EXPECT_FALSE(Board(1, 1).IsContract);
    EXPECT_EQ(Contracts().CalcEachMinuteIncome(1), 0);
  }
}

}  // namespace
