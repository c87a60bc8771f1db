// The tourist collection: card order, card texts, unlocking, upgrading, the grey button and the
// won-tourist popup's showing.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/event_service.h"
#include "economy/main_manager.h"
#include "park/device_popup.h"
#include "park/popup_fixture.h"
#include "park/touris_system.h"
#include "park/tourist_chart_popup.h"
#include "park/tourist_get_popup.h"
#include "tutorial/guide_system.h"

using game::PanelType;
using game::TourisData;
using game::TourisSystem;
using game::TouristChartPopup;
using game::TouristDetail;

namespace {

// Opens the tourist collection in a started game and checks its cards, its buttons and the screens
// they lead to. A test shapes the player's owned types, diamonds and score, opens the chart, then
// reads the cards or presses their buttons and looks at the player's records afterwards. The chart
// shows what the player owned when it was opened, so tests that replace the list close and reopen
// it before reading cards. Opening and pressing take effect over several frames, so frames are run
// before results are read.
class TouristChartTest : public popup_test::PopupTest {
 protected:
  // Half a second is 30 frames after the chart first shows, given for its cards to settle before
  // they are read.
  static TouristChartPopup* OpenChart() { return Open<TouristChartPopup>(PanelType::TouristChartPopup, nullptr, 0.5f); }
  // Owned types as (id, level); the list is replaced in the order given.
  static void Own(std::initializer_list<std::pair<const char*, int32_t>> types) {
    // CreateTourisData clamps the level to the type's range and returns null for an unknown id, so
    // a mistyped id would leave a null entry in the list.
    auto& list = Player().tourisDatas;
    list.clear();
    for (auto [id, level] : types) list.push_back(TourisSystem::Instance().CreateTourisData(id, level));
  }
  static int32_t Max(const std::string& id) { return TourisSystem::Instance().GetMaxLevel(id); }
  // Gives the cards in display order, with a prefix on the unlock card, so one comparison checks
  // both order and kind.
  static std::vector<std::string> CardIds(TouristChartPopup* chart) {
    std::vector<std::string> out;
    for (TouristDetail* c : chart->Cards())
      out.push_back((c->isUnlock ? "" : "unlock:") + c->tourisDetailData->id);
    return out;
  }
  // Passes over the unlock card, whose type the player does not own yet. Null means there is no
  // such card, so check it before use.
  static TouristDetail* CardOf(TouristChartPopup* chart, const std::string& id) {
    for (TouristDetail* c : chart->Cards())
      if (c->isUnlock && c->tourisDetailData->id == id) return c;
    return nullptr;
  }
};

}  // namespace

TEST_F(TouristChartTest, CardsReadUnlockThenUpgradableByIdThenMaxedByDescendingId) {
  Start();
  // Given out of order on purpose: 1002 can still be upgraded and comes before the two maxed
  // types, which then run downwards, 1005 before 1001.
  Own({{"1005", Max("1005")}, {"1001", Max("1001")}, {"1002", 0}});
  TouristChartPopup* chart = OpenChart();
  // Three list types owned: the list type at place 3 (1004) is the next to unlock.
  EXPECT_EQ(CardIds(chart), (std::vector<std::string>{"unlock:1004", "1002", "1005", "1001"}));
  std::vector<std::string> ids;
  for (auto& t : Player().tourisDatas) ids.push_back(t->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"1001", "1002", "1005"})) << "the player's list stays sorted";

  // Every list type owned: no unlock card. Nothing owned: an empty chart.
  Own({});
  for (auto* row : TourisSystem::Instance().normalTouristConfigDatas)
    Player().tourisDatas.push_back(TourisSystem::Instance().CreateTourisData(row->id, 0));
  // The list was replaced behind the open chart; closing it lets the next opening build cards from
  // the new list.
  game::UISystem::Instance().ClosePanel(PanelType::TouristChartPopup);
  chart = OpenChart();
  auto all = CardIds(chart);
  EXPECT_EQ(all.size(), TourisSystem::Instance().normalTouristConfigDatas.size());
  // rfind with position 0 can match only at the start, so this asks whether an id begins with the
  // prefix.
  EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](auto& s) { return s.rfind("unlock:", 0) == 0; }));
  Own({});
  game::UISystem::Instance().ClosePanel(PanelType::TouristChartPopup);
  // An empty list gives no unlock card either, although the first list row would be next in line.
  EXPECT_TRUE(OpenChart()->Cards().empty());
}

