// The environment screens: the rows' panels, texts and price colours, the lock button's way to
// the devices, unlocking through the unlock popup, upgrading, and the tutorial hand-offs.
#include <gtest/gtest.h>

#include "economy/main_manager.h"
#include "facilities/ambience_popup.h"
#include "facilities/ambience_system.h"
#include "park/device_popup.h"
#include "park/popup_fixture.h"
#include "tutorial/guide_system.h"

using game::AmbienceItem;
using game::AmbiencePopup;
using game::AmbienceUnlockPopup;
using game::PanelType;

namespace {

// Opens the environment screen on map 1 with a prepared score, banknote balance and item state,
// presses the row buttons and checks what the rows and the player's data show. The score decides
// whether an offered item can be unlocked, and banknotes pay for upgrades. Rows are listed newest
// item first, so the last row belongs to item 1. Unlocking rebuilds the list, so rows are fetched
// again from the popup afterwards, while an upgrade or a price change keeps the row. Panels open
// over several frames, which is why presses are followed by RunUntil or Seconds.
class EnvironmentScreenTest : public popup_test::PopupTest {
 protected:
  // Builds map 1's items only when the list is empty, so items that the start already made are
  // kept.
  void StartWithItems(const std::string& root = IDLEPARK_ASSET_DIR) {
    Start(root);
    if (Map(1)->ambienceDatas.empty()) game::AmbienceSystem::Instance().HandleMapAmbienceData(*Map(1));
  }
  static AmbiencePopup* OpenOn(int32_t map) {
    return OpenOnMap<AmbiencePopup>(PanelType::AmbiencePopup, map);
  }
  // Positions count from 1 and the list from 0; a position outside the list throws through at().
  static std::shared_ptr<game::AmbienceData> Item(int32_t position) {
    return Map(1)->ambienceDatas.at(static_cast<size_t>(position - 1));
  }
  // Puts an item straight into the unlocked state, without score, price or unlock popup.
  static void Unlocked(int32_t position, int32_t level) {
    auto a = Item(position);
    a->isUnlock = true;
    a->status = 2;
    a->SetLevel(level);
  }
  // Empties the balance first, so n is the exact result. Both steps go through MainManager instead
  // of writing the field, since the price texts have to follow the change.
  static void SetBanknotes(int32_t n) {
    auto& mm = game::MainManager::Instance();
    mm.ReduceBankNoteNum(Res().bankNoteNum);
    mm.AddBankNoteNum(n);
  }
  // Gives the item positions in row order, so one comparison checks both which items are listed
  // and how they are sorted.
  static std::vector<int32_t> Positions(AmbiencePopup* p) {
    std::vector<int32_t> out;
    for (AmbienceItem* r : p->Rows()) out.push_back(r->ambienceData->positionIndex);
    return out;
  }
};

}  // namespace

TEST_F(EnvironmentScreenTest, WithoutAParameterTheScreenDoesNotShow) {
  StartWithItems();
  AmbiencePopup* popup = OpenOn(1);
  popup->HidePanel();
  // The popup has already been opened on map 1, so a null parameter is refused even when there is
  // a last map to fall back on.
  popup->ShowPanel(nullptr);
  Seconds(1);
  EXPECT_FALSE(Shown(PanelType::AmbiencePopup));
  // Another kind of parameter keeps the map shown last.
  popup->ShowPanel(std::make_shared<game::PanelParameter>());
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::AmbiencePopup); }));
  EXPECT_EQ(popup->mapIndex, 0);
}

TEST_F(EnvironmentScreenTest, AnOfferedItemShowsTheLockUntilTheScoreReachesItThenTheUnlockButton) {
  StartWithItems();
  // One point below the requirement; the second half of the test sets exactly 30, which is already
  // enough.
  Res().scoreNum = 29;  // the gate's painting needs 30
  AmbiencePopup* popup = OpenOn(1);
  ASSERT_EQ(Positions(popup), (std::vector<int32_t>{1}));
  AmbienceItem* row = popup->Rows()[0];
  EXPECT_TRUE(Active(row->lockPanel));
  EXPECT_FALSE(Active(row->unlockPanel));
  EXPECT_FALSE(Active(row->upgradePanel));
  EXPECT_EQ(row->lockText->text, "需30评分");
  EXPECT_EQ(row->itemName->text, "大门彩绘");
  EXPECT_EQ(row->itemDesc->text, "通道1过闸速度");
  EXPECT_EQ(row->percent01->text, "+2%");
  EXPECT_EQ(row->percent02->text, "+1%");
  EXPECT_FALSE(Active(row->levelImage)) << "level 0 shows no badge";
  EXPECT_EQ(popup->mapIndex, 0) << "the shown map's place in the list";

  Res().scoreNum = 30;
  // The score was written straight to its field, so the row is redrawn by hand to pick it up.
  row->SetData(row->ambienceData);
  Seconds(0.5f);
  EXPECT_FALSE(Active(row->lockPanel));
  EXPECT_TRUE(Active(row->unlockPanel));
}

