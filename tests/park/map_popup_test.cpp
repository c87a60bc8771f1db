// The map selection screen: unlock and score looks, comments and marker, the refusal chain.
#include <gtest/gtest.h>

#include "economy/main_manager.h"
#include "park/map_controller.h"
#include "park/map_popup.h"
#include "park/popup_fixture.h"
#include "tutorial/guide_system.h"

using game::MapPopup;
using game::PanelType;

namespace {

// Each test writes the player's records first (unlock flags, score, current map) and then opens
// the screen or presses its buttons. Looks are checked on a screen opened after the records were
// written, while the refusal test keeps one screen open and changes the records between presses.
class MapScreenTest : public popup_test::PopupTest {
 protected:
  static MapPopup* OpenMaps() { return Open<MapPopup>(PanelType::MapPopup, nullptr, 0.5f); }
  // Maps are numbered from 1 and the scenes from 0, so map 4 is scenes[3]. Map 0 must not be asked
  // for: the cast would turn -1 into a huge index.
  static const MapPopup::Scene& SceneOf(MapPopup* p, int map) { return p->scenes[static_cast<size_t>(map - 1)]; }
  static void Unlock(std::initializer_list<int> maps) {
    for (int m : maps) Map(m)->isUnlock = true;
  }
};

}  // namespace

TEST_F(MapScreenTest, FromTheFirstMapTheScoreDoesNotAllowEveryLaterMapShowsItsOwnNeed) {
  Start();
  const int32_t need2 = Map(2)->unlockScore, need3 = Map(3)->unlockScore, need4 = Map(4)->unlockScore;
  // The looks below need rising scores. If need2 and need3 were equal, a score of need2 would
  // already allow map 3, and "EBB" could not hold.
  ASSERT_LT(need2, need3);
  ASSERT_LT(need3, need4);
  struct Case {
    int32_t score;
    std::vector<int> unlocked;
    // Per map 2..4: 'B' badge (score too low), 'E' allowed but locked, 'U' unlocked.
    const char* looks;
  };
  // Reading {need3, {2}, "UEB"}: map 2 shows its unlocked picture, map 3 the enabled skeleton, and
  // map 4 still its badge with the score it needs.
  const Case cases[] = {
      {0, {}, "BBB"},
      {need2 - 1, {}, "BBB"},
      {need2, {}, "EBB"},
      {need3, {}, "EEB"},  // map 3 is allowed by score although map 2 is still locked
      {need3, {2}, "UEB"},
      {need4, {2, 3}, "UUE"},
      {need4 + 100, {2, 3, 4}, "UUU"},
      {0, {2}, "BBB"},  // the score look ignores the unlock state
  };
  MapPopup* popup = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "score " << c.score << " looks " << c.looks);
    // The records outlive the screen, so the unlocks of the case before are taken back first.
    for (int m = 2; m <= 4; ++m) Map(m)->isUnlock = false;
    for (int m : c.unlocked) Map(m)->isUnlock = true;
    Res().scoreNum = c.score;
    // There is no screen in the first round. Later the old one is closed, so that the checks read
    // a screen opened with this case's records.
    if (popup) game::UISystem::Instance().ClosePanel(PanelType::MapPopup);
    popup = OpenMaps();
    for (int m = 2; m <= 4; ++m) {
      // The string starts at map 2, so map 4 is looks[2].
      const char look = c.looks[m - 2];
      const auto& s = SceneOf(popup, m);
      EXPECT_EQ(Active(s.unlockScore), look == 'B') << "map " << m;
      EXPECT_EQ(Active(s.skeletonDisabled), look == 'B') << "map " << m;
      EXPECT_EQ(Active(s.skeletonEnabled), look == 'E') << "map " << m;
      // Only 'U' expects the unlocked picture. An allowed but locked map ('E') keeps the locked
      // one and differs from 'B' by its skeleton and the missing badge.
      EXPECT_EQ(s.buttonImage->spritePath(), MapPopup::ArtPath(m, look == 'U')) << "map " << m;
      if (look == 'B') {
        // The badge gives the whole score the map needs, not what is left to earn: at need2 - 1
        // map 2 still shows need2, not 1.
        EXPECT_EQ(s.unlockScoreText->text, "<color=#484848>需</color><color=#A02E2E>" +
                                               std::to_string(Map(m)->unlockScore) +
                                               "</color><color=#484848>评分</color>");
      }
    }
  }
}

