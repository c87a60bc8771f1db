// The environment in the park scene: entrance tiers by the items at level 5, the camera glide
// after the upgrade that got there, the line, rail and background art, and map 1's clouds.
#include <gtest/gtest.h>

#include "economy/main_manager.h"
#include "facilities/ambience_object.h"
#include "facilities/ambience_system.h"
#include "park/map_controller.h"
#include "park/map_obj.h"
#include "park/popup_fixture.h"

using game::AAmbienceObject;
using game::AmbienceSystem;

namespace {

// Enters maps of the real park scene, sets item levels, steps time, then reads door objects,
// camera position, sprite paths and the cable car skin. Helper At writes an item's state without
// going through Upgrade, so tests using it redraw with OnUpdateShow or set the items before the
// map is entered. An upgrade that brings an entrance item to five raises a camera flag for its map
// in AmbienceSystem. The next redraw of that map takes the flag and starts the glide, so a test
// must let time pass before it reads the camera.
class SceneryTest : public popup_test::PopupTest {
 protected:
  // ASSERT_NO_FATAL_FAILURE is needed because a fatal failure inside the wait only leaves that
  // helper, and Enter would carry on without a map.
  void Enter(int32_t map) {
    Map(map)->isUnlock = true;
    ASSERT_NO_FATAL_FAILURE(EnterMapAndWait(map));
    ASSERT_TRUE(Scenery());
  }
  // Looked up afresh on every call, because the current map object changes with each Enter; null
  // when no map is on show.
  static AAmbienceObject* Scenery() {
    game::AMapObj* m = game::MapController::Instance().currentMapObj.get();
    return m ? m->aAmbienceObject : nullptr;
  }
  static std::shared_ptr<game::AmbienceData> Item(int32_t map, const std::string& id) {
    return AmbienceSystem::GetAmbienceDataByID(Map(map)->ambienceDatas, id);
  }
  // A level above 0 also unlocks the item and gives it status 2; level 0 locks it and leaves the
  // status as it was.
  static void At(int32_t map, const std::string& id, int32_t level) {
    auto a = Item(map, id);
    ASSERT_TRUE(a) << id;
    a->isUnlock = level > 0;
    a->status = level > 0 ? 2 : a->status;
    a->SetLevel(level);
  }
  // A name that is not found reads as not shown, just like an inactive object. Only the object's
  // own active flag counts, not its parents'.
  static bool DoorShown(const char* name) {
    eng::Transform* t = Scenery()->transform()->Find(std::string("Door/") + name);
    return t && t->gameObject()->activeSelf();
  }
  static eng::Transform* Camera() { return eng::GameObject::Find("VirtualCamera")->transform(); }
};

}  // namespace

TEST_F(SceneryTest, AnEntranceItemReachingFiveShowsItsTierAndTheCameraGlidesThereOnce) {
  Start();
  Enter(2);
  // Item "1012" sits one level below the threshold and no other entrance item set here is at five,
  // so the plain door must stay.
  At(2, "1012", 4);
  At(2, "1015", 3);
  At(2, "1016", 0);
  Scenery()->OnUpdateShow();
  Frames(2);
  EXPECT_TRUE(DoorShown("DoorTitle")) << "level 4 changes nothing";
  EXPECT_FALSE(DoorShown("DoorTitleLv2"));

  game::MainManager::Instance().AddBankNoteNum(100000);
  ASSERT_TRUE(AmbienceSystem::Instance().Upgrade(*Item(2, "1012")));
  // No frame runs between the upgrade and this check, so the redraw happens inside the Upgrade
  // call.
  EXPECT_FALSE(AmbienceSystem::Instance().CameraMove(2)) << "the redraw took the flag";
  for (const char* n : {"DoorTitle", "DoorTitleLv1", "DoorTitleLv3", "DoorTitleLv4", "LedAnimation"})
    EXPECT_FALSE(DoorShown(n)) << n;
  EXPECT_TRUE(DoorShown("DoorTitleLv2"));
  const eng::Vec3 target = Scenery()->transform()->Find("Door/DoorTitleLv2")->position();
  // The depth is remembered because the glide may change only x and y.
  const float z = Camera()->position().z;
  // Checks at 0.25 s and 0.55 s bracket the glide: unfinished at the first, arrived by the second.
  Seconds(0.25f);
  EXPECT_GT(std::abs(Camera()->position().x - target.x), 1e-3f) << "still gliding";
  Seconds(0.3f);
  EXPECT_NEAR(Camera()->position().x, target.x, 1e-3);
  EXPECT_NEAR(Camera()->position().y, target.y, 1e-3);
  EXPECT_FLOAT_EQ(Camera()->position().z, z);
}

