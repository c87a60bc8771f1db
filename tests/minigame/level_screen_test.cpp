// The level screen and the screens around it: the strip, finds and completion, hints, the level
// selection's cards, the hint list and the reward walk-in.
#include <algorithm>
#include <string>
#include <vector>

#include "app/common_manager.h"
#include "app/event_service.h"
#include "economy/ad_system.h"
#include "minigame/level_screens.h"
#include "minigame/minigame_fixture.h"
#include "park/touris_system.h"

namespace {

using minigametest::MinigameTest;
using game::Events;

// Records the named events in the order they are raised.
struct EventTrail {
  std::vector<std::string> seen;
  std::vector<std::string> names;
  // The loop runs over the member because n has been moved from by then. The handlers capture
  // this, so a trail must stay where it was built for as long as it listens.
  explicit EventTrail(std::vector<std::string> n) : names(std::move(n)) {
    for (const auto& name : names)
      game::EventService::Instance().Listen(name, this, "trail", [this, name] { seen.push_back(name); });
  }
  // Unregisters under the same owner and key as the constructor, before the handlers' pointer to
  // this trail goes stale.
  ~EventTrail() {
    for (const auto& name : names) game::EventService::Instance().RemoveEvent<>(name, this, "trail");
  }
  int Count(const std::string& n) const { return static_cast<int>(std::count(seen.begin(), seen.end(), n)); }
};

// Makes a find as an earlier visit would have left it, flagged collected; the caller pushes it
// into a record itself.
std::shared_ptr<game::QuickSpotPropData> Found(const std::string& id) {
  auto p = game::QuickSpotSystem::Instance().CreatePropData(id);
  p->isCollected = true;
  return p;
}

// Needs an open level screen whose rows exist: neither the cached popup nor the child is checked
// for null.
eng::Transform* Row(int i) { return game::LevelPopup::Cached()->content->GetChild(i); }
// activeSelf is the icon's own flag, so a hidden parent does not make a filled slot look empty.
bool RowShows(int i) { return Row(i)->Find("Icon")->gameObject()->activeSelf(); }
std::string RowName(int i) { return Row(i)->Find("ItemText")->gameObject()->GetComponent<eng::Text>()->text; }
// The marks hang under the prop's first child, which Enter waits for; before that there is no
// child 0 to read.
bool Green(eng::GameObject* prop) { return prop->transform()->GetChild(0)->Find("GreenHook")->gameObject()->activeSelf(); }
bool Red(eng::GameObject* prop) { return prop->transform()->GetChild(0)->Find("RedHook")->gameObject()->activeSelf(); }
bool Shown(game::PanelType t) { return game::UISystem::Instance().CachedShown(t) != nullptr; }

TEST_F(MinigameTest, TheStripShowsEarlierFindsInFindOrderAndTheCounter) {
  const auto* row = game::ConfigService::Instance().quickspotConfig->GetDataByID("1001");
  auto record = Record("1001");
  // Out of prop order on purpose: props 2, 0 and 5 must fill rows 0, 1 and 2. A strip sorted by
  // prop index would put prop 0, the ticket, first and fail the name check. The record is filled
  // before Enter because the strip is built from it.
  for (int k : {2, 0, 5}) record->quickSpotPropDatas.push_back(Found(row->PropsIDs[static_cast<size_t>(k)]));
  ASSERT_TRUE(Enter("1001"));
  ASSERT_TRUE(RunUntil([] { return Screen()->content->childCount() == 10; }));
  Steps(4);
  EXPECT_EQ(Screen()->tipText->text, "已发现<color=#FF0000>3</color>/10");
  const char* names[] = {"冰淇淋", "门票", "帽子"};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(RowShows(i), i < 3);
    if (i < 3) {
      EXPECT_EQ(RowName(i), names[i]);
    }
  }
  // The picture shows them found: green marks, no collider; the found records stand in for the props.
  for (size_t i = 0; i < 10; ++i) {
    // Here the index is the prop's place in the level's list, not its row in the strip, so the
    // same three finds show at 0, 2 and 5.
    const bool found = i == 0 || i == 2 || i == 5;
    EXPECT_EQ(Green(Prop(i)), found) << i;
    EXPECT_EQ(Prop(i)->GetComponent<eng::Collider2D>()->enabled(), !found) << i;
  }
  // Compares shared pointers, not ids: prop 2 was pushed first, and the level must use that very
  // object.
  EXPECT_EQ(QS().levelProps[2], record->quickSpotPropDatas[0]);
}

