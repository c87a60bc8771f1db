/*
 * Plays flying reward icons on a running game and checks where they appear, when they land, what
 * sounds and how pooled instances are kept. The tests call PlayFlyAnimation and step frames by
 * hand, since icons, sprites and sounds arrive some frames after the call. Icons are found as
 * children of a counter on the main panel, so most tests open that panel first. Landings are timed
 * by watching the icons go inactive, and the audio log and pool lists then show the side effects.
 */
#include <set>

#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/prop_item_system.h"
#include "economy_fixture.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/time.h"

using econ_test::EconomyGameTest;
using game::PropFlyItem;
using game::PropItemSystem;
using game::PropItemType;

namespace {

// At 0.02 s a frame, a flight of 1.0 s takes 50 frames and the 0.2 s gap between two landings
// takes 10, so both fall on whole frames.
constexpr float kDt = 0.02f;
const char* kFlyMoney = "Assets/HotUpdate/Audio/FlyMoney.mp3";
const char* kFlyDiamond = "Assets/HotUpdate/Audio/FlyDiamond.mp3";

// SetUp starts the game but leaves the main panel closed, because one test needs the state in
// which there is no main screen. Tests that want counters call OpenMainPanel themselves.
class PropFlyTest : public EconomyGameTest {
 protected:
  void SetUp() override {
    EconomyGameTest::SetUp();
    StartScene();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a game
    // that did not start.
    ASSERT_TRUE(StartUp()) << game::StartupError();
  }
  static void OpenMainPanel() {
    game::UISystem::Instance().OpenPanelDetached(game::PanelType::MainPanel, nullptr);
    // ASSERT_TRUE leaves only this helper when it fails; the calling test carries on.
    ASSERT_TRUE(RunUntil([] { return game::UISystem::Instance().CachedShown(game::PanelType::MainPanel) != nullptr; }));
    Frames(2);
    // The log is cleared last, so sounds made while the panel opens do not enter the counts that
    // the tests compare with 0 or 1.
    eng::AudioLog::Clear();
  }
  static eng::Transform* Counter(const char* path) {
    return game::UISystem::Instance().GetDicPanel(game::PanelType::MainPanel)->transform()->Find(path);
  }
  // Collects the children that carry a PropFlyItem, in child order, and skips the rest. A path
  // that is not found gives an empty list, the same as a counter with no icons. The refs are
  // tested before use in Landings, as an icon may be gone by then.
  static std::vector<eng::Ref<PropFlyItem>> Under(const char* path) {
    std::vector<eng::Ref<PropFlyItem>> out;
    eng::Transform* t = Counter(path);
    for (int i = 0; t && i < t->childCount(); ++i)
      if (auto* item = t->GetChild(i)->gameObject()->GetComponent<PropFlyItem>()) out.emplace_back(item);
    return out;
  }
  // Counts used and waiting instances together, so the number stays the same when an icon lands
  // and moves from one list to the other. It grows only when the pool makes a new instance, which
  // is how reuse is checked.
  static int PooledInstances(const char* prefabName) {
    int n = 0;
    if (!game::PoolService::Exists()) return 0;
    for (auto* pool : game::PoolService::Instance().pools())
      if (pool->prefab && pool->prefab->name() == prefabName)
        n += static_cast<int>(pool->usedList.size() + pool->waitingList.size());
    return n;
  }
  // Waits for count icons on the counter; then the time each one lands (leaves the scene for
  // its pool), counted from the frame the last one appeared.
  static std::vector<double> Landings(const char* path, size_t count) {
    EXPECT_TRUE(RunUntil([&] { return Under(path).size() == count; }, 600, kDt));
    auto items = Under(path);
    const double t0 = eng::Time::time();
    // -1 marks an icon that has not landed. It stays in the result if the icon never goes inactive
    // within the 400 frames (8 s), and then fails the caller's comparison.
    std::vector<double> landed(items.size(), -1);
    for (int frame = 0; frame < 400; ++frame) {
      Frames(1, kDt);
      // Only the first inactive frame is recorded, as landed[i] is no longer negative afterwards.
      // The time is therefore exact to one frame.
      for (size_t i = 0; i < items.size(); ++i)
        if (landed[i] < 0 && items[i] && !items[i]->gameObject()->activeSelf()) landed[i] = eng::Time::time() - t0;
    }
    return landed;
  }
};

}  // namespace

