/*
 * Fills the component registry with the game's own component types, so objects can be built from a
 * type name. Types with their own class go in first; the loop then walks the panel table and gives
 * each name still free a PlainPanel. A static flag turns repeat calls into no-ops.
 */
#include "app/game_components.h"

#include <set>
#include <string>

#include "app/base_panel.h"
#include "app/game_controller.h"
#include "app/loading_panel.h"
#include "app/my_image.h"
#include "app/panel_type.h"
#include "app/pool_service.h"
#include "economy/ad_system.h"
#include "economy/notice_system.h"
#include "economy/prop_item_system.h"
#include "engine/registry.h"
#include "net/login_panel.h"
#include "park/park_components.h"
#include "ui/tips.h"

namespace game {

void RegisterGameComponents() {
  static bool done = false;
  if (done) return;
  done = true;
  using eng::ComponentRegistry;
  ComponentRegistry::Register<GameController>("GameController");
  ComponentRegistry::Register<LoadingPanel>("LoadingPanel");
  ComponentRegistry::Register<LoadingBar>("LoadingBar");
  ComponentRegistry::Register<ObjectPool>("ObjectPool");
  ComponentRegistry::Register<MyImage>("MyImage");
  ComponentRegistry::Register<LoginPanel>("LoginPanel");
  ComponentRegistry::Register<NoticePopup>("NoticePopup");
  ComponentRegistry::Register<DiamondGainPopup>("DiamondGainPopup");
  ComponentRegistry::Register<PropFlyItem>("PropFlyItem");
  RegisterTipComponents();
  RegisterParkComponents();
  // Screens without behaviour of their own yet show and hide as plain panels.
  for (int i = 0; i < kPanelTypeCount; ++i) {
    std::string name = PanelName(static_cast<PanelType>(i));
    // This check needs the registrations above to have run: LoginPanel, NoticePopup and
    // DiamondGainPopup are panel names too, and keep their own classes here.
    if (ComponentRegistry::Has(name)) continue;
    // The factory captures name by value because it runs after this loop's string is gone.
    ComponentRegistry::Register(name, [name] { return std::unique_ptr<eng::Component>(new PlainPanel(name)); });
  }
}

}  // namespace game