TEST_F(MinigameTest, AFindIsRecordedUploadedOnceAndLeavesTheHints) {
  ASSERT_TRUE(Enter("1004"));
  Steps(4);
  // Starts from an empty hint list so the size check below counts this one hint.
  QS().adsLevelProps.clear();
  Screen()->Finish();  // a hint, as a watched ad gives it
  ASSERT_EQ(QS().adsLevelProps.size(), 1u);
  EXPECT_EQ(QS().adsLevelProps[0]->id, QS().levelProps[0]->id);
  EXPECT_TRUE(Red(Prop(0)));
  // Built after the hint, so the count covers what the find raises and nothing earlier.
  EventTrail trail({Events::onLevelInfoChange});
  // Zero held frames make a tap: down in one frame, lifted in the next.
  Press(ScreenOf(Prop(0)), 0);
  Steps(4);
  EXPECT_EQ(trail.Count(Events::onLevelInfoChange), 1);
  EXPECT_TRUE(QS().adsLevelProps.empty());
  EXPECT_TRUE(Green(Prop(0)));
  EXPECT_FALSE(Red(Prop(0)));
  // A later visit builds its strip and marks from this record, so the find has to be here as well
  // as in the picture.
  ASSERT_EQ(Record("1004")->quickSpotPropDatas.size(), 1u);
  EXPECT_EQ(Record("1004")->quickSpotPropDatas[0]->id, QS().levelProps[0]->id);
  // The icon lands in the first slot.
  Steps(40);
  EXPECT_TRUE(RowShows(0));
  EXPECT_FALSE(RowShows(1));
}

TEST_F(MinigameTest, HintsMarkTheFirstPropNeitherFoundNorHintedAndAFailedAdHintsNothing) {
  ASSERT_TRUE(Enter("1003"));
  Steps(4);
  Press(ScreenOf(Prop(0)), 0);  // found
  Steps(4);
  Screen()->Finish();
  Screen()->Finish();
  ASSERT_EQ(QS().adsLevelProps.size(), 2u);
  // Prop 0 is found, so the first call takes prop 1; prop 1 is then hinted, so the second takes
  // prop 2.
  EXPECT_EQ(QS().adsLevelProps[0]->id, QS().levelProps[1]->id);
  EXPECT_EQ(QS().adsLevelProps[1]->id, QS().levelProps[2]->id);
  // The list may be open already or need more frames; RunUntil runs just when the first look
  // fails.
  EXPECT_TRUE(Shown(game::PanelType::LevelTipPopup) || RunUntil([] { return Shown(game::PanelType::LevelTipPopup); }));

  // Calls the failure callback at once and drops the success one, so a press on the button ends
  // like an ad that was not watched.
  struct FailingAd : game::IAdInterface {
    void Init() override {}
    void PlayAd(game::AdType, std::function<void()>, std::function<void()> failed) override { failed(); }
  };
  // Swapped in after the two hints, which came from direct Finish calls; the ad system owns it
  // from here.
  game::AdSystem::Instance()._ad = std::make_unique<FailingAd>();
  Screen()->adsTipBtn->Press();
  ASSERT_TRUE(RunUntil([] { return Shown(game::PanelType::TipsPanel); }));
  // Still the two hints from before, as the failed ad must add none.
  EXPECT_EQ(QS().adsLevelProps.size(), 2u);
  EXPECT_EQ(game::CommonManager::Instance().tipsParam->message, "请先看完广告");
  // The message floats two units above the button. The comparison is exact, so moving the button
  // or the offset on one side alone fails here.
  const eng::Vec3 expected = Screen()->adsTipBtn->transform()->position() + eng::Vec3{0, 2, 0};
  EXPECT_EQ(game::CommonManager::Instance().tipsParam->position, expected);
}