TEST_F(MapScreenTest, CommentsFollowTheHighestUnlockedMapAndTheMarkerTheCurrentOne) {
  Start();
  // Only map 1 unlocked: its comment is left as the template has it, the others are hidden.
  MapPopup* popup = OpenMaps();
  EXPECT_TRUE(Active(SceneOf(popup, 1).comment));
  for (int m = 2; m <= 4; ++m) EXPECT_FALSE(Active(SceneOf(popup, m).comment)) << m;
  EXPECT_TRUE(Active(SceneOf(popup, 1).position));

  struct Case {
    std::vector<int> unlocked;
    int current;
    int commentsUpTo;
  };
  // The {3} case shows that the highest unlocked map counts and not how many are unlocked: map 2
  // is locked, yet its comment shows. In {2, 3, 4} with map 1 current, the marker stays on map 1
  // while all four comments show.
  for (const Case& c : {Case{{2}, 2, 2}, Case{{2, 3}, 3, 3}, Case{{2, 3, 4}, 1, 4}, Case{{3}, 3, 3}}) {
    SCOPED_TRACE(c.current);
    // The flags are written straight into the records, so the marker can be moved without a real
    // map switch.
    for (auto& m : Player().mapDatas) m->isCurrentMap = m->mapIndex == c.current;
    for (int m : c.unlocked) Map(m)->isUnlock = true;
    game::UISystem::Instance().ClosePanel(PanelType::MapPopup);
    popup = OpenMaps();
    for (int m = 1; m <= 4; ++m) {
      EXPECT_EQ(Active(SceneOf(popup, m).comment), m <= c.commentsUpTo) << "map " << m;
      EXPECT_EQ(Active(SceneOf(popup, m).position), m == c.current) << "map " << m;
    }
    // Without this the last case, {3}, would still find map 4 unlocked by the case before it and
    // show four comments instead of three.
    for (int m = 2; m <= 4; ++m) Map(m)->isUnlock = false;
  }
}

TEST_F(MapScreenTest, ARefusedMapGivesItsTipWithoutSoundAndTheScreenStaysOpen) {
  Start();
  const int32_t need2 = Map(2)->unlockScore, need3 = Map(3)->unlockScore, need4 = Map(4)->unlockScore;
  struct Case {
    int map;
    int32_t score;
    std::vector<int> locked;  // besides the maps the case leaves locked by default (2 to 4)
    const char* tip;
  };
  // The rows fix the order of the refusals: score, then map 1, then map 2, then map 3. In {4,
  // need4, {1}} maps 1, 2 and 3 are all locked, but the tip names only the first of them.
  const Case cases[] = {
      {2, need2 - 1, {}, "评分不足"},
      {2, need2, {1}, "请先解锁大门地图"},
      {3, need3 - 1, {}, "评分不足"},
      {3, need3, {1}, "请先解锁大门地图"},
      {3, need3, {}, "请先解锁鬼屋地图"},
      {4, need4 - 1, {}, "评分不足"},
      {4, need4, {1}, "请先解锁大门地图"},
      {4, need4, {}, "请先解锁鬼屋地图"},
      {4, need4, {-2}, "请先解锁过山车地图"},  // -2: map 2 unlocked
  };
  // One screen serves all cases, so a press has to judge by the records as they stand at that
  // moment, not as they were at opening.
  MapPopup* popup = OpenMaps();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "map " << c.map << " score " << c.score);
    Res().scoreNum = c.score;
    Map(1)->isUnlock = true;
    for (int m = 2; m <= 4; ++m) Map(m)->isUnlock = false;
    for (int m : c.locked) {
      if (m > 0) Map(m)->isUnlock = false;
      // A negative number unlocks: -2 opens map 2, which leaves map 3 as the first obstacle on the
      // way to map 4.
      if (m < 0) Map(-m)->isUnlock = true;
    }
    Seconds(2);
    // Sounds and tip are reset after the wait, directly before the press, so that what is read
    // below belongs to this case.
    MarkSounds();
    ClearTip();
    // The button accepts the press on a refused map too. The refusal comes from the answer to the
    // press, not from a disabled button.
    ASSERT_TRUE(SceneOf(popup, c.map).button->Press());
    Seconds(0.2f);
    EXPECT_EQ(LastTip(), c.tip);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_TRUE(Shown(PanelType::MapPopup));
    EXPECT_EQ(game::MainManager::Instance().currentMapIndex, 1);
  }
}

