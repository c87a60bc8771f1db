// The stall screen: which stalls get rows, the row's picture, texts and buttons by state, the
// price colour, set-up, upgrade, the ad's last level, and the stall tutorial's hand-off.
#include <gtest/gtest.h>

#include "economy/main_manager.h"
#include "engine/assets.h"
#include "engine/sprite.h"
#include "engine/template.h"
#include "facilities/hospitality_popup.h"
#include "facilities/stall_popup.h"
#include "facilities/stall_system.h"
#include "park/popup_fixture.h"
#include "tutorial/guide_system.h"

using game::PanelType;
using game::StallItem;
using game::StallPopup;

namespace {

// Each test puts stalls of map 1 into a chosen status and level, sets the diamonds or the score,
// opens the stall screen, and then reads the rows or presses their buttons. The order matters: the
// stall data must exist before it can be edited, and status and level are set before the screen
// opens, so a test that changes them opens it again. The price colour is the exception, since an
// open row follows the diamonds. Presses are judged by their effect on the stall, the diamonds and
// which panels are still shown.
class StallScreenTest : public popup_test::PopupTest {
 protected:
  void StartWithStalls(const std::string& root = IDLEPARK_ASSET_DIR) {
    Start(root);
    // Stall() indexes this list, so it must be filled before any test edits a stall; the check
    // keeps a list that start-up already filled.
    if (Map(1)->stallDatas.empty()) game::StallSystem::Instance().HandleMapStallData(*Map(1));
  }
  static StallPopup* OpenOn(int32_t map) {
    return OpenOnMap<StallPopup>(PanelType::StallPopup, map);
  }
  // Positions count from 1 as on the map, so position 1 is index 0. Position 0 would wrap to a
  // huge index, which at() refuses.
  static std::shared_ptr<game::StallData> Stall(int32_t position) {
    return Map(1)->stallDatas.at(static_cast<size_t>(position - 1));
  }
  // Status 0 is hidden, 1 offered and 2 set up. isUnlock is derived from the status here, so the
  // two can't disagree in a test.
  static void Set(int32_t position, int32_t status, int32_t level) {
    auto s = Stall(position);
    s->status = status;
    s->isUnlock = status == 2;
    s->SetLevel(level);
  }
};

}  // namespace

TEST_F(StallScreenTest, HiddenStallsGetNoRowAndAMapWithoutShownStallsShowsOnlyTheTabs) {
  StartWithStalls();
  for (int p = 1; p <= 4; ++p) Set(p, 0, 1);
  StallPopup* popup = OpenOn(1);
  EXPECT_TRUE(popup->Rows().empty());
  EXPECT_EQ(popup->sceneTabContent->childCount(), 4);
  // The screen is hidden before the stalls change, so the next opening has to show the new states.
  popup->HidePanel();
  Set(1, 2, 1);
  Set(2, 1, 1);
  popup = OpenOn(1);
  // Stalls 3 and 4 are still at status 0 from the loop above, so only the offered and the set-up
  // stall count.
  ASSERT_EQ(popup->Rows().size(), 2u);
  EXPECT_EQ(popup->Rows()[0]->stallData, Stall(1));
  // mapIndex counts from 0, while OpenOn takes the map number from 1.
  EXPECT_EQ(popup->mapIndex, 0);
}