TEST_F(MinigameTest, TheStripScrollsOnlyFromTheFifthFindAndOnlyAfterALanding) {
  ASSERT_TRUE(Enter("1004"));
  // These fifteen rows are the divisor in the scroll positions expected below.
  ASSERT_TRUE(RunUntil([] { return Screen()->content->childCount() == 15; }));
  QS().FlyFlag = false;  // as at the start of the game
  auto* scroll = Screen()->scrollRect;
  std::vector<float> after;
  for (size_t i = 0; i < 6; ++i) {
    // 0.3 is neither 0 nor one of the fractions expected below, so the reading tells an untouched
    // strip from one that was moved.
    scroll->SetHorizontalNormalizedPosition(0.3f);  // the player scrolled the strip
    LC().countTime = 1;
    Press(ScreenOf(Prop(i)), 0);
    Steps(2);
    // Read shortly after the tap, before the icon has landed, so the value belongs to this find;
    // the 40 steps then let the landing take effect for the next one.
    after.push_back(scroll->horizontalNormalizedPosition());
    Steps(40);  // the icon lands
  }
  // No icon has landed before the first find, so the 0.3 set by hand survives.
  EXPECT_NEAR(after[0], 0.3f, 1e-4) << "the first find after start never moves the strip";
  // Finds two to four send the strip back to its start: 0.3 becomes 0.
  for (int i = 1; i < 4; ++i) EXPECT_NEAR(after[static_cast<size_t>(i)], 0.0f, 1e-4) << i;
  // The number found over the number of rows: the fifth find gives 5/15, about 0.333, and the
  // sixth 6/15 = 0.4. The tolerance of 1e-4 is tight enough to tell 0.333 from the 0.3 set before.
  EXPECT_NEAR(after[4], 5.0f / 15.0f, 1e-4);
  EXPECT_NEAR(after[5], 6.0f / 15.0f, 1e-4);
}

TEST_F(MinigameTest, FindingEveryPropCompletesTheLevelAndWinsItsTouristOnce) {
  const auto& levelTourists = game::TourisSystem::Instance().levelTouristConfigDatas;
  // Index 3 is read next; without this stop a short table would be read past its end.
  ASSERT_GE(levelTourists.size(), 4u);
  const std::string wonId = levelTourists[3]->id;  // 1004 is the fourth record
  // Counts afresh from the player's list at each call, so a second copy of the tourist shows as 2
  // instead of passing as owned.
  auto owned = [&] {
    return std::count_if(Player().tourisDatas.begin(), Player().tourisDatas.end(), [&](const auto& t) { return t->id == wonId; });
  };
  ASSERT_EQ(owned(), 0);
  ASSERT_TRUE(Enter("1004"));
  Steps(4);
  EventTrail trail({Events::onTouristDataChange, Events::mOnTouristUnlock, Events::aOnTouristUnlock,
                    Events::CallLevelRedDotUpdate, Events::onLevelInfoChange});
  // Overwritten at each upload, so after the run it holds what was true at the last one.
  bool rewardAtLastUpload = false;
  game::EventService::Instance().Listen(Events::onLevelInfoChange, this, "reward", [&] {
    rewardAtLastUpload = game::UISystem::HasPanel(game::PanelType::LevelGetItemPopup);
  });
  // Taken once, as the replay below presses the same number of props after the level has been left
  // and entered again.
  const size_t n = QS().objects.size();
  for (size_t i = 0; i < n; ++i) {
    LC().countTime = 1;
    Press(ScreenOf(Prop(i)), 0);
    Steps(2);
  }
  ASSERT_TRUE(RunUntil([] { return Shown(game::PanelType::LevelGetItemPopup); }));
  // The handler refers to a local of this test, so it has to go before the test ends; taking it
  // off here also keeps the replay from changing the flag.
  game::EventService::Instance().RemoveEvent<>(Events::onLevelInfoChange, this, "reward");
  EXPECT_EQ(Record("1004")->stateNum, 1);
  EXPECT_EQ(owned(), 1);
  EXPECT_EQ(Player().tourisDatas.back()->id, wonId);
  EXPECT_EQ(Player().tourisDatas.back()->level, 0);
  // n - 1 uploads for the finds before the last, then the win's events, then the last upload.
  std::vector<std::string> expected(n - 1, Events::onLevelInfoChange);
  // For the 15 props of 1004 that makes 14 + 5 = 19 entries; the last find's own upload comes at
  // the very end, after the tourist events.
  for (const char* e : {Events::onTouristDataChange, Events::mOnTouristUnlock, Events::aOnTouristUnlock,
                        Events::CallLevelRedDotUpdate, Events::onLevelInfoChange})
    expected.push_back(e);
  // Compares the whole sequence, so an extra, missing or swapped event fails, not just a wrong
  // count.
  EXPECT_EQ(trail.seen, expected);
  EXPECT_TRUE(rewardAtLastUpload) << "the reward screen opens before the last upload";

  // The level played again from the start (a record reset elsewhere): no second record of the type.
  game::UISystem::Instance().ClosePanel(game::PanelType::LevelGetItemPopup);
  LC().ExitLevel();
  // Both parts of the record are reset: with the state alone, the old finds would stay and the
  // props would come up as found already.
  Record("1004")->stateNum = 0;
  Record("1004")->quickSpotPropDatas.clear();
  ASSERT_TRUE(Enter("1004"));
  Steps(4);
  for (size_t i = 0; i < n; ++i) {
    LC().countTime = 1;
    Press(ScreenOf(Prop(i)), 0);
    Steps(2);
  }
  // Waits a fixed time instead of for the reward screen, because the replay is about what must not
  // happen: a second tourist.
  Steps(40);
  EXPECT_EQ(Record("1004")->stateNum, 1);
  EXPECT_EQ(owned(), 1);
}

