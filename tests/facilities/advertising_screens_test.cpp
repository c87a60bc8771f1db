// The advertising board objects on the map, the advertising screen, its unlock confirmation and
// the contract offer screen, on a started local game.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/event_service.h"
#include "economy/main_manager.h"
#include "economy/offline_revenue_system.h"
#include "engine/invoke.h"
#include "facilities/advertising_object.h"
#include "facilities/advertising_popups.h"
#include "facilities/incident_fixture.h"
#include "park/map_controller.h"
#include "park/map_obj.h"
#include "park/park_data_fixture.h"
#include "park/popup_fixture.h"
#include "tutorial/guide_system.h"

namespace {

using game::AdvertisingContractSystem;
using game::AdvertisingInvestmentItem;
using game::AdvertisingInvestmentPopup;
using game::AdvertisingItem;
using game::AdvertisingObject;
using game::AdvertisingPopup;
using game::AdvertisingPopupData;
using game::AdvertisingSystem;
using game::PanelType;
using inctest::kSecond;

// ------------------------------------------------------------------ the boards on the map

class AdvertisingBoardObjectTest : public inctest::IncidentTest {
 protected:
  // The dictionary is keyed by board position, counted from 1; at() throws for a position without
  // a board, so a wrong number fails the test instead of creating an entry.
  static AdvertisingObject& Object(int position) { return *Map().advertisingObjectDic.at(position); }
  // Positions count from 1 and the vector from 0: position 1 is element 0. The data is taken from
  // map 1 whichever map is shown.
  static game::AdvertisingData& Board(int position) {
    return *MapData(1).advertisingDatas.at(static_cast<size_t>(position - 1));
  }
  static bool Visible(int position) { return Object(position).advertisingBoard->activeSelf(); }
  static std::string Picture(int position) { return Object(position).spriteRenderer->spritePath(); }
  static eng::Vec3 Camera() { return eng::GameObject::Find("VirtualCamera")->transform()->position(); }
};

TEST_F(AdvertisingBoardObjectTest, AnUnlockShowsTheBoardFliesTheCameraAndPlaysTheStarsTwice) {
  ASSERT_TRUE(QuietPark());
  // Status 1 is offered and 2 is unlocked. The test needs the offered state, or Unlock would have
  // no change to show.
  ASSERT_EQ(Board(1).status, 1);
  EXPECT_FALSE(Visible(1)) << "an offered board is hidden";
  parktest::EventRecorder rec;
  rec.Listen({game::Events::CallAdvertisingRedDotUpdate});
  const eng::Vec3 before = Camera();
  AdvertisingSystem::Instance().Unlock(Board(1));
  EXPECT_TRUE(Visible(1));
  // The flag is already down when Unlock returns, with no frame run in between.
  EXPECT_FALSE(AdvertisingSystem::Instance().virtualCameraMove);
  EXPECT_EQ(rec.events.size(), 1u);
  auto* left = Object(1).leftAnimation;
  EXPECT_TRUE(left->gameObject()->activeSelf());
  // Half a second for the flight, plus two frames of margin.
  Steps(kSecond / 2 + 2);
  // The flight heads for the board; the park's confiner keeps the camera inside the map.
  const eng::Vec3 board = Object(1).advertisingBoard->transform()->position();
  // Distance in the map plane; z is left out because the flight does not change it, as checked
  // below.
  auto dist = [&](eng::Vec3 p) { return std::hypot(p.x - board.x, p.y - board.y); };
  // Asks for progress of more than one unit, not for arrival, since the confiner may stop the
  // camera short of the board.
  EXPECT_LT(dist(Camera()), dist(before) - 1.0f);
  const eng::Vec3 arrived = Camera();
  Steps(kSecond / 4);
  EXPECT_FLOAT_EQ(Camera().x, arrived.x) << "the flight took 0.5 s";
  EXPECT_FLOAT_EQ(Camera().z, before.z);
  // One run of the star lasts 1 s: still shown after the first, hidden after the second.
  Steps(kSecond);
  // About 1.75 s after the unlock (0.5 + 0.25 + 1), inside the second run of the star; the next
  // check comes at about 2.75 s, past its end at 2 s.
  EXPECT_TRUE(left->gameObject()->activeSelf());
  Steps(kSecond);
  EXPECT_FALSE(left->gameObject()->activeSelf());
  EXPECT_FALSE(Object(1).rightAnimation->gameObject()->activeSelf());
  // A second notification only refreshes the picture.
  const eng::Vec3 rest = Camera();
  // Changing the picture notifies the same board again, but the event count and the camera must
  // stay as they were: the show belongs to the unlock and not to any data change.
  Board(1).SetContractImage(game::AdvertisingData::kDefaultImage);
  Steps(kSecond);
  EXPECT_EQ(rec.events.size(), 1u);
  EXPECT_EQ(Camera().x, rest.x);
}

TEST_F(AdvertisingBoardObjectTest, BindingShowsAnUnlockedBoardQuietlyAndContractsChangeEveryUnlockedPicture) {
  ASSERT_TRUE(QuietPark());
  Board(1).status = 2;  // unlocked without a notification, as a restore leaves it
  const eng::Vec3 before = Camera();
  // Binding has to read the current status itself, because no unlock notification will arrive for
  // this board.
  Object(1).SetData(MapData(1).advertisingDatas[0]);
  EXPECT_TRUE(Visible(1));
  EXPECT_FALSE(Object(1).leftAnimation->gameObject()->activeSelf());
  Steps(kSecond);
  EXPECT_EQ(Camera().x, before.x);
  EXPECT_FALSE(Visible(2));
  AdvertisingSystem::Instance().Unlock(Board(2));
  Steps(3 * kSecond);
  auto offer = AdvertisingContractSystem::ConvertInvestmentData(*AdvertisingContractSystem::Instance().GetAdvertisingContractDataById("1002"), 2);
  // The shortest whole term: signing stores minute * 60 = 60 seconds, so the 61 seconds stepped
  // below run past its end.
  offer.minute = 1;
  ASSERT_TRUE(AdvertisingContractSystem::Instance().Contract(offer));
  Steps(2);
  const std::string contract = AdvertisingContractSystem::Instance().GetAdvertisingContractDataById("1002")->sceneSpriteImage;
  // Board 1 was bound as already unlocked and board 2 was unlocked through the system; both must
  // follow the contract's picture and fall back to the default once the seconds reach 0.
  EXPECT_EQ(Picture(1), contract);
  EXPECT_EQ(Picture(2), contract);
  Steps(61 * kSecond);
  EXPECT_EQ(AdvertisingPopupData::Instance().Get(1), 0);
  EXPECT_EQ(Picture(1), game::AdvertisingData::kDefaultImage);
  EXPECT_EQ(Picture(2), game::AdvertisingData::kDefaultImage);
}

TEST_F(AdvertisingBoardObjectTest, AfterManyBindingsOneBubbleFliesExactlyThreeIcons) {
  ASSERT_TRUE(QuietPark());
  auto board = MapData(1).advertisingDatas[0];
  // Four rounds of leaving and binding. If OnExitMap left a handler behind, or SetData added a
  // second one, the counts below would exceed 1 and a single bubble would send out several sets of
  // icons.
  for (int i = 0; i < 4; ++i) {
    Object(1).OnExitMap();
    Object(1).SetData(board);
  }
  EXPECT_EQ(board->onAdvertisingDataChange.Count(), 1u);
  EXPECT_EQ(board->onBubbleChanged.Count(), 1u);
  AdvertisingSystem::Instance().Unlock(*board);
  // Lets the camera flight and the two star runs finish before the bubble is timed.
  Steps(3 * kSecond);
  // Counted as a difference, so flying items already in the scene do not affect the result.
  const int iconsBefore = LiveObjects("PropFlyItem");
  board->SetBubbleStatus(1);
  auto* bubble = Object(1).bubbleAnimation->gameObject();
  EXPECT_TRUE(bubble->activeSelf());
  Steps(kSecond);
  EXPECT_TRUE(bubble->activeSelf()) << "shown for 1.5 s first";
  // Two seconds in all, past the collection at about 1.7 s; by then the bubble is hidden and its
  // record is back to 0.
  Steps(kSecond);
  EXPECT_FALSE(bubble->activeSelf());
  EXPECT_EQ(board->bubbleStatus, 0);
  EXPECT_EQ(LiveObjects("PropFlyItem") - iconsBefore, 3);
  // A bubble of a board that is not unlocked is not shown.
  auto locked = MapData(1).advertisingDatas[2];
  locked->SetBubbleStatus(1);
  EXPECT_FALSE(Object(3).bubbleAnimation->gameObject()->activeSelf());
}

// A contract on map 1 with board 1 unlocked; the bubble seconds run from the frame loop.
class AdvertisingBubbleTest : public AdvertisingBoardObjectTest {
 protected:
  void SetUp() override {
    AdvertisingBoardObjectTest::SetUp();
    ASSERT_TRUE(QuietPark());
    AdvertisingSystem::Instance().Unlock(Board(1));
    Steps(3 * kSecond);
    // A copy of the table row, so fixing the term at 30 minutes leaves the table itself unchanged.
    // That gives 1800 seconds, enough for the longest test using this fixture.
    auto row = *AdvertisingContractSystem::Instance().GetAdvertisingContractDataById("1002");
    row.minute = {30};
    offer_ = AdvertisingContractSystem::ConvertInvestmentData(row, 1);
    ASSERT_TRUE(AdvertisingContractSystem::Instance().Contract(offer_));
    // The other maps' background income stops, so that the banknotes count the contract alone.
    for (const auto& root : eng::Scene::Get().roots()) {
      std::vector<game::MapIncomeTask*> tasks;
      root->GetComponentsInChildren(tasks);
      for (auto* t : tasks) eng::CancelInvoke(t);
    }
  }
  // Enters the map as a map tab does, and keeps the park quiet.
  static void Enter(int m) {
    // The task is held in a local so that its completion can be polled while frames run. The map
    // number counts from 1, the player's list from 0.
    eng::Task<void> entry = game::MapController::Instance().EnterMap(Player().mapDatas.at(static_cast<size_t>(m - 1)));
    ASSERT_TRUE(RunUntil([&] { return entry.IsDone(); }, 400));
    Quiet();
  }
  // Rounds to the nearest step, so a product that lands just under a whole number does not lose a
  // frame.
  static void Seconds(float s) { Steps(static_cast<int>(std::lround(s * kSecond))); }
  // Tests the whole parent chain, unlike activeSelf: a bubble switched on under a hidden parent
  // does not count as shown.
  static bool BubbleShown(int position) { return Object(position).bubbleAnimation->gameObject()->activeInHierarchy(); }
  // The bubble shows and is collected 1.7 s later, its record cleared.
  static void ExpectCollected(int position) {
    ASSERT_TRUE(BubbleShown(position));
    EXPECT_EQ(Board(position).bubbleStatus, 1);
    Seconds(1.4f);
    EXPECT_TRUE(BubbleShown(position)) << "shown for 1.5 s first";
    Seconds(0.5f);
    EXPECT_FALSE(BubbleShown(position));
    EXPECT_EQ(Board(position).bubbleStatus, 0);
    // The pulse must give the scale back, or the next bubble would start at the wrong size.
    EXPECT_NEAR(Object(position).bubbleAnimation->transform()->localScale().x, 1.0f, 1e-4f);
  }
  game::AdvertisingInvestmentData offer_;
};

// Leaves map 1 at different moments of a bubble's life and checks on return that a pending one is
// shown afresh, that a collected one does not come back, and that the income is untouched by
// either.
TEST_F(AdvertisingBubbleTest, APendingBubbleIsShownAndCollectedWhenTheMapIsEnteredAgainAtEveryPointOfItsLife) {
  struct Case {
    const char* point;
    float leaveAfterDue;  // seconds after the bubble came due (negative: before)
    float away;           // seconds on map 2
    bool pendingOnReturn;
  };
  // A bubble is collected about 1.7 s after it comes due, so leaving at 1.55 s keeps it pending
  // and leaving at 2.5 s does not. The last case also leaves at 2.5 s, but its 70 seconds away
  // include the next minute mark, so a new bubble is waiting on return.
  const Case cases[] = {
      {"due while away", -0.5f, 5, true},  {"just shown", 0, 5, true},      {"waiting", 1.0f, 5, true},
      {"pulsing", 1.55f, 5, true},         {"collected", 2.5f, 5, false},   {"shown, a minute away", 0.5f, 70, true},
      {"collected, a minute away", 2.5f, 70, true},
  };
  // Income covers the whole term, so the pay per minute is the quotient; with one unlocked board
  // it is not multiplied further.
  const int32_t rate = offer_.income / offer_.minute;
  const int32_t banknotes = Banknotes();
  const int32_t secondsAtStart = AdvertisingPopupData::Instance().Get(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    // One second short of the minute, with the fraction cleared, so the bubble comes due about a
    // second later in each case. This moves the bubble clock and leaves the contract's seconds
    // alone.
    Board(1).countdown = 59;
    Board(1).timer = 0;
    // A negative value skips the wait: the map is left at once and the bubble comes due on map 2.
    if (c.leaveAfterDue >= 0) {
      ASSERT_TRUE(RunUntil([] { return Board(1).bubbleStatus == 1; }, 2 * kSecond));
      ASSERT_TRUE(BubbleShown(1));
      Seconds(c.leaveAfterDue);
    }
    Enter(2);
    Seconds(c.away);
    EXPECT_EQ(Board(1).bubbleStatus == 1, c.pendingOnReturn) << "nothing is collected off the map";
    Enter(1);
    EXPECT_EQ(BubbleShown(1), c.pendingOnReturn);
    // The display starts over on return: even a bubble left while pulsing must stay up for another
    // 1.5 s before it is collected.
    if (c.pendingOnReturn) ExpectCollected(1);
    // The counting goes on: the next bubble comes within a minute and is collected.
    ASSERT_TRUE(RunUntil([] { return BubbleShown(1); }, 61 * kSecond));
    ExpectCollected(1);
  }
  // The bubbles pay nothing; the contract paid each minute that passed, once.
  auto minuteMarks = [](int32_t secondsLeft) { return (secondsLeft - 1) / 60; };
  // Payment falls where the seconds left reach a multiple of 60, the starting value excluded. From
  // 1800 to 1200: 1799 / 60 = 29 and 1199 / 60 = 19, so 10 payments, at 1740, 1680 and on down to
  // 1200.
  const int32_t paid = minuteMarks(secondsAtStart) - minuteMarks(AdvertisingPopupData::Instance().Get(1));
  // A lower bound, so that the equality below cannot pass with nothing paid. Seven cases last over
  // a minute each, and the two long absences add about a minute apiece.
  EXPECT_GE(paid, 8);
  EXPECT_EQ(Banknotes() - banknotes, rate * paid);
}

TEST_F(AdvertisingBubbleTest, ABubbleThatCameDueOnALockedBoardShowsOnceTheBoardIsUnlocked) {
  ASSERT_TRUE(Board(2).IsContract) << "locked boards carry the contract and count";
  Board(2).countdown = 59;
  ASSERT_TRUE(RunUntil([] { return Board(2).bubbleStatus == 1; }, 2 * kSecond));
  // Far longer than the 1.7 s in which a visible bubble is collected, so a record still at 1 shows
  // that the lifetime has not started.
  Seconds(5);
  EXPECT_FALSE(Visible(2));
  EXPECT_EQ(Board(2).bubbleStatus, 1) << "held while the board cannot show it";
  AdvertisingSystem::Instance().Unlock(Board(2));
  EXPECT_TRUE(Visible(2));
  // No frame is run between the unlock and this check: the unlock itself has to bring up the held
  // bubble.
  ExpectCollected(2);
  ASSERT_TRUE(RunUntil([] { return BubbleShown(2); }, 61 * kSecond)) << "and the next comes a minute later";
  // Unlocked while another map is shown: the bubble waits for the map's next visit.
  Enter(2);
  // Unlocking board 2 has put board 3 on offer. Its bubble comes due during the two seconds on map
  // 2, before the board is unlocked.
  Board(3).countdown = 59;
  Seconds(2);
  AdvertisingSystem::Instance().Unlock(Board(3));
  Enter(1);
  EXPECT_TRUE(Visible(3));
  ExpectCollected(3);
}

// ------------------------------------------------------------------ the screens

class AdvertisingScreenTest : public popup_test::PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    Start();
    // Dereferences map 1, so the game has to be started first.
    AdvertisingSystem::Instance().HandleMapAdvertisingData(*Map(1));
  }
  static game::AdvertisingData& Board(int position) { return *Map(1)->advertisingDatas.at(static_cast<size_t>(position - 1)); }
  static AdvertisingPopup* OpenAdvertising(int32_t map = 1) {
    return OpenOnMap<AdvertisingPopup>(PanelType::AdvertisingPopup, map);
  }
  // Takes a list index counted from 0, unlike OpenAdvertising, which takes a map number: index 0
  // is the map whose seconds and offer page are stored under 1.
  static AdvertisingInvestmentPopup* OpenOffers(int32_t listIndex = 0) {
    auto p = std::make_shared<game::SceneParameter>();
    p->mapIndex = listIndex;
    return Open<AdvertisingInvestmentPopup>(PanelType::AdvertisingInvestmentPopup, p);
  }
  template <class T>
  static std::vector<T*> Rows(eng::Transform* content) {
    // Looks at direct children and keeps active ones carrying the component, in child order, so
    // rows[0] is the topmost entry. A null content gives an empty list.
    std::vector<T*> out;
    for (int i = 0; content && i < content->childCount(); ++i)
      if (auto* r = content->GetChild(i)->gameObject()->GetComponent<T>(); r && r->gameObject()->activeSelf()) out.push_back(r);
    return out;
  }
  // Goes upwards from board 1 because unlocking a board puts the next one on offer; after
  // Unlock(2) board 3 is offered.
  static void Unlock(int n) {
    for (int p = 1; p <= n; ++p) AdvertisingSystem::Instance().Unlock(Board(p));
  }
};