TEST_F(StallScreenTest, ARowsPictureTextsAndButtonsFollowItsStallsState) {
  // The picture changes at levels 3 and 6: level 2 still gives Item01, levels 3 and 5 give Item02,
  // and level 6 gives Item03. Level 0 has no picture and yields an empty path.
  EXPECT_EQ(StallItem::PicturePath(1, 2), "Assets/HotUpdate/Arts/Popup/StallPopup/Items/Map01/Item01.png");
  EXPECT_EQ(StallItem::PicturePath(2, 3), "Assets/HotUpdate/Arts/Popup/StallPopup/Items/Map02/Item02.png");
  EXPECT_EQ(StallItem::PicturePath(3, 5), "Assets/HotUpdate/Arts/Popup/StallPopup/Items/Map03/Item02.png");
  EXPECT_EQ(StallItem::PicturePath(4, 6), "Assets/HotUpdate/Arts/Popup/StallPopup/Items/Map04/Item03.png");
  EXPECT_EQ(StallItem::PicturePath(1, 0), "");

  StartWithStalls();
  SetDiamonds(1000);
  struct Case {
    const char* what;
    int32_t status, level, score;
    bool label, setup, upgrade, ad;
  };
  // This stall needs a score of 100: 99 leaves the label, 100 swaps it for the set-up button. The
  // set-up cases use score 0 to show that the score no longer matters by then. At most one of the
  // four controls is active in each case.
  const Case cases[] = {
      {"offered, score short", 1, 1, 99, true, false, false, false},
      {"offered, score reached", 1, 1, 100, false, true, false, false},
      {"set up, level 1", 2, 1, 0, false, false, true, false},
      {"level 4", 2, 4, 0, false, false, true, false},
      {"level 5: the ad", 2, 5, 0, false, false, false, true},
      {"level 6: nothing", 2, 6, 0, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(1, c.status, c.level);
    Res().scoreNum = c.score;
    StallPopup* popup = OpenOn(1);
    StallItem* row = popup->Rows().at(0);
    EXPECT_EQ(Active(row->scoreButton), c.label);
    EXPECT_EQ(Active(row->setupButton), c.setup);
    EXPECT_EQ(Active(row->upgradeButton), c.upgrade);
    EXPECT_EQ(Active(row->adButton), c.ad);
    EXPECT_EQ(row->itemImage->spritePath(), StallItem::PicturePath(1, c.level));
    EXPECT_EQ(row->itemName->text, "冰淇淋车");
    popup->HidePanel();
  }
  // The last case left the stall at level 6, so these texts are read from a row on which none of
  // the four controls is active.
  StallItem* row = OpenOn(1)->Rows().at(0);
  EXPECT_EQ(row->incomeText->text, "+235");
  EXPECT_EQ(row->scoreText->text,
            "<color=#484848><size=26>需</size></color><color=#B05252><size=26>100</size></color>"
            "<color=#484848><size=26>评分</size></color>");
  EXPECT_FALSE(row->scoreButton->IsInteractable()) << "the score is a label";
}

TEST_F(StallScreenTest, APriceTurnsWhiteWhenTheDiamondsCoverItWithoutARebuild) {
  StartWithStalls();
  Set(1, 2, 2);  // the next upgrade: 20 diamonds
  SetDiamonds(19);
  StallPopup* popup = OpenOn(1);
  StallItem* row = popup->Rows().at(0);
  EXPECT_EQ(row->diamondText->text, "<color=#b80909>20</color>");
  // Item 1001 is the diamonds: 19 + 1 = 20, exactly the price, so an equal amount already counts
  // as enough.
  game::MainManager::Instance().AddItem("1001", 1);
  EXPECT_EQ(row->diamondText->text, "<color=#ffffff>20</color>");
  // The same row object shows that the text was recoloured in place.
  EXPECT_EQ(popup->Rows().at(0), row);
}

TEST_F(StallScreenTest, UpgradingChargesThePriceOrOpensTheDiamondOfferAndSetUpIsFree) {
  StartWithStalls();
  Set(1, 2, 2);
  SetDiamonds(19);
  StallItem* row = OpenOn(1)->Rows().at(0);
  ASSERT_TRUE(row->upgradeButton->Press());
  // The offer is awaited over frames because it need not be open when Press returns.
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DiamondGainPopup); }));
  EXPECT_EQ(Res().diamondNum, 19);
  EXPECT_EQ(Stall(1)->level, 2);
  EXPECT_TRUE(Shown(PanelType::StallPopup));
  game::UISystem::Instance().ClosePanel(PanelType::DiamondGainPopup);

  SetDiamonds(25);
  // The refused upgrade left the stall screen open, so the row from the first opening still
  // serves. The price is 20, hence 25 - 20 = 5 left.
  ASSERT_TRUE(row->upgradeButton->Press());
  EXPECT_EQ(Res().diamondNum, 5);
  EXPECT_EQ(Stall(1)->level, 3);
  EXPECT_FALSE(Shown(PanelType::StallPopup)) << "a change closes the screen";

  Set(2, 1, 1);
  Res().scoreNum = 150;
  StallPopup* popup = OpenOn(1);
  StallItem* second = popup->Rows().at(1);
  ASSERT_TRUE(Active(second->setupButton));
  ASSERT_TRUE(second->setupButton->Press());
  EXPECT_EQ(Stall(2)->status, 2);
  // Still the 5 left by the upgrade: setting up took nothing.
  EXPECT_EQ(Res().diamondNum, 5);
  EXPECT_FALSE(Shown(PanelType::StallPopup));
}