TEST_F(PropFlyTest, ABurstLandsOneAfterAnotherAndOnlyTheFirstChimes) {
  OpenMainPanel();
  const eng::Vec3 start{300, 500, 0};
  // Six icons should land at 1.0, 1.2, 1.4, 1.6, 1.8 and 2.0 s after they appear.
  PropItemSystem::Instance().PlayFlyAnimation(start, PropItemType::Paper, 6);
  EXPECT_TRUE(Under(PropItemSystem::kBankNoteIcon).empty()) << "the call returns before any icon exists";

  ASSERT_TRUE(RunUntil([] { return Under(PropItemSystem::kBankNoteIcon).size() == 6; }, 600, kDt));
  std::set<std::pair<float, float>> offsets;
  for (auto& item : Under(PropItemSystem::kBankNoteIcon)) {
    const eng::Vec3 d = item->transform()->position() - start;
    // In a burst the icons are shifted a little from the start point: from (300, 500) they may sit
    // at x 299 or 300 and y 503 or 504.
    EXPECT_TRUE(d.x == -1 || d.x == 0) << d.x;
    EXPECT_TRUE(d.y == 3 || d.y == 4) << d.y;
    offsets.insert({d.x, d.y});
  }
  const std::vector<double> landed = Landings(PropItemSystem::kBankNoteIcon, 6);
  ASSERT_EQ(landed.size(), 6u);
  // The tolerance is one frame plus 1%, which leaves room for the landing being seen a frame late
  // and for float rounding.
  for (size_t i = 0; i < landed.size(); ++i)
    EXPECT_NEAR(landed[i], 1.0 + 0.2 * static_cast<double>(i), kDt * 1.01) << "icon " << i;
  EXPECT_EQ(eng::AudioLog::Count(kFlyMoney), 1);
  EXPECT_EQ(eng::AudioLog::Count(kFlyDiamond), 0);
  EXPECT_EQ(PooledInstances("PropFlyItem"), 6);
  EXPECT_TRUE(Under(PropItemSystem::kBankNoteIcon).empty());
}

TEST_F(PropFlyTest, ASecondBurstReusesThePooledIcons) {
  OpenMainPanel();
  PropItemSystem::Instance().PlayFlyAnimation(eng::Vec3{0, 0, 0}, PropItemType::Paper, 6);
  ASSERT_TRUE(RunUntil([] { return Under(PropItemSystem::kBankNoteIcon).size() == 6; }, 600, kDt));
  // Object addresses identify the icons here; they are compared after the icons have been through
  // the pool.
  std::set<eng::GameObject*> first;
  for (auto& item : Under(PropItemSystem::kBankNoteIcon)) first.insert(item->gameObject());
  // 150 frames are 3 s, longer than the 2.0 s the sixth icon needs, so the whole first burst is
  // back in the pool before the second asks for icons.
  Frames(150, kDt);
  ASSERT_TRUE(Under(PropItemSystem::kBankNoteIcon).empty());

  PropItemSystem::Instance().PlayFlyAnimation(eng::Vec3{0, 0, 0}, PropItemType::Paper, 6);
  ASSERT_TRUE(RunUntil([] { return Under(PropItemSystem::kBankNoteIcon).size() == 6; }, 600, kDt));
  // Both checks are needed: each icon must be one of the first six, and the total must not have
  // grown beyond six.
  for (auto& item : Under(PropItemSystem::kBankNoteIcon)) EXPECT_TRUE(first.count(item->gameObject()));
  EXPECT_EQ(PooledInstances("PropFlyItem"), 6);
}

TEST_F(PropFlyTest, ACountOfZeroDoesNothingAndASingleIconStartsExactlyAtItsPoint) {
  OpenMainPanel();
  PropItemSystem::Instance().PlayFlyAnimation(eng::Vec3{0, 0, 0}, PropItemType::Paper, 0);
  // 30 frames (0.6 s) give a delayed spawn time to show up; checking right after the call would
  // prove nothing.
  Frames(30, kDt);
  EXPECT_EQ(PooledInstances("PropFlyItem"), 0);
  EXPECT_EQ(eng::AudioLog::Count(kFlyMoney), 0);

  const eng::Vec3 start{120, -40, 0};
  // The count is left to its default, which gives one icon. Unlike the icons of a burst, it has no
  // offset.
  PropItemSystem::Instance().PlayFlyAnimation(start, PropItemType::Paper);
  ASSERT_TRUE(RunUntil([] { return Under(PropItemSystem::kBankNoteIcon).size() == 1; }, 600, kDt));
  EXPECT_EQ(Under(PropItemSystem::kBankNoteIcon)[0]->transform()->position(), start);
  const auto landed = Landings(PropItemSystem::kBankNoteIcon, 1);
  EXPECT_NEAR(landed[0], 1.0, kDt * 1.01);
  EXPECT_EQ(eng::AudioLog::Count(kFlyMoney), 1);
  EXPECT_EQ(PooledInstances("PropFly"), 1);
}