TEST_F(AdvertisingScreenTest, AScoreEqualToTheBoardsOpensTheConfirmationWhichUnlocksIt) {
  // Exactly the required score, the edge at which the unlock must already be allowed.
  Res().scoreNum = Board(1).unlockScore;
  AdvertisingPopup* popup = OpenAdvertising();
  auto rows = Rows<AdvertisingItem>(popup->dataContent);
  ASSERT_EQ(rows.size(), 1u) << "locked boards get no row";
  EXPECT_FALSE(Active(rows[0]->scoreText)) << "the score is reached";
  // The requirement is written even while its label is hidden, so the text can be checked here.
  EXPECT_EQ(rows[0]->scoreText->text, "需" + std::to_string(Board(1).unlockScore) + "评分");
  rows[0]->OnUnlockButtonBeClick();
  Seconds(1);
  EXPECT_FALSE(Shown(PanelType::AdvertisingPopup));
  ASSERT_TRUE(Shown(PanelType::AdvertisingUnlockPopup));
  Panel<game::AdvertisingUnlockPopup>(PanelType::AdvertisingUnlockPopup)->OnConfirmButtonBeClick();
  EXPECT_EQ(Board(1).status, 2);
  EXPECT_EQ(Board(2).status, 1);
  EXPECT_FALSE(Shown(PanelType::AdvertisingUnlockPopup));
  popup = OpenAdvertising();
  // The unlocked board 1 and the newly offered board 2.
  EXPECT_EQ(Rows<AdvertisingItem>(popup->dataContent).size(), 2u);
}