TEST_F(SceneryTest, TheHighestTierAtFiveDecidesAndAMapEntryDoesNotMoveTheCamera) {
  Start();
  At(1, "1001", 5);
  At(1, "1007", 5);
  // A raised flag would start a glide on entry, so it is cleared before the map is entered.
  AmbienceSystem::Instance().SetCameraMove(1, false);
  Enter(1);
  const eng::Vec3 entered = Camera()->position();
  // One second is longer than a whole glide, so an unwanted one would have shown by now.
  Seconds(1);
  EXPECT_EQ(Scenery()->shownTier(), "1007");
  // One tier can mix art levels: for "1007" the sides use Lv3 and the title Lv2.
  for (const char* n : {"DoorLeftLv3", "DoorRightLv3", "DoorTitleLv2"}) EXPECT_TRUE(DoorShown(n)) << n;
  for (const char* n : {"DoorTitle", "DoorLeftLv1", "DoorRightLv1", "DoorLeftLv2", "DoorRightLv4"})
    EXPECT_FALSE(DoorShown(n)) << n;
  EXPECT_FLOAT_EQ(Camera()->position().x, entered.x);
  EXPECT_FLOAT_EQ(Camera()->position().y, entered.y);
}

TEST_F(SceneryTest, LineRailAndBackgroundArtFollowTheirItems) {
  Start();
  Enter(1);
  // The lines hang beside the scenery object, not under it, so the path starts from its parent.
  // One line of area 3 stands for the rest.
  auto lineArt = [] {
    eng::Transform* root = Scenery()->transform()->parent();
    auto* r = root->Find("MapLines/MapLineUpArea3/RightLine")->gameObject()->GetComponent<eng::SpriteRenderer>();
    return r->spritePath();
  };
  auto railArt = [] {
    return Scenery()->transform()->Find("RightRail")->gameObject()->GetComponent<eng::SpriteRenderer>()->spritePath();
  };
  At(1, "1002", 5);
  At(1, "1003", 5);
  Scenery()->OnUpdateShow();
  Seconds(0.5f);
  EXPECT_EQ(lineArt(), "Assets/HotUpdate/Arts/Scene01/MapLine/LineLv1.png");
  EXPECT_EQ(railArt(), "Assets/HotUpdate/Arts/Scene01/MapMain/RailLv1.png");
  // The first pair stays at five, so the Lv2 art also shows that the later items win over the
  // earlier ones.
  At(1, "1005", 5);
  At(1, "1006", 5);
  Scenery()->OnUpdateShow();
  Seconds(0.5f);
  EXPECT_EQ(lineArt(), "Assets/HotUpdate/Arts/Scene01/MapLine/LineLv2.png");
  EXPECT_EQ(railArt(), "Assets/HotUpdate/Arts/Scene01/MapMain/RailLv2.png");

  // Map 4 draws its base art while no background item is at 5, and on every redraw.
  Enter(4);
  auto art = [](const char* path) {
    return Scenery()->transform()->Find(path)->gameObject()->GetComponent<eng::SpriteRenderer>()->spritePath();
  };
  // The second pass redraws with nothing changed, to catch base art that is drawn only the first
  // time.
  for (int i = 0; i < 2; ++i) {
    Scenery()->OnUpdateShow();
    Seconds(0.5f);
    EXPECT_EQ(art("Top"), "Assets/HotUpdate/Arts/Scene04/MapMain/TopBGZero.png");
    EXPECT_EQ(art("SubjectBG"), "Assets/HotUpdate/Arts/Scene04/MapMain/SubjectBGZero.png");
  }
  At(4, "1027", 5);
  At(4, "1029", 5);
  Scenery()->OnUpdateShow();
  Seconds(0.5f);
  EXPECT_EQ(art("Top"), "Assets/HotUpdate/Arts/Scene04/MapMain/TopBGOne.png");
  auto* car = Scenery()->transform()->Find("CableCar/Animation")->gameObject()->GetComponent<eng::SkeletonAnimation>();
  EXPECT_EQ(car->skeleton().skinName(), "02");
}

