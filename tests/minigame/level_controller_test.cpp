// Entering and leaving a level: mini-game mode, the park camera, the counters and the records.
#include <set>

#include "app/event_service.h"
#include "config/config_service.h"
#include "economy/main_manager.h"
#include "minigame/minigame_fixture.h"

namespace {

using minigametest::MinigameTest;

// Counts onLevelChange events for as long as it lives, so a test can tell one mode switch from
// two. The listener captures this and is registered under the probe's address plus a name; the
// destructor removes it with the same pair, since an event raised after the probe's scope ended
// would otherwise write to a dead object.
struct ModeProbe {
  int changes = 0;
  ModeProbe() {
    game::EventService::Instance().Listen(game::Events::onLevelChange, this, "probe", [this] { ++changes; });
  }
  ~ModeProbe() { game::EventService::Instance().RemoveEvent<>(game::Events::onLevelChange, this, "probe"); }
};

TEST_F(MinigameTest, EnteringAndLeavingALevelSwitchesTheModeAndRestoresTheCameraExactly) {
  eng::VirtualCamera* cam = VCam();
  cam->transform()->SetPosition({-3.25f, 1.5f, -10});
  cam->orthographicSize = 9.5f;
  // Taken as a baseline instead of assuming zero, so the checks compare against whatever the park
  // already holds.
  const int follow = MM().followFlagCount;
  ModeProbe probe;
  ASSERT_TRUE(Enter("1001", false));
  EXPECT_TRUE(LC().levelFlag);
  EXPECT_FALSE(MM().canCountGameEvent);
  EXPECT_EQ(probe.changes, 1);
  EXPECT_EQ(MM().followFlagCount, follow + 1);
  EXPECT_EQ(cam->orthographicSize, 7.0f);
  EXPECT_EQ(cam->transform()->position(), (eng::Vec3{0, 0, -10}));
  // The cooldown is one second, and a countTime of 2 already lies above it, so a tap right after
  // entering is not held back.
  EXPECT_EQ(LC().intervalTime, 1.0f);
  EXPECT_EQ(LC().countTime, 2.0f) << "the magnifier level leaves the cooldown as entering set it";
  EXPECT_EQ(QS().levelProps.size(), 10u);
  EXPECT_EQ(QS().objects.size(), 10u);
  // The props follow the row's PropsIDs in order.
  const auto* row = game::ConfigService::Instance().quickspotConfig->GetDataByID("1001");
  for (size_t i = 0; i < row->PropsIDs.size(); ++i) {
    EXPECT_EQ(QS().levelProps[i]->id, row->PropsIDs[i]);
    EXPECT_EQ(QS().objects[i]->name(), "Prop" + row->PropsIDs[i]);
  }
  // Anything that moves the park camera is undone in the next frame.
  cam->transform()->SetPosition({4, 4, -10});
  Steps(1);
  EXPECT_EQ(cam->transform()->position(), (eng::Vec3{0, 0, -10}));

  // Put in by hand so that the emptiness check after the exit proves the list is cleared; without
  // it the list might have been empty all along.
  QS().adsLevelProps.push_back(QS().levelProps[0]);
  LC().ExitLevel();
  EXPECT_FALSE(LC().levelFlag);
  EXPECT_TRUE(MM().canCountGameEvent);
  EXPECT_EQ(probe.changes, 2);
  EXPECT_EQ(MM().followFlagCount, follow);
  EXPECT_EQ(cam->transform()->position(), (eng::Vec3{-3.25f, 1.5f, -10}));
  EXPECT_EQ(cam->orthographicSize, 9.5f);
  EXPECT_TRUE(QS().adsLevelProps.empty());
  EXPECT_EQ(QS().levelProps.size(), 10u) << "the closed level's props stay until the next level opens";
  EXPECT_EQ(QS().objects.size(), 10u);
  // Leaving drops the pointer to the open level while the prop lists keep their ten entries, so a
  // filled list does not mean that a level is open.
  EXPECT_FALSE(LC().currentLevelObj);
}

TEST_F(MinigameTest, EnteringWhileALevelIsOpenLeavesItFirstSoTheParksCameraIsKept) {
  eng::VirtualCamera* cam = VCam();
  cam->transform()->SetPosition({-2, -1, -10});
  cam->orthographicSize = 11;
  const int follow = MM().followFlagCount;
  ASSERT_TRUE(Enter("1001", false));
  // The first level has already moved the camera to (0, 0, -10) at size 7. If the second entry
  // saved the camera without leaving first, it would store those values, and the exit would put
  // the park at the wrong place.
  ASSERT_TRUE(Enter("1003", false));
  EXPECT_TRUE(LC().levelFlag);
  // One above the baseline, not two: the first level's increment was given back before the second
  // was added.
  EXPECT_EQ(MM().followFlagCount, follow + 1);
  EXPECT_EQ(LC().virtualCameraPosition, (eng::Vec3{-2, -1, -10}));
  EXPECT_EQ(LC().size, 11.0f);
  // The 15 props of level 1003 replace the ten of 1001; lists that were appended to would hold 25.
  EXPECT_EQ(QS().objects.size(), 15u);
  LC().ExitLevel();
  EXPECT_EQ(cam->transform()->position(), (eng::Vec3{-2, -1, -10}));
  EXPECT_EQ(cam->orthographicSize, 11.0f);
  EXPECT_EQ(MM().followFlagCount, follow);
}

TEST_F(MinigameTest, ALevelWithoutAPictureAndAnExitWithNoLevelLeaveTheModeClean) {
  eng::VirtualCamera* cam = VCam();
  const eng::Vec3 park = cam->transform()->position();
  const float size = cam->orthographicSize;
  const int follow = MM().followFlagCount;
  ModeProbe probe;
  // An exit with no level open changes nothing.
  LC().ExitLevel();
  EXPECT_EQ(probe.changes, 0);
  EXPECT_EQ(MM().followFlagCount, follow);

  // A record built by hand for an id that has no props in the tables, so entering starts normally
  // and then finds nothing to show.
  auto stray = std::make_shared<game::QuickSpotLevelData>();
  stray->id = "1009";
  // The entry runs detached, so the frames stepped next are what let it switch the mode on, fail
  // and switch it off again.
  eng::FireAndForget(LC().EnterLevel(stray), "test");
  Steps(4);
  EXPECT_FALSE(LC().levelFlag) << "no picture: mini-game mode ends again";
  EXPECT_TRUE(MM().canCountGameEvent);
  EXPECT_EQ(MM().followFlagCount, follow);
  EXPECT_EQ(cam->transform()->position(), park);
  EXPECT_EQ(cam->orthographicSize, size);
  // One change for going in and one for coming out. Listeners that toggle on this event stay in
  // step even when the level fails to open.
  EXPECT_EQ(probe.changes, 2);
  // The main screen answers touches again.
  Steps(2);
  EXPECT_TRUE(game::UISystem::Instance().CachedShown(game::PanelType::MainPanel)->canvasGroup->blocksRaycasts);
}

TEST_F(MinigameTest, TheRecordFactoriesFollowTheTables) {
  auto all = QS().CreateAllLevelData();
  ASSERT_EQ(all.size(), 4u);
  const char* ids[] = {"1001", "1002", "1003", "1004"};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(all[i]->id, ids[i]);
    EXPECT_EQ(all[i]->name, game::ConfigService::Instance().quickspotConfig->GetDataByID(ids[i])->LevelsName);
    EXPECT_EQ(all[i]->stateNum, 0);
    EXPECT_TRUE(all[i]->quickSpotPropDatas.empty());
  }
  EXPECT_EQ(Player().quickSpotLevelDatas.size(), 4u) << "a new player gets the same records";
  auto a = QS().GetSigleLevelData("1002");
  auto b = QS().GetSigleLevelData("1002");
  ASSERT_EQ(a.size(), 12u);
  ASSERT_EQ(b.size(), 12u);
  // Compares addresses, not contents. Both vectors stay alive during the loop, so no address can
  // be reused, and 12 + 12 records must give 24 distinct pointers. A shared record would let a
  // find made through one list show up in the other.
  std::set<const game::QuickSpotPropData*> seen;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_FALSE(a[i]->isCollected);
    EXPECT_EQ(a[i]->id, b[i]->id);
    seen.insert(a[i].get());
    seen.insert(b[i].get());
  }
  EXPECT_EQ(seen.size(), 24u) << "every call makes new records";
  const auto* prop = game::ConfigService::Instance().quickspotPropConfig->GetDataByID(a[0]->id);
  EXPECT_EQ(a[0]->propName, prop->propName);
  EXPECT_EQ(a[0]->imagePath, prop->imagePath);
  EXPECT_EQ(a[0]->propTip, prop->propTip);
  // An unknown id gives an empty list rather than an error.
  EXPECT_TRUE(QS().GetSigleLevelData("1009").empty());
}

