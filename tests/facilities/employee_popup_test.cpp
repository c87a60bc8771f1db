// The employee screen: row order, the row's texts and colours, hiring through the confirmation,
// upgrading, the grey area's way to the devices, rebuilds, and the tutorial hand-offs.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/event_service.h"
#include "economy/main_manager.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "facilities/employee_popup.h"
#include "facilities/employee_system.h"
#include "facility_fixture.h"
#include "park/camera_control.h"
#include "park/device_popup.h"
#include "park/popup_fixture.h"
#include "tutorial/guide_system.h"

using game::EmployeeDetail;
using game::EmployeeGetPopup;
using game::EmployeePopup;
using game::PanelType;

namespace {

// Tests that need the map's scene, such as those on the gate or the camera, call EnterMap1; the
// others call Start alone. Gates count from 1 within their map, while ids run on across maps: gate
// 1 of map 1 is 1001 and gate 1 of map 2 is 1009.
class EmployeeScreenTest : public popup_test::PopupTest {
 protected:
  void EnterMap1() {
    Start();
    EnterMapAndWait(1);
  }
  static EmployeePopup* OpenOn(int32_t map) {
    return OpenOnMap<EmployeePopup>(PanelType::EmployeePopup, map);
  }
  static std::shared_ptr<game::EmployeeData> Employee(int32_t map, int32_t gate) {
    return Map(map)->employeeDatas.at(static_cast<size_t>(gate - 1));
  }
  // Puts an employee at a level without score, diamonds or a confirmation. The speed gain is
  // stored in the record separately from the level, so it is looked up and set too; otherwise a
  // row could show a gain that does not fit its level.
  static void Hired(int32_t map, int32_t gate, int32_t level) {
    auto e = Employee(map, gate);
    e->isUnlock = true;
    e->SetLevel(level);
    e->SetCrossSpeedGain(game::EmployeeSystem::Instance().GetCrossSpeedGain(e->id, level));
  }
  static std::vector<std::string> RowIds(EmployeePopup* p) {
    std::vector<std::string> out;
    for (EmployeeDetail* r : p->Rows()) out.push_back(r->EmployeeDetailData->id);
    return out;
  }
  // Finds a row by id because its place depends on the sorting. Returns null when the employee is
  // not listed; after a rebuild the row should be looked up again.
  static EmployeeDetail* RowOf(EmployeePopup* p, const std::string& id) {
    for (EmployeeDetail* r : p->Rows())
      if (r->EmployeeDetailData->id == id) return r;
    return nullptr;
  }
};

}  // namespace