TEST_F(AdvertisingScreenTest, RebuildsStartedTogetherLeaveOneRowPerOfferedBoard) {
  Unlock(2);  // boards 1 and 2 unlocked, board 3 offered
  AdvertisingPopup* popup = OpenAdvertising();
  // None of the three is awaited, so their row loading overlaps. A rebuild that added rows without
  // regard to the others would leave up to nine rows instead of three.
  for (int i = 0; i < 3; ++i) eng::FireAndForget(popup->SetData(1), "rebuild");
  Seconds(1);
  auto rows = Rows<AdvertisingItem>(popup->dataContent);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(Rows<game::SceneTab>(popup->sceneTabContent).size(), Player().mapDatas.size());
  EXPECT_FALSE(Active(rows[0]->unlockButton));
  EXPECT_TRUE(Active(rows[2]->unlockButton));
}

TEST_F(AdvertisingScreenTest, AShortScoreSendsThePlayerToTheGateDevicesOfAMapByScoreBand) {
  // Pairs on both sides of each border: up to 314 leads to map 1, 315 to 634 to map 2, 635 to 954
  // to map 3, and from 955 to map 4.
  const std::vector<std::pair<int32_t, int32_t>> bands = {{314, 1}, {315, 2}, {634, 2}, {635, 3}, {954, 3}, {955, 4}};
  for (auto [score, map] : bands) EXPECT_EQ(AdvertisingItem::DeviceMapForScore(score), map) << score;
  // One point short, the other side of the edge from the confirmation test; the same button now
  // opens the devices and leaves the board locked.
  Res().scoreNum = Board(1).unlockScore - 1;
  AdvertisingPopup* popup = OpenAdvertising();
  auto rows = Rows<AdvertisingItem>(popup->dataContent);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(Active(rows[0]->scoreText));
  rows[0]->OnUnlockButtonBeClick();
  Seconds(1);
  EXPECT_TRUE(Shown(PanelType::DevicePopup));
  EXPECT_EQ(rows[0]->sceneParameter->mapIndex, 1);
  EXPECT_NE(Board(1).status, 2);
}