TEST_F(TouristChartTest, AnIdThatIsNotANumberSortsLastInsteadOfStoppingTheChart) {
  auto rec = [](std::string id) {
    auto t = std::make_shared<TourisData>();
    t->id = std::move(id);
    return t;
  };
  // Numbers compare by value, so 999 comes before 1002, where text order would put it after. The
  // empty id starts behind x1 and ends before it; a stable sort would have left them as they were
  // if they compared equal, so ids that are not numbers have an order of their own. The null goes
  // last.
  std::vector<std::shared_ptr<TourisData>> list = {rec("x1"), rec("1010"), rec("999"), nullptr, rec("1002"), rec("")};
  std::stable_sort(list.begin(), list.end(), TouristChartPopup::IdLess);
  std::vector<std::string> ids;
  for (auto& t : list) ids.push_back(t ? t->id : "null");
  EXPECT_EQ(ids, (std::vector<std::string>{"999", "1002", "1010", "", "x1", "null"}));
}

TEST_F(TouristChartTest, ACardsTextsFollowItsTypeLevelAndTheDiamonds) {
  Start();
  Own({{"1001", 0}, {"1002", 2}, {"1003", 0}});
  Res().scoreNum = 0;
  // One short of the price of 5, so the same open chart can be checked on both sides of it.
  SetDiamonds(4);
  TouristChartPopup* chart = OpenChart();
  struct Case {
    const char* id;
    int32_t level;
    const char *fee, *time, *saving;
  };
  // The saving is the step from this level's time to the next: 1001 goes from 8 to 7 seconds and
  // 1003 from 9 to 8, hence one second each.
  const Case cases[] = {{"1001", 0, "3", "8秒", "过闸-1秒"}, {"1002", 2, "5", "6秒", "过闸-1秒"},
                        {"1003", 0, "8", "9秒", "过闸-1秒"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TouristDetail* card = CardOf(chart, c.id);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->gateTollText->text, c.fee);
    EXPECT_EQ(card->gateTimeText->text, c.time);
    EXPECT_EQ(card->reduceTimeText->text, c.saving);
    EXPECT_EQ(card->levelText->text, std::to_string(c.level));
    EXPECT_EQ(Active(card->levelIcon), c.level >= 1);
    EXPECT_EQ(card->levelIcon->spritePath(), TouristDetail::kLevelArt);
    EXPECT_TRUE(Active(card->upgradeArea));
    EXPECT_FALSE(Active(card->unlockArea));
  }
  // Prices against 4 diamonds (1001 and 1002 cost 5), then against 5; 1003 at level 0 shows 0.
  EXPECT_EQ(CardOf(chart, "1001")->needDiamondText->text, "<color=#B93434>5</color>");
  EXPECT_EQ(CardOf(chart, "1003")->needDiamondText->text, "<color=#786464>0</color>");
  // The chart stays open here: the price texts have to follow the diamonds by themselves. Exactly
  // 5 against a price of 5 counts as enough.
  SetDiamonds(5);
  EXPECT_EQ(CardOf(chart, "1001")->needDiamondText->text, "<color=#786464>5</color>");
  EXPECT_EQ(CardOf(chart, "1002")->needDiamondText->text, "<color=#786464>5</color>");
  // At level 1 the third type has lost its zero price: 6 against 5 diamonds is shown in full and
  // in the colour for too few.
  EXPECT_EQ(TouristDetail::DiamondPriceText("1003", 1, 6, 5), "<color=#B93434>6</color>");

  // The unlock card (1004, needs 40): grey with its need below the score, the real button at it.
  TouristDetail* unlock = chart->Cards()[0];
  ASSERT_FALSE(unlock->isUnlock);
  EXPECT_EQ(unlock->tourisDetailData->id, "1004");
  EXPECT_TRUE(Active(unlock->unlockArea));
  EXPECT_FALSE(Active(unlock->upgradeArea));
  EXPECT_TRUE(Active(unlock->unlockGreyBtn));
  EXPECT_TRUE(Active(unlock->needScoreText));
  EXPECT_EQ(unlock->needScoreText->text, "需40评分");
  EXPECT_FALSE(Active(unlock->unlockBtn));
  // Written straight into the record, unlike the diamonds, which go through MainManager; the chart
  // is reopened to read it. A score equal to the need is enough.
  Res().scoreNum = 40;
  game::UISystem::Instance().ClosePanel(PanelType::TouristChartPopup);
  unlock = OpenChart()->Cards()[0];
  EXPECT_FALSE(Active(unlock->unlockGreyBtn));
  EXPECT_FALSE(Active(unlock->needScoreText));
  EXPECT_TRUE(Active(unlock->unlockBtn));

  // A maxed type: the full badge, neither area.
  Own({{"1001", Max("1001")}});
  game::UISystem::Instance().ClosePanel(PanelType::TouristChartPopup);
  // Looked up by id and not by place, since an unlock card may stand in front of it.
  TouristDetail* maxed = CardOf(OpenChart(), "1001");
  ASSERT_NE(maxed, nullptr);
  EXPECT_EQ(maxed->levelIcon->spritePath(), TouristDetail::kLevelFullArt);
  EXPECT_FALSE(Active(maxed->unlockArea));
  EXPECT_FALSE(Active(maxed->upgradeArea));
}