TEST_F(EmployeeScreenTest, RowsReadTheNextHireThenUpgradableByDescendingIdThenTopLevelByAscendingId) {
  Start();
  struct Case {
    const char* what;
    std::vector<int32_t> levels;  // per gate of map 1: 0 not hired, else the level (6 is the top)
    std::vector<std::string> rows;
  };
  // In "all hired", gates 2, 4, 5, 7 and 8 are below level 6 and read from 1008 down to 1002, then
  // the top ones read 1001, 1003, 1006. In the gap case gates 2 and 4 onwards are not hired, but
  // just 1002 is offered.
  const Case cases[] = {
      {"none hired", {0, 0, 0, 0, 0, 0, 0, 0}, {"1001"}},
      {"1 top, 2 and 3 below, 4 not hired", {6, 2, 5, 0, 0, 0, 0, 0}, {"1004", "1003", "1002", "1001"}},
      {"all hired", {6, 1, 6, 2, 3, 6, 1, 1}, {"1008", "1007", "1005", "1004", "1002", "1001", "1003", "1006"}},
      {"a gap: only the first not hired is offered", {1, 0, 1, 0, 0, 0, 0, 0}, {"1002", "1003", "1001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int32_t g = 1; g <= 8; ++g) {
      // The same eight records serve all cases, so an employee is first put back to not hired. A
      // level of 0 then leaves it that way.
      Employee(1, g)->isUnlock = false;
      if (c.levels[static_cast<size_t>(g - 1)] > 0) Hired(1, g, c.levels[static_cast<size_t>(g - 1)]);
    }
    EmployeePopup* popup = OpenOn(1);
    EXPECT_EQ(RowIds(popup), c.rows);
    game::UISystem::Instance().ClosePanel(PanelType::EmployeePopup);
    // Gives the closed screen time to go before the next case opens it with other records.
    Seconds(0.3f);
  }
  // The player's list keeps its gate order: the hire rule finds an employee by its gate.
  for (int32_t g = 1; g <= 8; ++g) EXPECT_EQ(Employee(1, g)->passagewayIndex, g);
}

TEST_F(EmployeeScreenTest, TheOrderPutsIdsThatAreNotNumbersLastInsteadOfStoppingTheScreen) {
  Start();
  auto make = [](std::string id) {
    auto e = std::make_shared<game::EmployeeData>();
    e->id = std::move(id);
    return e;
  };
  // 999 and 1010 show that ids compare as numbers, since as text "1010" would come first. The two
  // ids without a number follow in text order, the empty one before "x", although "x" came first
  // in the input.
  std::vector<std::shared_ptr<game::EmployeeData>> list = {make("x"), make("1010"), make("999"), make("")};
  std::stable_sort(list.begin(), list.end(), EmployeePopup::IdLess);
  std::vector<std::string> ids;
  for (auto& e : list) ids.push_back(e->id);
  EXPECT_EQ(ids, (std::vector<std::string>{"999", "1010", "", "x"}));
}

TEST_F(EmployeeScreenTest, ARowsTextsAndAreasFollowItsRecordAndTheScore) {
  struct Post {
    int32_t passageway;
    const char* text;
  };
  // Numerals exist for 1 to 9. Posts outside that range, here 10, 0 and -3, give the word null in
  // the text instead of an error.
  for (const Post p : {Post{1, "一号通道"}, Post{3, "三号通道"}, Post{9, "九号通道"}, Post{10, "null号通道"},
                       Post{0, "null号通道"}, Post{-3, "null号通道"}})
    EXPECT_EQ(EmployeeDetail::PostText(p.passageway), p.text) << p.passageway;

  Start();
  // 40 is below the 50 that gate 2's employee needs, so its row starts with the grey area and the
  // score text instead of the hire button.
  Res().scoreNum = 40;  // gate 2's employee needs 50
  Hired(1, 1, 6);
  EmployeePopup* popup = OpenOn(1);
  ASSERT_EQ(RowIds(popup), (std::vector<std::string>{"1002", "1001"}));
  // A row for someone not yet hired shows the unlock area and hides the level icon and the upgrade
  // area.
  EmployeeDetail* hire = RowOf(popup, "1002");
  EXPECT_EQ(hire->nameText->text, "小李");
  EXPECT_EQ(hire->postText->text, "二号通道");
  EXPECT_EQ(hire->gateSpeedText->text, "+4%") << "the first level's gain, also before the hire";
  EXPECT_TRUE(Active(hire->unlockArea));
  EXPECT_FALSE(Active(hire->upgradeArea));
  EXPECT_FALSE(Active(hire->levelIcon));
  EXPECT_TRUE(Active(hire->unlockGreyImage));
  EXPECT_TRUE(Active(hire->needScoreText));
  EXPECT_FALSE(Active(hire->unlockBtn));
  EXPECT_EQ(hire->needScoreText->text, "需50评分");

  // At the top level there is nothing left to buy, so both the unlock and the upgrade area are
  // hidden and the level icon switches to its full art.
  EmployeeDetail* top = RowOf(popup, "1001");
  EXPECT_EQ(top->levelText->text, "6");
  EXPECT_EQ(top->gateSpeedText->text, "+20%");
  EXPECT_TRUE(Active(top->levelIcon));
  EXPECT_EQ(top->levelIcon->spritePath(), EmployeeDetail::kLevelFullArt);
  EXPECT_FALSE(Active(top->unlockArea));
  EXPECT_FALSE(Active(top->upgradeArea));

  // With the score reached the hire button replaces the grey area.
  Res().scoreNum = 50;
  eng::FireAndForget(popup->SetData(1), "test rebuild");
  Seconds(1);
  hire = RowOf(popup, "1002");
  EXPECT_FALSE(Active(hire->unlockGreyImage));
  EXPECT_FALSE(Active(hire->needScoreText));
  EXPECT_TRUE(Active(hire->unlockBtn));
}

TEST_F(EmployeeScreenTest, PricesAreRedWhenShortAndFollowEveryDiamondChangeWithoutARebuild) {
  Start();
  Hired(1, 1, 2);  // next upgrade: 20 diamonds
  Hired(1, 2, 1);  // next upgrade: 10 diamonds
  EmployeePopup* popup = OpenOn(1);
  EmployeeDetail* first = RowOf(popup, "1001");
  EmployeeDetail* second = RowOf(popup, "1002");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->levelIcon->spritePath(), EmployeeDetail::kLevelArt);
  struct Case {
    int32_t diamonds;
    const char* first;
    const char* second;
  };
  // 9 is too little for both, 10 pays exactly for the second, 20 exactly for either, and 0 shows
  // that a price turns red again after having been affordable. A balance equal to the price counts
  // as enough.
  for (const Case c : {Case{9, "<color=#B93434>20</color>", "<color=#B93434>10</color>"},
                       Case{10, "<color=#B93434>20</color>", "<color=#786464>10</color>"},
                       Case{20, "<color=#786464>20</color>", "<color=#786464>10</color>"},
                       Case{0, "<color=#B93434>20</color>", "<color=#B93434>10</color>"}}) {
    SCOPED_TRACE(c.diamonds);
    SetDiamonds(c.diamonds);
    EXPECT_EQ(first->needDiamondText->text, c.first);
    EXPECT_EQ(second->needDiamondText->text, c.second);
  }
  // The two hired employees and the offer for gate 3. The texts above were read through pointers
  // taken before the first change, so the rows themselves were redrawn.
  EXPECT_EQ(popup->Rows().size(), 3u) << "the same rows: no rebuild";
}

