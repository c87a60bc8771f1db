// The won-tourist popup's confirm: the camera glide and the tourists sent into the map in front.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/random.h"
#include "engine/time.h"
#include "park/camera_control.h"
#include "park/map_controller.h"
#include "park/map_obj.h"
#include "park/popup_fixture.h"
#include "park/touris_system.h"
#include "park/tourist_get_popup.h"

using game::PanelType;
using game::TourisSystem;
using game::TouristGetPopup;

namespace {

// Confirms the won-tourist popup inside map 1 and follows what it sets off: the camera glide and a
// tourist sent about once a second until the drawn number is reached. Each test enters the map
// first, opens the popup for a type, presses confirm, then steps frames and watches the popup's
// count or the map's list of walking tourists. The popup keeps sending after it has hidden, and it
// depends on the map controller's current map at each tick.
class TouristGetTest : public popup_test::PopupTest {
 protected:
  void EnterMap1() {
    Start();
    // A failed ASSERT leaves only the function it is in; the wrapper makes this helper stop too.
    ASSERT_NO_FATAL_FAILURE(EnterMapAndWait(1));
    ASSERT_TRUE(game::MapController::Instance().currentMapObj);
  }
  static game::AMapObj* Front() { return game::MapController::Instance().currentMapObj.get(); }
  // The record is only handed to the popup, not added to the player's list, so the owned types
  // stay as they were.
  static TouristGetPopup* Won(const char* id) {
    auto param = std::make_shared<game::TouristGetPanelParameter>();
    param->data = TourisSystem::Instance().UnlockTourisData(id);
    return Open<TouristGetPopup>(PanelType::TouristGetPopup, param, 0.5f);
  }
  // The walking tourists of the type.
  static std::vector<game::TourisObjBase*> Walkers(const std::string& id) {
    std::vector<game::TourisObjBase*> out;
    for (auto& t : Front()->tourisObjs)
      if (t && t->tourisData && t->tourisData->id == id) out.push_back(t.get());
    return out;
  }
};

}  // namespace

TEST_F(TouristGetTest, EachConfirmSendsThreeToFiveTouristsOneASecondAfterTheCameraGlide) {
  EnterMap1();
  for (uint64_t seed : {1u, 2u, 3u, 7u, 11u}) {
    SCOPED_TRACE(seed);
    // A fixed seed per round makes the number drawn repeatable, and several seeds try the 3 to 5
    // range more than once.
    eng::Random::Seed(seed);
    TouristGetPopup* popup = Won("1002");
    // Sends are counted as changes from this value, so a count carried over from an earlier round
    // does no harm.
    const int before = popup->sentCount();
    ASSERT_TRUE(popup->confirmBtn->Press());
    EXPECT_FALSE(popup->isShow);
    const double start = eng::Time::time();
    std::vector<double> sendTimes;
    int seen = before;
    // Eight seconds leave room for the longest case, five tourists at one a second, and for a
    // sixth that should not come.
    for (int f = 0; f < 8 * 60; ++f) {
      Frames(1);
      // Two sends in one frame would be noted as one, and the size check against allNum would then
      // fail.
      if (popup->sentCount() != seen) {
        seen = popup->sentCount();
        sendTimes.push_back(eng::Time::time() - start);
      }
    }
    ASSERT_GE(popup->allNum, 3);
    ASSERT_LE(popup->allNum, 5);
    ASSERT_EQ(static_cast<int>(sendTimes.size()), popup->allNum);
    // Each tourist is placed a few frames after its tick (its template and glow load first).
    EXPECT_GE(sendTimes[0], 1.0 - 1e-3);
    EXPECT_LE(sendTimes[0], 1.0 + 5.0 / 60);
    // Two and a half frames of slack, because loading can delay one tourist more than the next.
    for (size_t i = 1; i < sendTimes.size(); ++i) EXPECT_NEAR(sendTimes[i] - sendTimes[i - 1], 1.0, 2.5 / 60) << i;
    eng::GameObject* rig = eng::GameObject::Find("VirtualCamera");
    ASSERT_NE(rig, nullptr);
    const eng::Vec3 p = rig->transform()->position();
    EXPECT_NEAR(p.x, -7.5f, 1e-3);
    EXPECT_NEAR(p.y, -2.5f, 1e-3);
    EXPECT_NEAR(p.z, game::CameraControl::Instance().targetPostion.z, 1e-3);
  }
}

TEST_F(TouristGetTest, TouristsStartAtTheSecondBornPointHeadForAnEntranceAndGlowForFifteenSeconds) {
  EnterMap1();
  eng::Random::Seed(5);
  struct Case {
    const char* id;
    bool special;
  };
  // Types the player does not own, so the map's own spawner sends none of them.
  for (const Case c : {Case{"1005", false}, Case{"1013", true}}) {
    SCOPED_TRACE(c.id);
    TouristGetPopup* popup = Won(c.id);
    ASSERT_TRUE(popup->confirmBtn->Press());
    // 66 frames: past the first tick at 1 second with six frames to load, and well before the
    // second, so exactly one tourist walks.
    Seconds(1.1f);
    auto walkers = Walkers(c.id);
    ASSERT_EQ(walkers.size(), 1u);
    game::TourisObjBase* t = walkers[0];
    const eng::Vec3 born = TouristGetPopup::GetBornPoint();
    EXPECT_LT(eng::Vec3::Distance(t->transform()->position(), born), 0.5f) << "it has only just left bornPointTwo";
    auto& enters = Front()->normalEnters;
    // The tourist hangs under the entrance it was given, so its parent's position is also its only
    // target.
    EXPECT_NE(std::find(enters.begin(), enters.end(), t->transform()->parent()), enters.end());
    ASSERT_EQ(t->targetPositions.size(), 1u);
    const eng::Vec3 enter = t->transform()->parent()->position();
    EXPECT_NEAR(t->targetPositions[0].x, enter.x, 1e-4);
    EXPECT_NEAR(t->targetPositions[0].y, enter.y, 1e-4);
    EXPECT_EQ(t->isSpecialTouris, c.special);
    auto* glow = t->gameObject()->GetComponentInChildren<game::TouristLight>();
    ASSERT_NE(glow, nullptr);
    EXPECT_LE(glow->lightDestroyTime, game::TouristGetPopup::kLightTime);
    if (c.special) {
      EXPECT_EQ(t->bubbleExpression, game::TourisExpressionType::normal) << "special figures get no bubble";
    }
    Seconds(6);
    game::TouristLight* light = glow;
    eng::Ref<game::TouristLight> ref(light);
    Seconds(10);
    // About 17 seconds after the press, some 16 after the glow began. The pool may destroy it,
    // switch it off or hang it elsewhere, and any of these counts as gone.
    EXPECT_TRUE(!ref || !ref->gameObject()->activeInHierarchy() || ref->transform()->IsChildOf(t->transform()) == false)
        << "the glow is back in its pool after 15 s";
  }
}

TEST_F(TouristGetTest, WithoutAMapInFrontATickSendsNobody) {
  EnterMap1();
  TouristGetPopup* popup = Won("1002");
  ASSERT_TRUE(popup->confirmBtn->Press());
  // Between the first tick and the second, so one tourist is out and, with at least three drawn,
  // more are still due.
  Seconds(1.5f);
  const int sent = popup->sentCount();
  EXPECT_EQ(sent, 1);
  game::MapController::Instance().currentMapObj = nullptr;  // as during a map switch
  // Long enough for the remaining ticks to pass; none of them may raise the count without a map.
  Seconds(5);
  EXPECT_EQ(popup->sentCount(), sent);
}
