// The incident screens: the edge arrow towards a marker out of view and the huge-diamonds offer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/common_manager.h"
#include "economy/ad_system.h"
#include "engine/camera.h"
#include "facilities/game_event_five.h"
#include "facilities/game_event_four.h"
#include "facilities/game_event_one.h"
#include "facilities/game_event_six.h"
#include "facilities/game_event_three.h"
#include "facilities/game_event_two.h"
#include "host/startup/game_components.h"
#include "incident_fixture.h"

using namespace game;
using namespace inctest;

namespace {

// An ad provider that reports failure at once, inside PlayAd, and never calls the reward callback.
// The failure callback may be empty, so it is tested first.
class FailingAd : public IAdInterface {
 public:
  void Init() override {}
  void PlayAd(AdType, std::function<void()>, std::function<void()> failed) override {
    if (failed) failed();
  }
};

// The arrow tests work through the values GameEventSystem shares with the arrow: x and y are the
// marker's viewport point, where 0 to 1 is in view, and flag tells whether the marker can be seen.
class IncidentScreensTest : public IncidentTest {
 protected:
  // Opens a panel and waits until it is ready. The result is null if the opening takes too long or
  // the panel is not a T, so callers check it before use.
  template <class T>
  static T* OpenShown(PanelType type) {
    eng::Task<void> open = UISystem::Instance().OpenPanel(type, nullptr);
    if (!RunUntil([&] { return open.IsDone(); })) return nullptr;
    return dynamic_cast<T*>(UISystem::Instance().GetDicPanel(type));
  }
  // Puts the park camera (the follow camera and the one it drives) onto a world point with a narrow
  // view.
  static void LookAt(eng::Vec3 p) {
    // The size and the position are set on both cameras, because the follow camera would otherwise
    // overwrite the main camera's values on its next update. The narrow view makes a shift of 3
    // units enough to push a marker out of sight.
    eng::GameObject* v = eng::GameObject::Find("VirtualCamera");
    v->GetComponent<eng::VirtualCamera>()->orthographicSize = 1;
    v->transform()->SetPosition({p.x, p.y, -10});
    eng::Camera::main()->orthographicSize = 1;
    eng::Camera::main()->transform()->SetPosition({p.x, p.y, -10});
    Steps(2);
  }
  static bool ArrowShown() { return UISystem::Instance().CachedShown(PanelType::GameEventTempPopup) != nullptr; }
};

TEST_F(IncidentScreensTest, AMarkerOutOfViewShowsTheEdgeArrowAndComingIntoViewOrEndingHidesIt) {
  ASSERT_TRUE(QuietPark());
  // The stopped gate keeps all four tourists in line while the incident searches.
  Line(1).canWork = false;
  for (int slot = 0; slot < 4; ++slot) Queue(Line(1), slot);
  GameEventBase& e = Start("1001");
  ASSERT_TRUE(Staged(e));
  MapGameEvent* marker = Marker(e);
  const eng::Vec3 at = marker->transform()->position();
  LookAt(at + eng::Vec3{3, 0, 0});  // the marker to the left
  // The arrow is a panel that opens over several frames, so the test waits for it instead of
  // looking at once.
  ASSERT_TRUE(RunUntil([] { return ArrowShown(); }, 30));
  EXPECT_FALSE(GameEventSystem::Instance().flag);
  EXPECT_LT(GameEventSystem::Instance().x, 0);
  auto* arrow = dynamic_cast<GameEventTempPopup*>(UISystem::Instance().GetDicPanel(PanelType::GameEventTempPopup));
  ASSERT_NE(arrow, nullptr);
  Steps(2);
  // With the marker to the left, the button sits on the left anchor and the arrow needs no turn.
  EXPECT_EQ(arrow->GameEventButton->transform()->position().x, arrow->left->position().x);
  EXPECT_FLOAT_EQ(arrow->skeletonArrow->rotationZ(), 0);
  EXPECT_FLOAT_EQ(arrow->canvasGroup->alpha, 1);

  LookAt(at);
  Steps(2);
  EXPECT_TRUE(GameEventSystem::Instance().flag);
  EXPECT_FALSE(ArrowShown());

  LookAt(at + eng::Vec3{3, 0, 0});
  ASSERT_TRUE(RunUntil([] { return ArrowShown(); }, 30));
  // No frame runs between the end and the check, so the arrow has to be hidden within the call
  // itself.
  e.OnGameEventEnd();
  EXPECT_FALSE(ArrowShown()) << "the end hides the arrow";
}

TEST_F(IncidentScreensTest, TheArrowTakesTheAnchorOfTheMarkersViewportPointAndTurnsTowardsIt) {
  ASSERT_TRUE(QuietPark());
  auto* arrow = OpenShown<GameEventTempPopup>(PanelType::GameEventTempPopup);
  ASSERT_NE(arrow, nullptr);
  // Each case pairs a viewport point with the member holding the expected anchor. Angles start at
  // 0 for the left and grow by 45 through the bottom, right and top: (1.5, -0.5) is past the right
  // edge and below the view, so it gives the lower right anchor and 135.
  struct Case {
    float x, y;
    eng::Transform* GameEventTempPopup::*anchor;
    float angle;
  };
  const Case cases[] = {
      {1.5f, -0.5f, &GameEventTempPopup::rightBottomPos, 135}, {0.5f, -0.5f, &GameEventTempPopup::bottomPos, 90},
      {-0.5f, -0.5f, &GameEventTempPopup::leftBottomPos, 45},  {1.5f, 0.5f, &GameEventTempPopup::right, 180},
      {-0.5f, 0.5f, &GameEventTempPopup::left, 0},             {1.5f, 1.5f, &GameEventTempPopup::rightTopPos, 225},
      {0.5f, 1.5f, &GameEventTempPopup::topPos, 270},          {-0.5f, 1.5f, &GameEventTempPopup::leftTopPos, 315},
  };
  GameEventSystem& ges = GameEventSystem::Instance();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    ges.x = c.x;
    ges.y = c.y;
    // The method is called directly, so the chosen point decides the result and no camera has to
    // be moved for each case.
    arrow->SetTargetPosition();
    eng::Transform* anchor = arrow->*c.anchor;
    // The anchor's position is read after the call, since the anchor below the view can itself be
    // moved by it.
    EXPECT_EQ(arrow->GameEventButton->transform()->position(), anchor->position());
    EXPECT_FLOAT_EQ(arrow->skeletonArrow->rotationZ(), c.angle);
  }
  // Straight below: the bottom anchor slides under the marker (in screen pixels).
  eng::Camera* cam = eng::Camera::main();
  // The world point is built from the same viewport point that x and y get below, at depth 10, so
  // the target and the coordinates agree. At 0.25 it lies a quarter of the way across, away from
  // the middle.
  ges.targetPosition = cam->ViewportToWorldPoint({0.25f, -0.5f, 10});
  ges.x = 0.25f;
  ges.y = -0.5f;
  const float bottomY = arrow->bottomPos->position().y;
  arrow->SetTargetPosition();
  // The small tolerance absorbs the rounding on the way from viewport to world to screen. Only x
  // follows the marker; the height must stay as it was.
  EXPECT_NEAR(arrow->bottomPos->position().x, cam->WorldToScreenPoint(ges.targetPosition).x, 1e-2);
  EXPECT_FLOAT_EQ(arrow->bottomPos->position().y, bottomY);
  // A coordinate exactly on the edge matches no row: nothing moves that frame.
  const eng::Vec3 before = arrow->GameEventButton->transform()->position();
  // Each point has one coordinate exactly at 0 or 1, which counts neither as inside nor as
  // outside. The button therefore keeps its last place.
  for (eng::Vec2 edge : {eng::Vec2{0, -0.5f}, eng::Vec2{1, 1.5f}, eng::Vec2{1.5f, 0}}) {
    ges.x = edge.x;
    ges.y = edge.y;
    arrow->SetTargetPosition();
    EXPECT_EQ(arrow->GameEventButton->transform()->position(), before);
  }
}