TEST_F(SceneryTest, TheCableCarSkinFollowsTheHighestCableCarItemAtFive) {
  Start();
  Enter(4);
  // This pointer is used to the end of the test, across a visit to another map, which works
  // because the map object is kept and not rebuilt.
  auto* car = Scenery()->transform()->Find("CableCar/Animation")->gameObject()->GetComponent<eng::SkeletonAnimation>();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->skeleton().skinName(), "00") << "the skin of a new map object";
  // Levels only go up, so each case builds on the one before; a case that passes no item keeps
  // the skin it found.
  struct Case {
    const char* item;
    int32_t level;
    bool unlocked;
    const char* skin;
  };
  // Traced: both items at 4 leave "00"; "1026" at 5 but locked still leaves it; unlocking gives
  // "01"; "1029" at 5 gives "02", which a further redraw for "1026" does not lower.
  const Case cases[] = {
      {"1026", 4, true, "00"},
      {"1029", 4, true, "00"},
      {"1026", 5, false, "00"},  // at five but not unlocked
      {"1026", 5, true, "01"},
      {"1029", 5, true, "02"},
      {"1026", 5, true, "02"},  // "1029" outranks "1026" on every redraw
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.item) + " at " + std::to_string(c.level));
    At(4, c.item, c.level);
    // Must follow At, which unlocks any item above level 0, and come before the redraw; otherwise
    // the locked case would be tested as unlocked.
    Item(4, c.item)->isUnlock = c.unlocked;
    Scenery()->OnUpdateShow();
    Seconds(0.5f);
    EXPECT_EQ(car->skeleton().skinName(), c.skin);
  }
  // The map object is kept for the next visit with the skin it showed.
  Enter(1);
  Enter(4);
  EXPECT_EQ(car->skeleton().skinName(), "02");
}

TEST_F(SceneryTest, MapOnesCloudsDriftLeftAndWrapAround) {
  Start();
  Enter(1);
  eng::Transform* cloud = Scenery()->transform()->Find("Cloud01");
  // From x = 0 the cloud reaches -3 after 2 s, a drift of 1.5 units per second.
  cloud->SetPosition({0, cloud->position().y, cloud->position().z});
  Seconds(2);
  EXPECT_NEAR(cloud->position().x, -3.0f, 0.05f);
  // Just short of the left edge at -20, so two frames carry it over and it reappears near +20. The
  // height of 1 shows that wrapping leaves y alone.
  cloud->SetPosition({-19.99f, 1, cloud->position().z});
  Frames(2);
  EXPECT_NEAR(cloud->position().x, 20.0f, 0.1f);
  EXPECT_FLOAT_EQ(cloud->position().y, 1);
}

TEST_F(SceneryTest, AnUpgradeOnAnotherMapsTabGlidesTheCameraWhenThatMapIsEntered) {
  Start();
  Enter(2);
  // The earlier visit to map 2 matters: its object exists while the upgrade happens, and must
  // neither move the camera nor use up the flag.
  Enter(1);  // map 2's object stays initialised in the pool, not on show
  game::MainManager::Instance().AddBankNoteNum(100000);
  At(2, "1012", 4);
  const eng::Vec3 before = Camera()->position();
  ASSERT_TRUE(AmbienceSystem::Instance().Upgrade(*Item(2, "1012")));
  Seconds(1);
  EXPECT_FLOAT_EQ(Camera()->position().x, before.x);
  EXPECT_FLOAT_EQ(Camera()->position().y, before.y);
  // Map 1's redraws leave map 2's flag: entering map 2 glides to its new entrance once.
  At(1, "1002", 5);
  Scenery()->OnUpdateShow();
  Seconds(0.5f);
  EXPECT_FALSE(AmbienceSystem::Instance().CameraMove(1));
  EXPECT_TRUE(AmbienceSystem::Instance().CameraMove(2));
  Enter(2);
  EXPECT_FALSE(AmbienceSystem::Instance().CameraMove(2));
  const eng::Vec3 target = Scenery()->transform()->Find("Door/DoorTitleLv2")->position();
  // The glide starts on entry, and 0.6 s is enough for it to finish.
  Seconds(0.6f);
  EXPECT_NEAR(Camera()->position().x, target.x, 1e-3);
  EXPECT_NEAR(Camera()->position().y, target.y, 1e-3);
  Enter(1);
  Enter(2);
  const eng::Vec3 entered = Camera()->position();
  Seconds(0.6f);
  EXPECT_FLOAT_EQ(Camera()->position().x, entered.x) << "the glide came once";
}