TEST_F(TouristChartTest, AnUpgradePaysDiamondsRaisesTheLevelAndTheCrossingTimeOrOpensTheDiamondOffer) {
  Start();
  Own({{"1001", 0}, {"1002", 0}, {"1003", 0}});
  struct Case {
    const char* id;
    int32_t diamonds;
    int32_t diamondsAfter;
    int32_t levelAfter;
    int32_t crossTimeAfter;  // the seconds the type's next crossings take
    bool offer;
  };
  // The rows run in order on one player and one chart, so the second starts from the level 1 and 7
  // seconds that the first left behind.
  const Case cases[] = {
      {"1001", 5, 0, 1, 7, false},  // pays 5
      {"1001", 4, 4, 1, 7, true},   // too few: the diamond offer, nothing changes
      {"1003", 2, 2, 1, 8, false},  // the third type's first upgrade is free for a player who cannot pay
  };
  TouristChartPopup* chart = OpenChart();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " with " << c.diamonds);
    SetDiamonds(c.diamonds);
    // Shares the record held in the player's list, so the values read after the press are the
    // upgraded ones.
    auto record = TourisSystem::Instance().GetTourisDataByID(c.id);
    TouristDetail* card = CardOf(chart, c.id);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->upgradeBtn->Press());
    Seconds(0.5f);
    EXPECT_EQ(Res().diamondNum, c.diamondsAfter);
    EXPECT_EQ(record->Level(), c.levelAfter);
    EXPECT_EQ(record->CrossTime(), c.crossTimeAfter);
    EXPECT_EQ(Shown(PanelType::DiamondGainPopup), c.offer);
    EXPECT_EQ(card->levelText->text, std::to_string(c.levelAfter));
    // Closed in each round so that an offer left from one row cannot be taken for the next row's.
    game::UISystem::Instance().ClosePanel(PanelType::DiamondGainPopup);
  }
  // At the highest level the button does nothing.
  auto top = TourisSystem::Instance().GetTourisDataByID("1001");
  TourisSystem::Instance().SetTourisLevel(*top, Max("1001"));
  SetDiamonds(100);
  // The handler is called directly, so the rule is checked whether or not the button can be
  // pressed; 100 diamonds rule out the price as the reason for doing nothing.
  CardOf(chart, "1001")->OnUpgradeBtnBeClick();
  EXPECT_EQ(Res().diamondNum, 100);
  EXPECT_EQ(top->Level(), Max("1001"));
}

TEST_F(TouristChartTest, UnlockingAddsTheTypeOnceRaisesItsEventsThenOpensTheWonTouristPopup) {
  Start();
  Own({{"1001", 0}, {"1002", 0}});
  // Well above the 10 that 1003 needs, so the card offers the real button and not the grey one.
  Res().scoreNum = 100;
  TouristChartPopup* chart = OpenChart();
  TouristDetail* unlock = chart->Cards()[0];
  ASSERT_EQ(unlock->tourisDetailData->id, "1003");
  std::vector<std::string> events;
  auto& bus = game::EventService::Instance();
  for (const char* n : {game::Events::onTouristDataChange, game::Events::mOnTouristUnlock,
                        game::Events::aOnTouristUnlock, game::Events::CallTouristRedDotUpdate}) {
    std::string name = n;
    // The address of the local vector and the name together identify the listener for its removal
    // at the end. An event raised once the popup is up gets a suffix, so the plain names expected
    // below also prove that the four come before it.
    bus.Listen(n, &events, "record", [&events, name] {
      events.push_back(name + (Shown(PanelType::TouristGetPopup) ? " after" : ""));
    });
  }
  ASSERT_TRUE(unlock->unlockBtn->Press());
  // The second call must add no second record and raise no second set of events, which the count,
  // the list size and the event list check below.
  unlock->OnUnlockBtnBeClick();  // a second tap (or the tutorial and a tap) before the popup is up
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::TouristGetPopup); }));
  Seconds(0.5f);
  EXPECT_EQ(std::count_if(Player().tourisDatas.begin(), Player().tourisDatas.end(),
                          [](auto& t) { return t->id == "1003"; }),
            1);
  EXPECT_EQ(Player().tourisDatas.size(), 3u);
  EXPECT_EQ(Player().tourisDatas.back()->Level(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"onTouristDataChange", "mOnTouristUnlock", "aOnTouristUnlock",
                                              "CallTouristRedDotUpdate"}));
  EXPECT_FALSE(Shown(PanelType::TouristChartPopup));
  auto* won = Panel<game::TouristGetPopup>(PanelType::TouristGetPopup);
  ASSERT_NE(won, nullptr);
  EXPECT_EQ(won->touristData->id, "1003");
  EXPECT_EQ(won->nameText->text, "背包客");
  EXPECT_EQ(won->icon->spritePath(), "Assets/HotUpdate/Arts/Tourist/Portrait/Tourist1003.png");
  // The listeners write into the local vector, so they are taken off the bus before it goes out of
  // scope.
  for (const char* n : {game::Events::onTouristDataChange, game::Events::mOnTouristUnlock,
                        game::Events::aOnTouristUnlock, game::Events::CallTouristRedDotUpdate})
    bus.RemoveEvent<>(n, &events, "record");
}