TEST_F(MinigameTest, ThePicturesCollidersMeetOnlyEachOtherNotTheRunningPark) {
  const int level = eng::Layers::NameToLayer("Level");
  // The layer must exist before its index is used to query the collision matrix.
  ASSERT_GE(level, 0);
  EXPECT_TRUE(eng::Physics2D::GetIgnoreLayerCollision(level, eng::Layers::NameToLayer("Tourist")));
  EXPECT_TRUE(eng::Physics2D::GetIgnoreLayerCollision(level, 0));
  EXPECT_FALSE(eng::Physics2D::GetIgnoreLayerCollision(level, level));
  // A tourist standing where the picture opens is not pushed away by it.
  game::TourisObjBase* t = SpawnTourist({0.5f, 0.5f});
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(Enter("1003", false));
  // Half a second at 64 frames a second, enough for physics to push apart overlapping bodies if
  // the two layers still collided.
  Steps(32);
  EXPECT_NEAR(t->transform()->position().x, 0.5f, 1e-3);
  EXPECT_NEAR(t->transform()->position().y, 0.5f, 1e-3);
}

TEST_F(MinigameTest, ThePointerIsOverTheUiOnAnyScreenElementAndNotOverThePicture) {
  ASSERT_TRUE(Enter("1003"));
  struct Case {
    const char* what;
    eng::Vec2 at;
    bool overUi;
  } cases[] = {
      {"the exit button", {0, 0}, true},
      {"the prop strip", {540, 150}, true},
      {"the picture", {540, 960}, false},
  };
  // The canvases are placed first, because the exit button's centre read next depends on their
  // layout. That centre then replaces the {0, 0} in the first case and serves directly as a
  // pointer position, so canvas units have to match screen pixels here.
  eng::Canvas::PlaceAll();
  const eng::Vec3 exit = Screen()->exitBtn->gameObject()->GetComponent<eng::RectTransform>()->WorldCenter();
  cases[0].at = {exit.x, exit.y};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Input::InjectMouseMove(c.at);  // the pointer rests there
    Steps(1);
    EXPECT_EQ(game::QuickSpotSystem::IsPointerOverGameObject(), c.overUi);
  }
}

// Each picture holds exactly the props its row lists, in order, with a hook each.
TEST_F(MinigameTest, EveryPictureHoldsItsRowsPropsInOrder) {
  for (const auto& row : game::ConfigService::Instance().quickspotConfig->GetDataList()) {
    SCOPED_TRACE(row.id);
    ASSERT_TRUE(Enter(row.id, false));
    // Fatal on a mismatch, because the loop below indexes the objects by the row's length.
    ASSERT_EQ(QS().objects.size(), row.PropsIDs.size());
    for (size_t i = 0; i < row.PropsIDs.size(); ++i) {
      EXPECT_EQ(Prop(i)->name(), "Prop" + row.PropsIDs[i]);
      EXPECT_TRUE(Prop(i)->CompareTag("LevelProp"));
      // The hook is looked up on the first child, so the order of children inside a prop matters.
      EXPECT_NE(Prop(i)->transform()->GetChild(0)->gameObject()->GetComponent<game::Hook>(), nullptr);
    }
    LC().ExitLevel();
  }
}

}  // namespace