TEST_F(IncidentScreensTest, TheHugeDiamondsOfferPaysTwentyFiveForAnAdTipsOnAFailureAndClosesForNothing) {
  ASSERT_TRUE(QuietPark());
  auto* offer = OpenShown<HugeDiamondsPopup>(PanelType::HugeDiamondsPopup);
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->getText->text, "x25");
  const int32_t before = Diamonds();

  // The provider is replaced while the offer is already open, so the press asks for its ad from
  // the new one.
  AdSystem::Instance()._ad = std::make_unique<FailingAd>();
  ASSERT_TRUE(offer->receiveBtn->Press());
  EXPECT_EQ(CommonManager::Instance().tipsParam->message, HugeDiamondsPopup::kWatchToTheEnd);
  // The tip is expected two units above the button that was pressed.
  const eng::Vec3 tipAt = offer->receiveBtn->transform()->position() + eng::Vec3{0, 2, 0};
  EXPECT_EQ(CommonManager::Instance().tipsParam->position, tipAt);
  // A failed ad leaves the offer open, so the player can try again or close it.
  EXPECT_TRUE(offer->isShow);
  EXPECT_EQ(Diamonds(), before);

  ASSERT_TRUE(offer->closeBtn->Press());
  EXPECT_FALSE(offer->isShow);
  EXPECT_EQ(Diamonds(), before);

  AdSystem::Instance().InitSystem();  // the local provider grants every ad
  ASSERT_NE(OpenShown<HugeDiamondsPopup>(PanelType::HugeDiamondsPopup), nullptr);
  // The first pointer is still used after the reopening, because the UI system keeps the closed
  // panel and shows the same instance again.
  ASSERT_TRUE(offer->receiveBtn->Press());
  EXPECT_EQ(Diamonds(), before + 25);
  EXPECT_FALSE(offer->isShow);
}

}  // namespace