TEST_F(AdvertisingScreenTest, TheRunningContractShowsItsNameIncomeAndCountdownAndTheViewButtonReturnsAtTheEnd) {
  // Shows minutes within the hour and seconds, two digits each: 3725 s is 1 h 2 min 5 s and gives
  // 02:05.
  EXPECT_EQ(AdvertisingPopup::CountdownText(3725), "02:05");
  EXPECT_EQ(AdvertisingPopup::CountdownText(59), "00:59");
  EXPECT_EQ(AdvertisingPopup::CountdownText(600), "10:00");
  EXPECT_EQ(game::GradeColoredName(6, "n"), "<color=#CD2E3B>n</color>");
  EXPECT_EQ(game::GradeColoredName(4, "n"), "<color=#7652ad>n</color>");
  // A grade without a colour of its own returns the plain name, without tags.
  EXPECT_EQ(game::GradeColoredName(7, "n"), "n");
  Unlock(2);
  AdvertisingPopup* popup = OpenAdvertising();
  EXPECT_TRUE(Active(popup->viewButton));
  EXPECT_FALSE(Active(popup->advertisingObj));
  auto row = *AdvertisingContractSystem::Instance().GetAdvertisingContractDataById("1006");
  const auto offer = AdvertisingContractSystem::ConvertInvestmentData(row, 2);
  ASSERT_TRUE(AdvertisingContractSystem::Instance().Contract(offer));
  // The button goes first and the contract panel follows once the rebuild is done, so the two are
  // checked at different times.
  Frames(1);
  EXPECT_FALSE(Active(popup->viewButton)) << "hidden the next frame";
  Seconds(0.5f);  // the rebuild loads its rows
  EXPECT_TRUE(Active(popup->advertisingObj));
  EXPECT_EQ(popup->adName->text, "<color=#CD2E3B>" + row.name + "</color>");
  // The per-minute share is rounded down before it is multiplied by the two unlocked boards: 608
  // over 5 minutes would show 121 * 2 = 242, not 243.
  EXPECT_EQ(popup->incomeText->text, "每分钟" + std::to_string(offer.income / offer.minute * 2));
  EXPECT_EQ(popup->countDownText->text, AdvertisingPopup::CountdownText(AdvertisingPopupData::Instance().Get(1)));
  // The frame after the seconds left reach 0 the offers are back.
  AdvertisingPopupData::Instance().Set(1, 1);
  Seconds(1.1f);
  EXPECT_EQ(AdvertisingPopupData::Instance().Get(1), 0);
  Frames(1);
  EXPECT_TRUE(Active(popup->viewButton));
  EXPECT_FALSE(Active(popup->advertisingObj));
}