TEST_F(EmployeeScreenTest, AnUpgradePaysRaisesTheLevelAndGainRedrawsTheRowOrOpensTheDiamondOffer) {
  Start();
  Hired(1, 1, 1);
  // One diamond less than the first upgrade's price of 10. The press must then leave level,
  // balance and effect untouched and open the diamond offer.
  SetDiamonds(9);
  EmployeePopup* popup = OpenOn(1);
  EmployeeDetail* row = RowOf(popup, "1001");
  ASSERT_TRUE(Active(row->upgradeBtn));
  ASSERT_TRUE(row->upgradeBtn->Press());
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DiamondGainPopup); }));
  EXPECT_EQ(Employee(1, 1)->level, 1);
  EXPECT_EQ(Res().diamondNum, 9);
  EXPECT_FALSE(Active(row->skeletonGraphic));
  game::UISystem::Instance().ClosePanel(PanelType::DiamondGainPopup);

  // 15 pays the 10 and leaves 5, which is less than the 20 for the next level, so the redrawn
  // price must be red.
  SetDiamonds(15);
  // Created after the refused attempt, so the counts at the end belong to the paid upgrade alone.
  facility_test::FacilityEvents events;
  ASSERT_TRUE(row->upgradeBtn->Press());
  Seconds(0.5f);
  EXPECT_EQ(Employee(1, 1)->level, 2);
  // The record's gain has to rise with the level, as the row's +7% is checked against it below.
  EXPECT_EQ(Employee(1, 1)->crossSpeedGain, 7);
  EXPECT_EQ(Res().diamondNum, 5);
  EXPECT_EQ(row->levelText->text, "2");
  EXPECT_EQ(row->gateSpeedText->text, "+7%");
  EXPECT_EQ(row->needDiamondText->text, "<color=#B93434>20</color>");
  EXPECT_TRUE(Active(row->skeletonGraphic));
  // Comparing the pointers shows that the upgrade redrew this row in place and did not replace it.
  EXPECT_EQ(RowOf(popup, "1001"), row) << "the row keeps its place";
  EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "onEmployeeInfoChange(1)"), 1);
  EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "mOnEmployeeChange"), 1);
}