namespace {

// Every template the incidents and the wave load, with the parts their code looks up.
TEST(IncidentTemplatesTest, EachTemplateHasThePartsItsCodeFinds) {
  // The order matters: the component types have to be registered and the asset root set before a
  // template is loaded and instantiated, or its components could not be created.
  eng::InitEngine();
  game::ResetGameForTests();
  game::RegisterGameComponents();
  eng::AssetStore::Get().SetRoot(IDLEPARK_ASSET_DIR);
  // Parts are paths below the template's root. An empty list means that the template only has to
  // load and instantiate.
  struct Case {
    std::string path;
    std::vector<std::string> parts;
  };
  const std::string popups = "Assets/HotUpdate/Prefabs/Popup/";
  const std::vector<Case> cases = {
      {GameEventBase::kMarkerPath, {"GameEventButton", "GameEventButton/Bottom"}},
      {popups + "GameEventPopup/GameEventTempPopup.prefab",
       {"GameEventButton", "GameEventButton/ImageBottom", "GameEventButton/SkeletonArrow", "LeftTopPos", "TopPos",
        "RightTopPos", "Left", "Right", "LeftBottomPos", "BottomPos", "RightBottomPos"}},
      {popups + "GameEventPopup/GameEventPopup.prefab",
       {"GameEventButton", "GameEventButton/ImageBottom", "GameEventButton/ImageTop"}},
      {popups + "HugeDiamondsPopup/HugeDiamondsPopup.prefab", {"VerticalFrame/GetText", "ReceiveBtn", "CloseBtn"}},
      {popups + "GameGainPopup/GameGainPopup.prefab", {"NameText", "DesText"}},
      {GameEventOne::kQuarrelEffect, {}},
      {GameEventTwo::kWellLidEffect, {}},
      {GameEventTwo::kWellLidStarEffect, {}},
      {GameEventThree::kThiefEffect, {"Smoke", "Thief"}},
      {GameEventFour::kFightEffect, {}},
      {GameEventFive::kBreakDownEffect, {}},
      {GameEventSix::kCryEffect, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto t = eng::AssetStore::Get().LoadSync<eng::Template>(c.path);
    // A template that does not load ends the test here, while a missing part is only noted, so one
    // run lists all missing parts of a template.
    ASSERT_NE(t, nullptr);
    eng::GameObject* go = eng::Instantiate(*t);
    ASSERT_NE(go, nullptr);
    for (const std::string& part : c.parts) EXPECT_NE(go->transform()->Find(part), nullptr) << part;
  }
  // The marker: a ring with a fill value, and a tap area in front of the tourists.
  auto marker = eng::AssetStore::Get().LoadSync<eng::Template>(GameEventBase::kMarkerPath);
  eng::GameObject* m = eng::Instantiate(*marker);
  ASSERT_NE(m->GetComponent<MapGameEvent>(), nullptr);
  eng::GameObject* button = m->transform()->Find("GameEventButton")->gameObject();
  // The tap needs both the click handler and a collider on the same object.
  EXPECT_NE(button->GetComponent<EventClick>(), nullptr);
  ASSERT_NE(button->GetComponent<eng::Collider2D>(), nullptr);
  EXPECT_TRUE(button->GetComponent<eng::Collider2D>()->isTrigger()) << "tourists walk through the marker";
  // The park camera looks from z = -10, so a negative z puts the button nearer to it than tourists
  // at 0.
  EXPECT_LT(button->transform()->position().z, 0);
  // The ring is drawn through this material value, so the sprite's material has to have it.
  EXPECT_TRUE(m->transform()->Find("GameEventButton/Bottom")->gameObject()->GetComponent<eng::SpriteRenderer>()->HasMaterialFloat("_Fill"));
  // The thief's two animations, both named "animation".
  auto thief = eng::AssetStore::Get().LoadSync<eng::Template>(GameEventThree::kThiefEffect);
  eng::GameObject* th = eng::Instantiate(*thief);
  for (const char* part : {"Smoke", "Thief"})
    EXPECT_TRUE(th->transform()->Find(part)->gameObject()->GetComponent<eng::SkeletonAnimation>()->data().HasAnimation("animation"));
  // Clears the game state again so that nothing set up here reaches the next test.
  game::ResetGameForTests();
}

}  // namespace