// ------------------------------------------------------------------ selection, hint list, reward

eng::Transform* Card(const std::string& id) {
  // The cast gives null for a missing panel or one of another type, and the next line reads
  // through it, so the selection must be up before a card is asked for.
  auto* sel = dynamic_cast<game::LevelSelectPopup*>(game::UISystem::Instance().GetDicPanel(game::PanelType::LevelSelectPopup));
  return sel->content->Find("LevelSelectDetail" + id);
}
// The path may reach down several levels, as in ChallengeArea/ProgressText; the card, the child
// and its Text must exist.
std::string CardText(const std::string& id, const char* path) {
  return Card(id)->Find(path)->gameObject()->GetComponent<eng::Text>()->text;
}
bool CardShows(const std::string& id, const char* path) { return Card(id)->Find(path)->gameObject()->activeSelf(); }

TEST_F(MinigameTest, TheCardsShowLockedOpenAndCompletedLevels) {
  LC().ExitLevel();
  const auto& table = *game::ConfigService::Instance().quickspotConfig;
  // Exactly the score 1002 asks for, so the test stands on the boundary: an equal score opens the
  // level, while 1003 stays locked.
  Player().ResouceData->scoreNum = table.GetDataByID("1002")->needScore;
  // The state number alone marks 1001 as completed; no finds are added to go with it.
  Record("1001")->stateNum = 1;
  Record("1002")->quickSpotPropDatas.push_back(Found("100201"));
  game::UISystem::Instance().OpenPanelDetached(game::PanelType::LevelSelectPopup);
  // Order matters: Shown is asked first, so Card does not read through a panel that is not there
  // yet.
  ASSERT_TRUE(RunUntil([] { return Shown(game::PanelType::LevelSelectPopup) && Card("1004"); }));
  Steps(4);
  EXPECT_TRUE(CardShows("1001", "Completed"));
  EXPECT_FALSE(CardShows("1001", "ChallengeArea"));
  EXPECT_FALSE(CardShows("1001", "ScoreFrame"));
  EXPECT_TRUE(CardShows("1002", "ChallengeArea"));
  // One find was put in the record above and the level has twelve props; the space before the
  // slash is part of the text.
  EXPECT_EQ(CardText("1002", "ChallengeArea/ProgressText"), "<color=#FF5D16>1</color> /12");
  EXPECT_FALSE(CardShows("1003", "ChallengeArea"));
  EXPECT_TRUE(CardShows("1003", "ScoreFrame"));
  EXPECT_EQ(CardText("1003", "ScoreFrame/ScoreText"),
            "挑战需评分达到<color=#B05252>" + std::to_string(table.GetDataByID("1003")->needScore) + "</color>");
  EXPECT_EQ(CardText("1002", "LevelName"), table.GetDataByID("1002")->LevelsName);

  // The challenge enters the level, closes the selection and opens the level screen with the record.
  Card("1002")->Find("ChallengeArea/ChallengeBtn")->gameObject()->GetComponent<eng::Button>()->Press();
  ASSERT_TRUE(RunUntil([] { return Shown(game::PanelType::LevelPopup); }));
  EXPECT_TRUE(LC().levelFlag);
  EXPECT_FALSE(Shown(game::PanelType::LevelSelectPopup));
  // Must be the same object as the player's record, not a copy, so that finds made on this screen
  // land in the player's data.
  EXPECT_EQ(Screen()->levelPanelParam->levelData, Record("1002"));
}