TEST_F(EmployeeScreenTest, AnUpgradesFiveEventsComeAfterItsEffectSoundAndRedraw) {
  Start();
  Hired(1, 1, 1);
  SetDiamonds(15);
  EmployeeDetail* row = RowOf(OpenOn(1), "1001");
  // What the row showed when each event arrived.
  std::vector<std::string> seen;
  // Notes whether the effect is visible and which price the row shows at the moment an event
  // arrives. That places each event before or after the redraw, which the final state could not
  // show.
  auto look = [&](const char* event) {
    seen.push_back(std::string(event) + (Active(row->skeletonGraphic) ? " effect " : " - ") +
                   row->needDiamondText->text);
  };
  using E = game::Events;
  auto& bus = game::EventService::Instance();
  std::vector<eng::Subscription> subs;
  // These four carry no argument and can share a handler. The event name is captured by value
  // because the loop variable changes, while look outlives the loop and is held by reference.
  for (const char* e : {E::mOnEmployeeChange, E::aOnEmployeeChange, E::CallEmployeeRedDotUpdate,
                        E::CallCommonMapRedDotUpdate})
    subs.push_back(bus.Subscribe(e, this, "order", [&look, e] { look(e); }));
  // Subscribed apart from the others because this event passes an int32_t, so its handler needs a
  // matching parameter.
  subs.push_back(bus.Subscribe(E::onEmployeeInfoChange, this, "order", [&](int32_t) { look(E::onEmployeeInfoChange); }));
  MarkSounds();
  ASSERT_TRUE(row->upgradeBtn->Press());
  // The debit raises two red-dot events of its own while the row shows level 1's price; the
  // upgrade's five follow the effect and the redraw to level 2's price.
  const std::string debit = " - <color=#B93434>10</color>", after = " effect <color=#B93434>20</color>";
  EXPECT_EQ(seen, (std::vector<std::string>{"CallEmployeeRedDotUpdate" + debit, "CallCommonMapRedDotUpdate" + debit,
                                            "mOnEmployeeChange" + after, "onEmployeeInfoChange" + after,
                                            "aOnEmployeeChange" + after, "CallEmployeeRedDotUpdate" + after,
                                            "CallCommonMapRedDotUpdate" + after}));
  // The sounds are read two frames after the press: first the button's click, then the upgrade.
  Frames(2);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"UIButtonClick", "SystemUpgrade"}));
}

TEST_F(EmployeeScreenTest, AHireReachesTheGateWhileTheListIsUpAndRaisesItsEventsOnceTheListIsGone) {
  EnterMap1();
  // Gate 1's employee needs a score of 10, so this is just enough for the hire button to appear.
  Res().scoreNum = 10;
  ASSERT_TRUE(RowOf(OpenOn(1), "1001")->unlockBtn->Press());
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::EmployeeGetPopup); }));
  Seconds(0.3f);
  std::vector<std::string> seen;
  // A function rather than a value, so that the list's state is read when an event fires and not
  // when the handlers are set up.
  auto list = [] { return std::string(Shown(PanelType::EmployeePopup) ? "list up" : "list gone"); };
  // The unlock callback belongs to the employee's record and runs as part of the hire itself,
  // while mOnEmployeeChange is raised afterwards. The hire therefore has to fall before the list
  // closes and the event after it.
  Employee(1, 1)->AddUnlockEvent([&] { seen.push_back("hired, " + list()); });
  auto events = game::EventService::Instance().Subscribe(game::Events::mOnEmployeeChange, this, "order",
                                                         [&] { seen.push_back("events, " + list()); });
  ASSERT_TRUE(Panel<EmployeeGetPopup>(PanelType::EmployeeGetPopup)->confirmBtn->Press());
  EXPECT_EQ(seen, (std::vector<std::string>{"hired, list up", "events, list gone"}));
}