TEST_F(StallScreenTest, TheAdGivesTheLastLevelWithoutChargingDiamonds) {
  StartWithStalls();
  Set(1, 2, 5);
  SetDiamonds(100);  // enough for the price of level 5
  StallItem* row = OpenOn(1)->Rows().at(0);
  ASSERT_TRUE(Active(row->adButton));
  ASSERT_TRUE(row->adButton->Press());
  EXPECT_EQ(Stall(1)->level, 6);
  EXPECT_EQ(Res().diamondNum, 100) << "the ad is the price";
  EXPECT_FALSE(Shown(PanelType::StallPopup));
  // The level is now 6, so a fresh row must offer neither another upgrade nor another ad.
  row = OpenOn(1)->Rows().at(0);
  EXPECT_FALSE(Active(row->upgradeButton));
  EXPECT_FALSE(Active(row->adButton));
}

TEST_F(StallScreenTest, TheStallTutorialHandsOverOnlyWithItsFlag) {
  // The test writes its own guide template, so it works on a copy and leaves the shipped assets
  // alone. The root name Step2 is what the canvas is searched for later.
  std::string root = CopyAssets();
  WriteTemplate(root, "Assets/HotUpdate/Prefabs/Popup/GuidPopups/StallGuide/StallGuide2.prefab", "Step2");
  StartWithStalls(root);
  auto& guide = game::GuideSystem::Instance();
  eng::Transform* canvas = eng::GameObject::Find("Canvas")->transform();
  Player().guideData->stallSystemGuide = 2;
  // The saved step already stands at 2, so the flag alone decides whether the guide appears.
  guide.stallGuideFlag = false;
  OpenOn(1)->HidePanel();
  EXPECT_EQ(canvas->Find("Step2"), nullptr);
  // Both flags are raised to show that the opening which hands over also lowers them, leaving
  // nothing to trigger a second hand-over.
  guide.stallGuideFlag = guide.guideMaskFlag = true;
  OpenOn(1);
  EXPECT_NE(canvas->Find("Step2"), nullptr);
  EXPECT_FALSE(guide.stallGuideFlag);
  EXPECT_FALSE(guide.guideMaskFlag);
}

TEST_F(StallScreenTest, StartUpLoadsTheStallAndHospitalityRowArtAndTemplatesBeforeTheirScreensOpen) {
  StartWithStalls();
  Frames(2);  // the loads started at start-up end within a frame
  auto& store = eng::AssetStore::Get();
  // Levels 1, 3 and 6 each select a different picture, so the loops cover all twelve, three for
  // each of four maps.
  for (int32_t map = 1; map <= 4; ++map)
    for (int32_t level : {1, 3, 6}) {
      const std::string art = StallItem::PicturePath(map, level);
      EXPECT_NE(store.Cached<eng::Sprite>(art), nullptr) << art;
    }
  // The test opens neither screen, so whatever is cached was loaded by the start-up.
  EXPECT_NE(store.Cached<eng::Template>(StallItem::kPrefabPath), nullptr);
  EXPECT_NE(store.Cached<eng::Template>(game::HospitalityItem::kPrefabPath), nullptr);
}