TEST_F(AdvertisingScreenTest, AContractWithoutItsDeviceRecordShowsTheTableNameAndWhatItPays) {
  Unlock(1);
  // The seconds left came from elsewhere (another device): the boards carry the id, the store has nothing.
  for (auto& b : Map(1)->advertisingDatas) {
    // Written straight to the boards, since signing through Contract would also store the offer
    // whose absence is being tested.
    b->IsContract = true;
    b->contractId = "1003";
  }
  AdvertisingPopupData::Instance().Set(1, 300);
  AdvertisingPopup* popup = OpenAdvertising();
  const auto row = *AdvertisingContractSystem::Instance().GetAdvertisingContractDataById("1003");
  // Name and colour come from the table row found by the boards' contract id. Without a stored
  // offer there is no income to show, hence 0 per minute.
  EXPECT_EQ(popup->adName->text, game::GradeColoredName(row.grade, row.name));
  EXPECT_EQ(popup->incomeText->text, "每分钟0");
}

TEST_F(AdvertisingScreenTest, TheOfferPageIsKeptUntilSigningAndShowsTheWholeTermsIncomeForTheBoards) {
  Unlock(2);
  AdvertisingInvestmentPopup* popup = OpenOffers();
  auto rows = Rows<AdvertisingInvestmentItem>(popup->content);
  ASSERT_EQ(rows.size(), 3u);
  // Id and term are remembered together, because a page drawn anew could repeat an id with another
  // term.
  std::vector<std::pair<std::string, int32_t>> first;
  for (auto* r : rows) {
    first.emplace_back(r->investmentData->id, r->investmentData->minute);
    EXPECT_EQ(r->contractValue->text, std::to_string(r->investmentData->minute) + "分钟");
    EXPECT_EQ(r->incomeValue->text, std::to_string(2 * r->investmentData->income));
  }
  // rfind from position 0 is a prefix test: the rest of the tip is left open.
  EXPECT_EQ(popup->tipsText->text.rfind("签约可获得", 0), 0u);
  popup->OnCloseButtonBeClick();
  Frames(2);
  popup = OpenOffers();
  rows = Rows<AdvertisingInvestmentItem>(popup->content);
  ASSERT_EQ(rows.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i]->investmentData->id, first[i].first);
    EXPECT_EQ(rows[i]->investmentData->minute, first[i].second);
  }
  // A row of 5 minutes and 600 for the whole term, with two boards.
  game::AdvertisingInvestmentData fixed = *rows[0]->investmentData;
  fixed.minute = 5;
  fixed.income = 600;
  rows[0]->SetData(fixed);
  EXPECT_EQ(rows[0]->contractValue->text, "5分钟");
  // 600 * 2 boards = 1200 for the whole term; the advertising screen would show 240 per minute for
  // the same contract.
  EXPECT_EQ(rows[0]->incomeValue->text, "1200");
}