TEST_F(MapScreenTest, AnAllowedMapIsEnteredAndTheCurrentMapOnlyClosesTheScreen) {
  Start();
  MapPopup* popup = OpenMaps();
  // The current map: the click, the screen closes, nothing is entered.
  Seconds(2);
  MarkSounds();
  ClearTip();
  ASSERT_TRUE(SceneOf(popup, 1).button->Press());
  Seconds(0.2f);
  EXPECT_FALSE(Shown(PanelType::MapPopup));
  EXPECT_EQ(Sounds(), std::vector<std::string>{"UIButtonClick"});
  EXPECT_EQ(LastTip(), "") << "map 1 never shows a tip";
  EXPECT_FALSE(game::MapController::Instance().IsSwitching());
  EXPECT_EQ(game::MainManager::Instance().currentMapIndex, 1);

  // A score equal to the need is enough, and map 1 is already unlocked, so nothing refuses map 2.
  Res().scoreNum = Map(2)->unlockScore;
  popup = OpenMaps();
  Seconds(2);
  MarkSounds();
  ASSERT_TRUE(SceneOf(popup, 2).button->Press());
  // No frame has run since the press: the screen closes and the current index changes within the
  // press itself.
  EXPECT_FALSE(Shown(PanelType::MapPopup));
  EXPECT_EQ(game::MainManager::Instance().currentMapIndex, 2) << "map 2 is being entered";
  Seconds(0.2f);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"UIButtonClick"});
}

TEST_F(MapScreenTest, APlayerWithoutFourMapsGetsAnErrorNotAScreen) {
  Start();
  // The last record is map 4's, which is why the logged error names that map.
  Player().mapDatas.pop_back();
  // A detached opening gives the test no task to ask for the failure, so it is looked for in the
  // log.
  game::UISystem::Instance().OpenPanelDetached(PanelType::MapPopup, nullptr);
  Seconds(1);
  EXPECT_FALSE(Shown(PanelType::MapPopup));
  EXPECT_TRUE(eng::Log::Contains("the player has no map 4"));
}

TEST_F(MapScreenTest, TheMapTutorialsFirstStepIsAnsweredWithTheSecond) {
  std::string root = CopyAssets();
  // The second step's template has to be in the asset copy before the game starts from it.
  WriteTemplate(root, game::MapPopup::kGuidePath, "MapGuide2");
  Start(root);
  auto& guide = game::GuideSystem::Instance();
  eng::GameObject* step1 = eng::GameObject::Create("MapGuide1");
  struct Case {
    int state;
    bool flag;
    bool answered;
  };
  // The step is answered only with state 2 and the flag set together; the first two cases each
  // miss one of them. The answered case comes last because the test never removes MapGuide2 again,
  // so a later round would still find it.
  for (const Case c : {Case{2, false, false}, Case{3, true, false}, Case{2, true, true}}) {
    SCOPED_TRACE(testing::Message() << c.state << c.flag);
    Player().guideData->mapSystemGuide = c.state;
    guide.mapGuideFlag = c.flag;
    // Mask and current object are set in each round, so that an answer shows as both being cleared
    // and a refusal as both being left alone.
    guide.guideMaskFlag = true;
    guide.currentGuideObj = step1;
    game::UISystem::Instance().ClosePanel(PanelType::MapPopup);
    OpenMaps();
    EXPECT_EQ(eng::GameObject::Find("Canvas")->transform()->Find("MapGuide2") != nullptr, c.answered);
    EXPECT_EQ(guide.mapGuideFlag, c.flag && !c.answered);
    EXPECT_EQ(guide.guideMaskFlag, !c.answered);
    EXPECT_EQ(static_cast<bool>(guide.currentGuideObj), !c.answered);
    guide.guideMaskFlag = false;
  }
}