TEST_F(TouristChartTest, TheGreyButtonLeadsToTheDevicesOfTheMapThatRaisesTheScore) {
  struct Case {
    int32_t score;
    int32_t map;
  };
  // Each pair stands on both sides of a limit: 314 is still map 1 and 315 is map 2. The limits lie
  // 320 apart (315, 635, 955), and above the last one the answer stays at map 4.
  for (const Case c : {Case{0, 1}, Case{314, 1}, Case{315, 2}, Case{634, 2}, Case{635, 3}, Case{954, 3},
                       Case{955, 4}, Case{5000, 4}})
    EXPECT_EQ(TouristDetail::MapForScore(c.score), c.map) << c.score;

  Start();
  // With every map unlocked, the two rounds below differ only in the score.
  for (auto& m : Player().mapDatas) m->isUnlock = true;
  for (const Case c : {Case{634, 2}, Case{635, 3}}) {
    SCOPED_TRACE(c.score);
    Res().scoreNum = c.score;
    // Ten list types owned: the next one needs more than either score.
    Own({{"1001", 0}, {"1002", 0}, {"1003", 0}, {"1004", 0}, {"1005", 0}, {"1006", 0}, {"1007", 0}, {"1008", 0},
         {"1009", 0}, {"1010", 0}});
    TouristChartPopup* chart = OpenChart();
    TouristDetail* unlock = chart->Cards()[0];
    ASSERT_EQ(unlock->tourisDetailData->id, "1011");  // needs 820
    // Both scores are below 820, so the unlock card shows its grey button.
    ASSERT_TRUE(Active(unlock->unlockGreyBtn));
    ASSERT_TRUE(unlock->unlockGreyBtn->Press());
    ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DevicePopup); }));
    Seconds(1);
    EXPECT_FALSE(Shown(PanelType::TouristChartPopup));
    auto* devices = Panel<game::DevicePopup>(PanelType::DevicePopup);
    // The screen counts maps from zero, so map 2 is index 1.
    EXPECT_EQ(devices->mapIndex, c.map - 1) << "the device screen shows map " << c.map;
    // Closed so that the next round's wait does not end at once on the screen left from this one.
    game::UISystem::Instance().ClosePanel(PanelType::DevicePopup);
  }
}

TEST_F(TouristChartTest, ShowingTheChartOrTheWonTouristHandsOverToItsTutorialStep) {
  // The step templates go into a copy of the assets and are written before the game starts on that
  // copy.
  std::string root = CopyAssets();
  for (int step : {15, 16, 19}) WriteTemplate(root, StepPath(step), "Step" + std::to_string(step));
  Start(root);
  auto& guide = game::GuideSystem::Instance();
  Player().guideData->firstEnterGameGuide = 2;
  // Both flags are raised, but opening the chart may use up only that of step 15; step 19 must
  // stay waiting.
  guide.firstGuide15Flag = guide.firstGuide19Flag = true;
  OpenChart();
  eng::Transform* canvas = eng::GameObject::Find("Canvas")->transform();
  // The step is found under the canvas by the name written into its template.
  EXPECT_NE(canvas->Find("Step15"), nullptr);
  EXPECT_EQ(canvas->Find("Step19"), nullptr);
  EXPECT_FALSE(guide.firstGuide15Flag);
  EXPECT_TRUE(guide.firstGuide19Flag);

  guide.firstGuide16Flag = true;
  auto param = std::make_shared<game::TouristGetPanelParameter>();
  // Only makes the record; it is not added to the player's list.
  param->data = TourisSystem::Instance().UnlockTourisData("1003");
  // Marks the log just before opening, so sounds of the start and of the chart are left out.
  MarkSounds();
  Open<game::TouristGetPopup>(PanelType::TouristGetPopup, param, 0.5f);
  EXPECT_NE(canvas->Find("Step16"), nullptr);
  EXPECT_FALSE(guide.firstGuide16Flag);
  const auto sounds = Sounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "GetItemPopup"), sounds.end());
}