TEST_F(MinigameTest, TheHintListShowsHintsFirstThenFindsInPropOrder) {
  ASSERT_TRUE(Enter("1001"));
  Steps(4);
  // Three finds out of prop order, two hints.
  for (size_t i : {4u, 1u, 2u}) {
    // The flags are set by hand in the order 4, 1, 2; the list must show 1, 2, 4 regardless.
    QS().levelProps[i]->isCollected = true;
  }
  // Hints go in as 7 then 6, against prop order, to show that they keep the order they were given
  // in while the finds are sorted.
  QS().adsLevelProps = {QS().levelProps[7], QS().levelProps[6]};
  // Takes the magnifier off the level's layer, so the last check proves that closing the list puts
  // it back.
  QS().SetMagnifierLayer("Default");
  game::UISystem::Instance().OpenPanelDetached(game::PanelType::LevelTipPopup);
  auto tips = [] { return game::UISystem::Panel<game::LevelTipPopup>(game::PanelType::LevelTipPopup); };
  // Two hints and three finds make five rows. The rows can come later than the list itself, so
  // both are awaited.
  ASSERT_TRUE(RunUntil([&] { return Shown(game::PanelType::LevelTipPopup) && tips()->content->childCount() == 5; }));
  const size_t order[] = {7, 6, 1, 2, 4};
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    auto* row = tips()->content->GetChild(r)->gameObject()->GetComponent<game::LevelTipDetail>();
    const bool hint = r < 2;
    const auto& prop = QS().levelProps[order[r]];
    EXPECT_EQ(row->tipText->text, std::string(hint ? "<color=#C24929>" : "<color=#4d890C>") + prop->propTip + "</color>");
    EXPECT_EQ(row->redHook->activeSelf(), hint);
    EXPECT_EQ(row->greenHook->activeSelf(), !hint);
  }
  tips()->closeBtn->Press();
  EXPECT_FALSE(Shown(game::PanelType::LevelTipPopup));
  EXPECT_EQ(Magnifier()->GetComponent<eng::SpriteRenderer>()->sortingLayerName, "Level");
}

TEST_F(MinigameTest, TheRewardEndsTheLevelAndWalksThreeToFiveWonTouristsIn) {
  ASSERT_TRUE(Enter("1003"));
  Steps(4);
  // Wins the tourist directly instead of playing the level; index 2 belongs to 1003, the third
  // record, as index 3 belongs to 1004.
  auto won = game::TourisSystem::Instance().UnlockTourisData(game::TourisSystem::Instance().levelTouristConfigDatas[2]->id);
  auto param = std::make_shared<game::TouristGetPanelParameter>();
  param->data = won;
  game::UISystem::Instance().OpenPanelDetached(game::PanelType::LevelGetItemPopup, param);
  auto reward = [] {
    return game::UISystem::Panel<game::LevelGetItemPopup>(game::PanelType::LevelGetItemPopup);
  };
  // Waits for the panel to exist, not to be shown, to catch it before its icon has loaded.
  ASSERT_TRUE(RunUntil([&] { return reward() != nullptr; }));
  EXPECT_FALSE(reward()->flag) << "the icon is still loading";
  EXPECT_EQ(reward()->canvasGroup->alpha, 0.0f) << "invisible until the icon is in place";
  ASSERT_TRUE(RunUntil([&] { return reward()->isShow; }));
  Steps(1);
  EXPECT_EQ(reward()->canvasGroup->alpha, 1.0f);
  EXPECT_EQ(reward()->nameText->text, game::TourisSystem::Instance().levelTouristConfigDatas[2]->name);

  // Counted before the button is pressed, since the walk-in starts from that press.
  const size_t before = Map().tourisObjs.size();
  // One press closes both screens and leaves the level at once: no frame is stepped before the
  // checks.
  reward()->confirmBtn->Press();
  EXPECT_FALSE(Shown(game::PanelType::LevelGetItemPopup));
  EXPECT_FALSE(Shown(game::PanelType::LevelPopup));
  EXPECT_FALSE(LC().levelFlag);
  Steps(64);
  Steps(2);
  // The glide ends at (-7.5, -2.5) as far as the park's camera border lets it.
  const float z = VCam()->transform()->position().z;
  // The raw goal holds when the camera has no border; with one, Confine adjusts it for the view's
  // size and aspect, and the camera must stop there.
  eng::Vec3 target{-7.5f, -2.5f, z};
  if (auto* border = VCam()->gameObject()->GetComponent<eng::CameraConfiner2D>())
    target = border->Confine(target, VCam()->orthographicSize, eng::Camera::main()->aspect());
  EXPECT_NEAR(VCam()->transform()->position().x, target.x, 1e-3);
  EXPECT_NEAR(VCam()->transform()->position().y, target.y, 1e-3);
  // Time for the last tourist to be sent. Their number varies from three to five, hence a range
  // and not a fixed count.
  Steps(64 * 6);
  const size_t sent = Map().tourisObjs.size() - before;
  EXPECT_GE(sent, 3u);
  EXPECT_LE(sent, 5u);
  // The closed panel stays readable, and its allNum must agree with the tourists that were really
  // added to the map.
  EXPECT_EQ(static_cast<size_t>(reward()->allNum), sent);
  // Starts at the old size, so tourists who were there before are left out; the newcomers share
  // the won tourist's data object.
  for (size_t i = before; i < Map().tourisObjs.size(); ++i) EXPECT_EQ(Map().tourisObjs[i]->tourisData, won);
}

}  // namespace