TEST_F(AdvertisingScreenTest, TheAdReplacesThePageWithTheGradeSixHeadAndHidesTheTip) {
  Unlock(1);
  AdvertisingInvestmentPopup* popup = OpenOffers();
  popup->OnAdButtonBeClick();
  Seconds(1);
  auto rows = Rows<AdvertisingInvestmentItem>(popup->content);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->investmentData->grade, 6);
  EXPECT_FALSE(Active(popup->tipsText));
  // In the tutorial the ad button plays no ad and the page starts with the grade-4 contract.
  Player().guideData->advertisingSystemGuide = 2;
  game::GuideSystem::Instance().advertisingGuideFlag = true;
  popup->OnAdButtonBeClick();
  Seconds(1);
  rows = Rows<AdvertisingInvestmentItem>(popup->content);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->investmentData->grade, 4);
  EXPECT_FALSE(game::GuideSystem::Instance().advertisingGuideFlag);
}

TEST_F(AdvertisingScreenTest, SigningCountsTheContractRaisesItsEventsFirstAndClosesTheScreen) {
  AdvertisingInvestmentPopup* popup = OpenOffers();
  auto rows = Rows<AdvertisingInvestmentItem>(popup->content);
  ASSERT_EQ(rows.size(), 3u);
  // Clears earlier tips, so the one read below comes from this click.
  ClearTip();
  rows[0]->OnContractButtonBeClick();
  EXPECT_EQ(LastTip(), "请先解锁广告牌");
  // A refused signing must leave no trace: nothing is counted and no seconds are set. The popup
  // stays usable, and the same row signs further down.
  EXPECT_EQ(Player().totalAdNum, 0);
  EXPECT_EQ(AdvertisingPopupData::Instance().Get(1), 0);

  Unlock(1);
  // Created after the unlock, so the list holds the events of the signing alone.
  parktest::EventRecorder rec;
  rec.Listen({game::Events::mOnAdvertisingChange, game::Events::onTotalAdNumChange});
  rec.ListenInt({game::Events::onAdvertisingInfoChange});
  // Copied before the click, because signing empties the page and closes the screen that holds the
  // row.
  const auto offer = *rows[0]->investmentData;
  rows[0]->OnContractButtonBeClick();
  EXPECT_EQ(Player().totalAdNum, 1);
  // The whole list is compared, so the order counts and an extra or repeated event among those
  // listened to would fail too.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"mOnAdvertisingChange", "onTotalAdNumChange", "onAdvertisingInfoChange(1)"}));
  EXPECT_EQ(AdvertisingPopupData::Instance().Get(1), offer.minute * 60);
  EXPECT_FALSE(Shown(PanelType::AdvertisingInvestmentPopup));
  // The kept page is dropped on signing, so the next visit does not offer the contract just signed
  // from the old page.
  EXPECT_TRUE(AdvertisingContractSystem::Instance().pageData[1].empty());
}

}  // namespace