TEST_F(EnvironmentScreenTest, TheLockButtonClosesTheScreenAndOpensTheDevicesOfTheMapTheScorePointsTo) {
  StartWithItems();
  // Every map is unlocked so that the score alone decides which device screen opens.
  for (auto& m : Player().mapDatas) m->isUnlock = true;
  struct Case {
    int32_t score;
    int32_t map;
  };
  // The scores sit on the borders: 314 still leads to map 1 and 315 to map 2; 954 still leads to
  // map 3 and 955 to map 4.
  for (const Case c : {Case{0, 1}, Case{314, 1}, Case{315, 2}, Case{634, 2}, Case{954, 3}, Case{955, 4}}) {
    SCOPED_TRACE(c.score);
    // The screen opens at score 0 so the row shows its lock button; from 30 points on it would
    // offer the unlock button. The score of the case is set afterwards and read at the press.
    Res().scoreNum = 0;
    AmbienceItem* row = OpenOn(1)->Rows().at(0);
    ASSERT_TRUE(Active(row->lockButton));
    Res().scoreNum = c.score;
    ASSERT_TRUE(row->lockButton->Press());
    ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DevicePopup); }));
    Seconds(1);
    EXPECT_FALSE(Shown(PanelType::AmbiencePopup));
    EXPECT_EQ(Panel<game::DevicePopup>(PanelType::DevicePopup)->mapIndex, c.map - 1);
    // Closed before the next case, or its wait for the device screen would be met by this one.
    game::UISystem::Instance().ClosePanel(PanelType::DevicePopup);
    Seconds(0.3f);
  }
}

TEST_F(EnvironmentScreenTest, LevelsDrawTheirBadgeAndTheTopLevelShowsNoPanel) {
  StartWithItems();
  Unlocked(1, 5);
  Unlocked(2, 3);
  // Status 1 marks the third item as offered but not yet unlocked, so it still gets a row, at the
  // top.
  Item(3)->status = 1;
  AmbiencePopup* popup = OpenOn(1);
  ASSERT_EQ(Positions(popup), (std::vector<int32_t>{3, 2, 1}));
  AmbienceItem* top = popup->Rows()[2];
  EXPECT_EQ(top->levelImage->spritePath(), AmbienceItem::kLevel5Art);
  EXPECT_TRUE(Active(top->levelImage));
  // Only the top level carries a colour tag in its text; level 3 below is a bare number.
  EXPECT_EQ(top->levelText->text, "<color=#A83422>5</color>");
  EXPECT_FALSE(Active(top->lockPanel));
  EXPECT_FALSE(Active(top->unlockPanel));
  EXPECT_FALSE(Active(top->upgradePanel));
  AmbienceItem* mid = popup->Rows()[1];
  EXPECT_EQ(mid->levelImage->spritePath(), AmbienceItem::kLevelArt);
  EXPECT_EQ(mid->levelText->text, "3");
  EXPECT_TRUE(Active(mid->upgradePanel));
}

TEST_F(EnvironmentScreenTest, PricesFollowTheBanknotesWithoutARedraw) {
  StartWithItems();
  Unlocked(1, 2);  // the next upgrade costs 90
  AmbiencePopup* popup = OpenOn(1);
  AmbienceItem* row = popup->Rows().at(0);
  struct Case {
    int32_t banknotes;
    const char* text;
  };
  // Exactly 90 is enough, 89 turns the price red, and 1000 turns it back, so the colour follows
  // the balance both ways.
  for (const Case c : {Case{90, "<color=#786464>90</color>"}, Case{89, "<color=#b93434>90</color>"},
                       Case{1000, "<color=#786464>90</color>"}}) {
    SCOPED_TRACE(c.banknotes);
    SetBanknotes(c.banknotes);
    EXPECT_EQ(row->upgradeText->text, c.text);
  }
  // The same row object is still in place, so the text changed without the list being rebuilt.
  EXPECT_EQ(popup->Rows().at(0), row);
}

TEST_F(EnvironmentScreenTest, AnUpgradePaysRedrawsTheRowOrOpensTheSponsorOffer) {
  StartWithItems();
  Unlocked(1, 1);
  // The step from level 1 costs 60, so 59 is one short: level and balance must stay, and the
  // sponsor offer opens instead.
  SetBanknotes(59);
  AmbienceItem* row = OpenOn(1)->Rows().at(0);
  ASSERT_TRUE(row->upgradeButton->Press());
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::SponsorPopup); }));
  EXPECT_EQ(Item(1)->level, 1);
  EXPECT_EQ(Res().bankNoteNum, 59);
  EXPECT_FALSE(Active(row->skeletonGraphic));
  game::UISystem::Instance().ClosePanel(PanelType::SponsorPopup);

  SetBanknotes(100);
  ASSERT_TRUE(row->upgradeButton->Press());
  Seconds(0.5f);
  EXPECT_EQ(Item(1)->level, 2);
  // 100 - 60 leaves 40, which is below the next price of 90, so the redrawn row shows that price
  // in red.
  EXPECT_EQ(Res().bankNoteNum, 40);
  EXPECT_EQ(row->levelText->text, "2");
  EXPECT_EQ(row->upgradeText->text, "<color=#b93434>90</color>");
  EXPECT_TRUE(Active(row->skeletonGraphic));
}