namespace {

using minigametest::MinigameTest;

// A find while the strip is still being built: counted once, and its slot filled by the rebuild.
TEST_F(MinigameTest, AFindDuringTheStripsRebuildCountsOnceAndLandsSafely) {
  // Enters without the screen, because Enter with it waits for the rows and would miss the moment
  // this test is about.
  ASSERT_TRUE(Enter("1004", false));
  auto param = std::make_shared<game::LevelPanelParam>();
  param->levelData = Record("1004");
  game::UISystem::Instance().OpenPanelDetached(game::PanelType::LevelPopup, param);
  // Screen() can be null until the panel exists, so it is checked before isShow.
  ASSERT_TRUE(RunUntil([] { return Screen() && Screen()->isShow; }));
  ASSERT_EQ(Screen()->content->childCount(), 0) << "the rows are still to come";
  LC().countTime = 1;
  // The find's slot does not exist at this tap: the strip has no row yet for the icon to land in.
  Press(ScreenOf(Prop(0)), 0);
  Steps(64);
  ASSERT_EQ(Screen()->content->childCount(), 15);
  // Counting the find at the tap and again at the rebuild would give 2.
  EXPECT_EQ(QS().count, 1);
  EXPECT_EQ(Screen()->tipText->text, "已发现<color=#FF0000>1</color>/15");
  EXPECT_TRUE(RowShows(0));
  EXPECT_FALSE(RowShows(1));
}

}  // namespace

// Both buttons open the same panel, so it is closed between the two and its rows are gathered
// anew.
TEST_F(MinigameTest, TheHintListFromEitherButtonListsTheHintsThenTheFinds) {
  ASSERT_TRUE(Enter("1003"));
  Steps(4);
  Press(ScreenOf(Prop(0)), 0);  // found
  Steps(4);
  ASSERT_TRUE(QS().levelProps[0]->isCollected);
  auto tips = [] { return game::UISystem::Panel<game::LevelTipPopup>(game::PanelType::LevelTipPopup); };
  // Collects the active rows that carry the component, in child order; a bare child count would
  // also take in hidden children.
  auto rows = [&] {
    std::vector<game::LevelTipDetail*> out;
    for (int i = 0; i < tips()->content->childCount(); ++i)
      if (auto* r = tips()->content->GetChild(i)->gameObject()->GetComponent<game::LevelTipDetail>(); r && r->gameObject()->activeSelf())
        out.push_back(r);
    return out;
  };
  // "提示": the find.
  Screen()->tipPopupBtn->Press();
  ASSERT_TRUE(RunUntil([] { return Shown(game::PanelType::LevelTipPopup); }));
  Steps(1);  // the rows come with their template, a frame after the list shows
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_TRUE(rows()[0]->greenHook->activeSelf());
  tips()->closeBtn->Press();
  // "看广告": a new hint first, then the find.
  Screen()->adsTipBtn->Press();
  ASSERT_TRUE(RunUntil([] { return Shown(game::PanelType::LevelTipPopup); }));
  Steps(1);
  // The ad added one hint to the one find. Prop 0 is found, so the hint is prop 1.
  ASSERT_EQ(rows().size(), 2u);
  EXPECT_TRUE(rows()[0]->redHook->activeSelf());
  EXPECT_EQ(rows()[0]->tipText->text, "<color=#C24929>" + QS().levelProps[1]->propTip + "</color>");
  EXPECT_TRUE(rows()[1]->greenHook->activeSelf());
}
