// The park screens as a new player meets them, tapped on screen as a finger would: devices bought
// through the device screen, a tourist type unlocked and upgraded, a map refused.
#include <gtest/gtest.h>

#include "engine/ui_events.h"
#include "park/device_popup.h"
#include "park/gate_obj.h"
#include "park/map_controller.h"
#include "park/map_obj.h"
#include "park/map_popup.h"
#include "park/popup_fixture.h"
#include "park/touris_system.h"
#include "park/tourist_chart_popup.h"

using game::PanelType;

namespace {

class NewPlayerTest : public popup_test::PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    Start();
    EnterMapAndWait(1);
  }
  // Taps the centre of the object at the path; whatever lies in front takes the tap.
  static void Tap(const std::string& path) {
    eng::TapResult r = eng::EventSystem::TapPath("GameController/Canvas/" + path);
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_TRUE(r.pressed) << path << " was not pressed; the tap went to " << r.receiverPath;
    ASSERT_EQ(r.receiverPath, "GameController/Canvas/" + path);
  }
  static std::string Row(int gate) {
    return "DevicePopup/ChannelScrollView/Viewport/Content/DeviceChannel" + std::to_string(gate) +
           "/ScrollView/Viewport/Content/";
  }
};

}  // namespace

TEST_F(NewPlayerTest, BuysGateOnesDevicesOneByOneUntilTheSecondGateOpens) {
  const int32_t score0 = Res().scoreNum;
  for (int device = 2; device <= 8; ++device) {
    SCOPED_TRACE(device);
    const int32_t notes = Res().bankNoteNum;
    const int32_t price = Gate(1, 1)->deviceItemDatas[static_cast<size_t>(device - 1)]->upgradePrice;
    game::OpenDevicePopupFromMain();
    ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DevicePopup); }));
    Seconds(1);
    Tap(Row(1) + "DeviceItem" + std::to_string(device) + "/UpgradeButton");
    ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DeviceUnlockPopup); }));
    Seconds(0.5f);
    Tap("DeviceUnlockPopup/UnlockButton");
    Seconds(0.5f);
    EXPECT_EQ(Res().bankNoteNum, notes - price);
    EXPECT_EQ(Res().scoreNum, score0 + 5 * (device - 1));
    EXPECT_EQ(Gate(1, 1)->level, device);
    EXPECT_FALSE(Shown(PanelType::DevicePopup));
    EXPECT_EQ(Gate(1, 2)->status, device == 8 ? 1 : 0);
    // The gate in the park shows the stage of its new level.
    auto* gateObj = dynamic_cast<game::AStageGradeObject*>(
        game::MapController::Instance().currentMapObj->gateDic[1]);
    ASSERT_NE(gateObj, nullptr);
    for (int part : gateObj->PartsShown(device)) EXPECT_TRUE(Active(gateObj->parts[static_cast<size_t>(part - 1)]));
  }
  game::OpenDevicePopupFromMain();
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DevicePopup); }));
  Seconds(1);
  // Gate 2's row has just opened, with its first device to buy.
  Tap(Row(2) + "DeviceItem1/UpgradeButton");
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::DeviceUnlockPopup); }));
}

TEST_F(NewPlayerTest, UnlocksAndUpgradesATouristTypeAndIsRefusedALaterMap) {
  Res().scoreNum = 40;
  game::OpenTouristChartFromMain();
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::TouristChartPopup); }));
  Seconds(0.5f);
  const std::string cards = "TouristChartPopup/MainArea/ScrollView/Viewport/Content/";
  Tap(cards + "TouristDetail1003/UnlockArea/UnlockBtn");
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::TouristGetPopup); }));
  Seconds(0.5f);
  EXPECT_TRUE(game::TourisSystem::Instance().GetTourisIsUnlockByID("1003"));
  Tap("TouristGetPopup/ConfirmBtn");
  Seconds(2);

  game::OpenTouristChartFromMain();
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::TouristChartPopup); }));
  Seconds(0.5f);
  Tap(cards + "TouristDetail1003/UpgradeArea/UpgradeBtn");
  EXPECT_EQ(game::TourisSystem::Instance().GetTourisDataByID("1003")->Level(), 1) << "the first upgrade is free";

  game::OpenMapPopupFromMain();
  ASSERT_TRUE(RunUntil([] { return Shown(PanelType::MapPopup); }));
  Seconds(0.5f);
  ClearTip();
  Tap("MapPopup/Scene02/SceneButton");
  EXPECT_EQ(LastTip(), "评分不足");
  EXPECT_TRUE(Shown(PanelType::MapPopup));
}
