/*
 * Fills the engine's component registry with the game's classes, each under a string name, then
 * gives every panel type still without an entry a PlainPanel under its own name. The direct
 * registrations, the helper functions and the closing loop all work on that one registry, and the
 * loop must come last because it decides by what is already there. CreateStartScene calls this
 * before it builds anything from the scene file.
 */
#include "host/startup/game_components.h"

#include <set>
#include <string>

#include "app/base_panel.h"
#include "app/loading_panel.h"
#include "app/my_image.h"
#include "app/panel_type.h"
#include "app/pool_service.h"
#include "economy/achievement_popup.h"
#include "economy/ad_popup.h"
#include "economy/award_popup.h"
#include "economy/mission_popup.h"
#include "economy/notice_popup.h"
#include "economy/offline_revenue_popup.h"
#include "economy/offline_revenue_system.h"
#include "economy/prop_item_system.h"
#include "economy/sponsor_popup.h"
#include "economy/supervision_popup.h"
#include "economy/welfare_popup.h"
#include "engine/registry.h"
#include "facilities/facility_components.h"
#include "host/startup/game_controller.h"
#include "minigame/minigame_components.h"
#include "net/login_panel.h"
#include "net/ranking_popup.h"
#include "park/device_popup.h"
#include "park/map_popup.h"
#include "park/park_components.h"
#include "park/scene_tab.h"
#include "park/tourist_chart_popup.h"
#include "tutorial/guide_panel.h"
#include "ui/debug_tools.h"
#include "ui/main_panel.h"
#include "ui/main_panel_mission_area.h"
#include "ui/mask_popup.h"
#include "ui/setting_popup.h"
#include "ui/tips.h"

namespace game {

void RegisterGameComponents() {
  // The flag is set before the work and never cleared, so later calls return at once, even after
  // ShutdownGame has reset the engine. The entries of the first call have to serve the whole
  // process.
  static bool done = false;
  if (done) return;
  done = true;
  // The project's named layers, fixed before any template or query names them.
  eng::Layers::Define("Tourist");
  eng::Layers::Define("Level");
  using eng::ComponentRegistry;
  // The string is separate from the class name, so renaming a class does not rename its entry. For
  // a panel class it must equal what PanelName returns, or the loop below finds no entry and
  // registers a PlainPanel under the panel's name.
  ComponentRegistry::Register<GameController>("GameController");
  ComponentRegistry::Register<LoadingPanel>("LoadingPanel");
  ComponentRegistry::Register<LoadingBar>("LoadingBar");
  ComponentRegistry::Register<ObjectPool>("ObjectPool");
  ComponentRegistry::Register<MyImage>("MyImage");
  ComponentRegistry::Register<LoginPanel>("LoginPanel");
  ComponentRegistry::Register<AgeAppropriateButton>("AgeAppropriateButton");
  ComponentRegistry::Register<AgeAppropriateTipPopup>("AgeAppropriateTipPopup");
  ComponentRegistry::Register<RankingPopup>("RankingPopup");
  ComponentRegistry::Register<RankingItem>("RankingItem");
  ComponentRegistry::Register<NoticePopup>("NoticePopup");
  ComponentRegistry::Register<DiamondGainPopup>("DiamondGainPopup");
  ComponentRegistry::Register<PropFlyItem>("PropFlyItem");
  ComponentRegistry::Register<MissionPopup>("MissionPopup");
  ComponentRegistry::Register<AchievementPopup>("AchievementPopup");
  ComponentRegistry::Register<AwardPopup>("AwardPopup");
  ComponentRegistry::Register<AwardDetail>("AwardDetail");
  ComponentRegistry::Register<WelfarePopup>("WelfarePopup");
  ComponentRegistry::Register<SupervisionPopup>("SupervisionPopup");
  ComponentRegistry::Register<SponsorPopup>("SponsorPopup");
  ComponentRegistry::Register<OfflineRevenuePopup>("OfflineRevenuePopup");
  ComponentRegistry::Register<MapIncomeTask>("MapIncomeTask");
  ComponentRegistry::Register<MapPopup>("MapPopup");
  ComponentRegistry::Register<DevicePopup>("DevicePopup");
  ComponentRegistry::Register<DeviceChannel>("DeviceChannel");
  ComponentRegistry::Register<DeviceItem>("DeviceItem");
  ComponentRegistry::Register<DeviceNavigation>("DeviceNavigation");
  ComponentRegistry::Register<DeviceChannelNavigation>("DeviceChannelNavigation");
  ComponentRegistry::Register<DeviceUnlockPopup>("DeviceUnlockPopup");
  ComponentRegistry::Register<TouristChartPopup>("TouristChartPopup");
  ComponentRegistry::Register<TouristDetail>("TouristDetail");
  ComponentRegistry::Register<TouristGetPopup>("TouristGetPopup");
  ComponentRegistry::Register<SceneTab>("SceneTab");
  ComponentRegistry::Register<MainPanel>("MainPanel");
  ComponentRegistry::Register<MainPanelMissionArea>("MainPanelMissionArea");
  // A panel class registered by one of these helpers has to be in place before the loop below
  // looks for its name.
  RegisterTipComponents();
  RegisterSettingComponents();
  RegisterParkComponents();
  RegisterMaskComponents();
  RegisterDebugComponents();
  RegisterFacilityComponents();
  RegisterMinigameComponents();
  RegisterGuideComponents();
  // Screens without behaviour of their own show and hide as plain panels.
  for (int i = 0; i < kPanelTypeCount; ++i) {
    // The cast relies on panel types being numbered from 0 to kPanelTypeCount - 1 without gaps.
    std::string name = PanelName(static_cast<PanelType>(i));
    if (ComponentRegistry::Has(name)) continue;
    // The factory may run long after this iteration has ended, so it holds its own copy of name; a
    // captured reference would dangle.
    ComponentRegistry::Register(name, [name] { return std::unique_ptr<eng::Component>(new PlainPanel(name)); });
  }
}

}  // namespace game