TEST_F(EmployeeScreenTest, HiringThroughTheConfirmationClosesBothGlidesToTheGateAndRaisesTheEventsOnce) {
  EnterMap1();
  Res().scoreNum = 10;
  EmployeePopup* popup = OpenOn(1);
  EmployeeDetail* row = RowOf(popup, "1001");
  ASSERT_TRUE(Active(row->unlockBtn));
  ASSERT_TRUE(row->unlockBtn->Press());
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::EmployeeGetPopup); }));
  Seconds(0.3f);
  auto* get = Panel<EmployeeGetPopup>(PanelType::EmployeeGetPopup);
  EXPECT_EQ(get->nameText->text, "小王");
  EXPECT_EQ(get->icon->spritePath(), game::EmployeeSystem::Instance().GetDataByID("1001")->bigSprite);
  // The popup is handed the map and the gate along with the employee; both are 1 here, and both
  // count from 1.
  EXPECT_EQ(get->mapIndex, 1);
  EXPECT_EQ(get->employeeIndex, 1);

  facility_test::FacilityEvents events;
  eng::Transform* rig = eng::GameObject::Find("VirtualCamera")->transform();
  ASSERT_TRUE(get->confirmBtn->Press());
  // No time passes between the press and these checks: closing both screens, hiring and raising
  // the five events all happen within the press.
  EXPECT_FALSE(Shown(PanelType::EmployeeGetPopup));
  EXPECT_FALSE(Shown(PanelType::EmployeePopup));
  EXPECT_TRUE(Employee(1, 1)->isUnlock);
  EXPECT_EQ(events.log, (std::vector<std::string>{"mOnEmployeeChange", "onEmployeeInfoChange(1)", "aOnEmployeeChange",
                                                  "CallEmployeeRedDotUpdate", "CallCommonMapRedDotUpdate"}));
  // Read after the confirmation, because the hire is what sends the camera to a new target.
  const eng::Vec3 target = game::CameraControl::Instance().targetPostion;
  // Measured on the camera rig in two steps: at 0.25 s it must not have arrived, and by 0.55 s it
  // must be at the target. A jump would fail the first check and a slower glide the second.
  Seconds(0.25f);
  EXPECT_NE(rig->position().x, target.x) << "still gliding at 0.25 s";
  Seconds(0.3f);
  EXPECT_NEAR(rig->position().x, target.x, 1e-3);
  EXPECT_NEAR(rig->position().y, target.y, 1e-3);

  // A second confirmation (the tutorial's and a finger's) hires nothing more.
  events.log.clear();
  // Calls the handler directly since the popup is already closed. With the employee hired, the
  // call must stop before raising events a second time.
  get->OnConfirmBtnBeClick();
  EXPECT_TRUE(events.log.empty());
}

TEST_F(EmployeeScreenTest, AHireOnAMapThatIsNotShownLeavesTheCameraWhereItIs) {
  Start();
  Map(2)->isUnlock = true;
  // The map was unlocked by setting its flag, so its employee records are prepared by hand before
  // the screen switches to it.
  game::EmployeeSystem::Instance().HandleMapEmployeeData(*Map(2));
  Res().scoreNum = 400;
  EmployeePopup* popup = OpenOn(1);
  // The map tab switches the screen to map 2.
  popup->SwitchToMap(2);
  Seconds(1);
  ASSERT_EQ(RowIds(popup).front(), "1009");
  ASSERT_TRUE(RowOf(popup, "1009")->unlockBtn->Press());
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::EmployeeGetPopup); }));
  Seconds(0.3f);
  eng::Transform* rig = eng::GameObject::Find("VirtualCamera")->transform();
  // Taken just before the confirmation and compared exactly afterwards: even a small movement of
  // the camera counts as a failure.
  const eng::Vec3 before = rig->position();
  Panel<EmployeeGetPopup>(PanelType::EmployeeGetPopup)->confirmBtn->Press();
  Seconds(1);
  EXPECT_TRUE(Employee(2, 1)->isUnlock);
  EXPECT_EQ(rig->position().x, before.x);
  EXPECT_EQ(rig->position().y, before.y);
}