TEST_F(PropFlyTest, DiamondsGoToTheDiamondCounterAndOtherTypesToTheBanknotesSilently) {
  OpenMainPanel();
  PropItemSystem::Instance().PlayFlyAnimation(eng::Vec3{0, 0, 0}, PropItemType::Diamond, 2);
  ASSERT_TRUE(RunUntil([] { return Under(PropItemSystem::kDiamondIcon).size() == 2; }, 600, kDt));
  // The sprite is loaded asynchronously, so a few frames pass between an icon appearing and its
  // sprite being set.
  Frames(3, kDt);
  for (auto& item : Under(PropItemSystem::kDiamondIcon))
    EXPECT_EQ(item->image->spritePath(), PropItemSystem::kDiamondSprite);
  // 2 s cover both landings, at 1.0 and 1.2 s.
  Frames(100, kDt);
  EXPECT_EQ(eng::AudioLog::Count(kFlyDiamond), 1);

  // A value with neither a sprite nor a sound of its own still flies, to the banknote counter, and
  // lands there with an empty image.
  PropItemSystem::Instance().PlayFlyAnimation(eng::Vec3{0, 0, 0}, static_cast<PropItemType>(7), 2);
  ASSERT_TRUE(RunUntil([] { return Under(PropItemSystem::kBankNoteIcon).size() == 2; }, 600, kDt));
  Frames(3, kDt);
  for (auto& item : Under(PropItemSystem::kBankNoteIcon)) EXPECT_FALSE(item->image->sprite());
  Frames(100, kDt);
  EXPECT_TRUE(Under(PropItemSystem::kBankNoteIcon).empty());
  // The sound goes with the item type and not with the counter: these icons landed on the banknote
  // counter without its chime. The diamond count is still 1 from the first burst.
  EXPECT_EQ(eng::AudioLog::Count(kFlyMoney), 0);
  EXPECT_EQ(eng::AudioLog::Count(kFlyDiamond), 1);
}

TEST_F(PropFlyTest, WithoutAMainScreenOrAnActiveCounterNothingFlies) {
  eng::Log::StartCapture();
  PropItemSystem::Instance().PlayFlyAnimation(eng::Vec3{0, 0, 0}, PropItemType::Paper, 3);
  Frames(30, kDt);
  EXPECT_EQ(PooledInstances("PropFlyItem"), 0);
  EXPECT_TRUE(eng::Log::Contains("no main screen"));

  OpenMainPanel();
  // With the panel open but its counter inactive, the icons are taken from the pool and then
  // handed back, so three instances exist and all must be waiting.
  Counter(PropItemSystem::kBankNoteIcon)->gameObject()->SetActive(false);
  PropItemSystem::Instance().PlayFlyAnimation(eng::Vec3{0, 0, 0}, PropItemType::Paper, 3);
  Frames(30, kDt);
  eng::Log::StopCapture();
  EXPECT_TRUE(eng::Log::Contains("no counter icon"));
  EXPECT_EQ(PooledInstances("PropFlyItem"), 3);
  for (auto* pool : game::PoolService::Instance().pools())
    if (pool->prefab->name() == "PropFlyItem") {
      EXPECT_EQ(pool->waitingList.size(), 3u) << "all back in the pool";
    }
}

TEST_F(PropFlyTest, TheSoundFlagIsSetOnlyOnceTheSpriteHasArrivedSoALateLoadIsSilent) {
  OpenMainPanel();
  eng::GameObject* go = eng::GameObject::Create("Icon");
  go->AddComponent<eng::Image>();
  auto* item = go->AddComponent<PropFlyItem>();
  // Calls SetData directly, without a flight, so that the moment the flag changes can be watched
  // frame by frame.
  item->SetData(PropItemType::Diamond, true);
  EXPECT_FALSE(item->audioFlag) << "a flight ending now would be silent";
  ASSERT_TRUE(RunUntil([&] { return item->audioFlag; }, 60, kDt));
  EXPECT_EQ(item->image->spritePath(), PropItemSystem::kDiamondSprite) << "set with the sprite";
  // Rebound before its load: the older load neither sets the sprite nor the flag.
  item->SetData(PropItemType::Paper, false);
  // Ten frames are enough for both loads to finish, so a late result of the diamond load would
  // show up as a wrong sprite or a set flag.
  Frames(10, kDt);
  EXPECT_FALSE(item->audioFlag);
  EXPECT_EQ(item->image->spritePath(), PropItemSystem::kBankNoteSprite);
}