TEST_F(EnvironmentScreenTest, UnlockingShowsTheItemLargeAndConfirmingLeavesOneListWithTheNextItemOffered) {
  StartWithItems();
  Res().scoreNum = 30;
  AmbiencePopup* popup = OpenOn(1);
  AmbienceItem* row = popup->Rows().at(0);
  ASSERT_TRUE(row->unlockButton->Press());
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::AmbienceUnlockPopup); }));
  Seconds(0.5f);
  auto* unlock = Panel<AmbienceUnlockPopup>(PanelType::AmbienceUnlockPopup);
  EXPECT_EQ(unlock->itemName->text, "大门彩绘");
  EXPECT_EQ(unlock->itemImage->spritePath(), Item(1)->spriteBigImage);
  // The item is unlocked at level 1 by the first press, before anything is confirmed; the popup
  // only presents it.
  EXPECT_EQ(Item(1)->status, 2);
  EXPECT_EQ(Item(1)->level, 1);
  // The confirmation rebuilds again while the unlock's rebuild may still load: one list remains.
  ASSERT_TRUE(unlock->confirmButton->Press());
  Seconds(1);
  EXPECT_FALSE(Shown(PanelType::AmbienceUnlockPopup));
  EXPECT_TRUE(Shown(PanelType::AmbiencePopup));
  EXPECT_EQ(Positions(popup), (std::vector<int32_t>{2, 1}));
  // Counts the children of the content object itself, so rows left over from an overlapping
  // rebuild would show here even if Rows() listed just two.
  EXPECT_EQ(popup->sceneTabContent->childCount(), 4);
  // The score is still 30, so the newly offered item starts out locked.
  EXPECT_TRUE(Active(popup->Rows()[0]->lockPanel)) << "the next item needs 50";
  EXPECT_TRUE(Active(popup->Rows()[1]->upgradePanel));
}

TEST_F(EnvironmentScreenTest, TheScreensHandTheEnvironmentTutorialToItsSteps) {
  std::string root = CopyAssets();
  const std::string dir = "Assets/HotUpdate/Prefabs/Popup/GuidPopups/AmbienceGuide/";
  // Each step gets a small template whose root is named StepN, so finding that name under the
  // canvas proves which step was opened. The files go into a copy of the assets and must exist
  // before the game starts on it.
  for (int step : {2, 3, 4}) WriteTemplate(root, dir + "AmbienceGuide" + std::to_string(step) + ".prefab", "Step" + std::to_string(step));
  StartWithItems(root);
  auto& guide = game::GuideSystem::Instance();
  eng::Transform* canvas = eng::GameObject::Find("Canvas")->transform();
  Player().guideData->ambienceSystemGuide = 2;
  Res().scoreNum = 30;
  // Each step's flag is raised just before the action that hands over to it, and the handover
  // takes it down again. Opening the screen for step 2 also lowers the mask flag.
  guide.ambienceGuide2Flag = guide.guideMaskFlag = true;
  AmbiencePopup* popup = OpenOn(1);
  EXPECT_NE(canvas->Find("Step2"), nullptr);
  EXPECT_FALSE(guide.ambienceGuide2Flag);
  EXPECT_FALSE(guide.guideMaskFlag);

  guide.ambienceGuide3Flag = guide.guideMaskFlag = true;
  ASSERT_TRUE(popup->Rows().at(0)->unlockButton->Press());
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::AmbienceUnlockPopup); }));
  Seconds(0.5f);
  EXPECT_NE(canvas->Find("Step3"), nullptr);
  EXPECT_FALSE(guide.ambienceGuide3Flag);

  // Step 4 follows any rebuild; it leaves the mask flag to the step.
  guide.ambienceGuide4Flag = guide.guideMaskFlag = true;
  // Calls the confirm handler directly, so the state of the button plays no part in reaching step
  // 4.
  Panel<AmbienceUnlockPopup>(PanelType::AmbienceUnlockPopup)->OnConfirmButtonBeClick();
  Seconds(1);
  EXPECT_NE(canvas->Find("Step4"), nullptr);
  EXPECT_FALSE(guide.ambienceGuide4Flag);
  EXPECT_TRUE(guide.guideMaskFlag);
}