TEST_F(EmployeeScreenTest, TheGreyAreaClosesTheScreenAndOpensTheDevicesOfTheMapTheScorePointsTo) {
  Start();
  // Every map is opened so that the score alone decides which one the device screen shows.
  for (auto& m : Player().mapDatas) m->isUnlock = true;
  struct Case {
    int32_t score;
    int32_t map;
  };
  // The pairs stand on both sides of a limit: 314 still gives map 1 and 315 gives map 2, and the
  // next limits follow at 635 and 955, 320 apart.
  for (const Case c : {Case{0, 1}, Case{314, 1}, Case{315, 2}, Case{634, 2}, Case{635, 3}, Case{954, 3},
                       Case{955, 4}}) {
    SCOPED_TRACE(c.score);
    // The score is put back to 0 for opening, because a score of 10 or more would show the hire
    // button and leave no grey area to press.
    Res().scoreNum = 0;  // gate 1's employee needs 10: the grey area shows
    EmployeePopup* popup = OpenOn(1);
    EmployeeDetail* row = RowOf(popup, "1001");
    ASSERT_TRUE(Active(row->unlockGreyImage));
    // The score the tap reads is the one at the tap.
    Res().scoreNum = c.score;
    ASSERT_TRUE(row->unlockGreyImage->Press());
    ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DevicePopup); }));
    Seconds(1);
    EXPECT_FALSE(Shown(PanelType::EmployeePopup));
    // The device screen counts its maps from 0, so a score of 315, which points to map 2, must
    // give index 1.
    EXPECT_EQ(Panel<game::DevicePopup>(PanelType::DevicePopup)->mapIndex, c.map - 1) << "the device screen's map";
    game::UISystem::Instance().ClosePanel(PanelType::DevicePopup);
    Seconds(0.3f);
  }
}

TEST_F(EmployeeScreenTest, ARebuildWhileAnEarlierOneIsLoadingShowsOnlyTheLatestMap) {
  Start();
  Map(2)->isUnlock = true;
  game::EmployeeSystem::Instance().HandleMapEmployeeData(*Map(2));
  Hired(1, 1, 2);
  Hired(1, 2, 2);
  EmployeePopup* popup = OpenOn(1);
  // Three rebuilds overlap: the first gets one frame to start loading, then two more are requested
  // in the same frame. The first two have to give way to the last, whichever finishes loading
  // first.
  eng::FireAndForget(popup->SetData(1), "test");
  Frames(1);
  eng::FireAndForget(popup->SetData(1), "test");
  eng::FireAndForget(popup->SetData(2), "test");
  Seconds(1.5f);
  // Map 2 has nobody hired, so its list is the single offer 1009. A leftover row from map 1 would
  // show up as another id.
  EXPECT_EQ(RowIds(popup), (std::vector<std::string>{"1009"}));
  // The tabs are rebuilt with the rows, so an outdated rebuild that still added its own would
  // leave more than four.
  EXPECT_EQ(popup->mapContent->transform()->childCount(), 4);
}

TEST_F(EmployeeScreenTest, ShowingEitherScreenHandsTheEmployeeTutorialToItsNextStep) {
  // The two guide templates are written into a copy of the assets, and Start gets that folder.
  // They have to exist before a screen tries to spawn them. Their root names, Step2 and Step3, are
  // what the canvas is searched for.
  std::string root = CopyAssets();
  const std::string dir = "Assets/HotUpdate/Prefabs/Popup/GuidPopups/EmployeeGuide/";
  WriteTemplate(root, dir + "EmployeeGuide2.prefab", "Step2");
  WriteTemplate(root, dir + "EmployeeGuide3.prefab", "Step3");
  Start(root);
  auto& guide = game::GuideSystem::Instance();
  eng::Transform* canvas = eng::GameObject::Find("Canvas")->transform();
  // Not pending: the flag stays and nothing is spawned.
  Player().guideData->employeeSystemGuide = 1;
  guide.employeeGuideFlag = true;
  OpenOn(1);
  EXPECT_EQ(canvas->Find("Step2"), nullptr);
  EXPECT_TRUE(guide.employeeGuideFlag);
  game::UISystem::Instance().ClosePanel(PanelType::EmployeePopup);

  // At 2 the step is due: showing the screen spawns it and clears both the employee flag and the
  // mask flag.
  Player().guideData->employeeSystemGuide = 2;
  guide.guideMaskFlag = true;
  OpenOn(1);
  EXPECT_NE(canvas->Find("Step2"), nullptr);
  EXPECT_FALSE(guide.employeeGuideFlag);
  EXPECT_FALSE(guide.guideMaskFlag);

  // The previous step used up the flag, so it is set again for the hand-off from the confirmation
  // popup.
  guide.employeeGuideFlag = true;
  // The popup is opened directly, so the test builds the parameter that normally comes with a
  // press on a row's hire button.
  auto param = std::make_shared<game::EmployeePanelParameter>();
  param->id = "1001";
  param->mapIndex = param->employeeIndex = param->selectMapIndex = 1;
  Open<EmployeeGetPopup>(PanelType::EmployeeGetPopup, param, 0.5f);
  EXPECT_NE(canvas->Find("Step3"), nullptr);
  EXPECT_FALSE(guide.employeeGuideFlag);
}

TEST_F(EmployeeScreenTest, AMapTabSwitchesTheScreenFromTheListsStartAndALockedTabDoesNothing) {
  Start();
  Map(2)->isUnlock = true;
  game::EmployeeSystem::Instance().HandleMapEmployeeData(*Map(2));
  Map(3)->isUnlock = false;
  EmployeePopup* popup = OpenOn(1);
  // Moves the list away from its start, so that the position of 0 checked after the switch can
  // only come from a reset.
  popup->employeeContent->SetAnchoredPosition({0, 300});
  // Looks a tab up by its object name and gives null if it is missing. It is called anew after the
  // switch, so the art is read from the tabs that exist then.
  auto tab = [&](int map) {
    eng::Transform* t = popup->mapContent->transform()->Find("SceneTab" + std::to_string(map));
    return t ? t->gameObject()->GetComponent<game::SceneTab>() : nullptr;
  };
  ASSERT_NE(tab(3), nullptr);
  // A locked map's tab still accepts the press. It is the handler that ignores it, so the check is
  // on the selected map and not on Press().
  ASSERT_TRUE(tab(3)->button->Press());
  Seconds(1);
  EXPECT_EQ(popup->selectMapIndex, 1) << "a locked map's tab does nothing";
  ASSERT_TRUE(tab(2)->button->Press());
  Seconds(1);
  EXPECT_EQ(popup->selectMapIndex, 2);
  EXPECT_EQ(RowIds(popup), (std::vector<std::string>{"1009"}));
  EXPECT_EQ(popup->employeeContent->anchoredPosition().y, 0) << "back at the list's start";
  EXPECT_EQ(tab(2)->buttonImage->spritePath(), game::SceneTab::kSelectedArt);
  EXPECT_EQ(tab(1)->buttonImage->spritePath(), game::SceneTab::kUnselectedArt);
}

TEST_F(EmployeeScreenTest, AMapRowShowsTheNameOfTheMapTableRowOfItsIndex) {
  Start();
  eng::Template t;
  t.path = "Assets/HotUpdate/Prefabs/Popup/EmployeePopup/EmployeeLand.prefab";
  // A minimal template with just the child names and components the row needs. The assertion after
  // instantiating shows that its button and name text were found in it.
  t.root = nlohmann::json::parse(R"({"name": "EmployeeLand", "components": [{"type": "EmployeeLand"}],
      "children": [{"name": "Button", "components": [{"type": "Image"}, {"type": "Button"}]},
                   {"name": "LandText", "components": [{"type": "Text"}]}]})");
  auto* land = eng::Instantiate(t, nullptr)->GetComponent<game::EmployeeLand>();
  ASSERT_TRUE(land && land->landButton && land->landName);
  struct Case {
    int32_t map;
    const char* name;
  };
  // Map 9 has no row in the table: the index is still stored, but the name stays empty instead of
  // keeping map 2's from the round before.
  for (const Case c : {Case{1, "欢乐大门"}, Case{2, "童话森林"}, Case{9, ""}}) {
    land->SetData(c.map);
    EXPECT_EQ(land->index, c.map);
    EXPECT_EQ(land->landName->text, c.name) << c.map;
  }
}
