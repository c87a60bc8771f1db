/*
 * Ties a text name to each component class of the mini-game in one call, so that the engine's
 * registry knows the classes by those names.
 */
#include "minigame/minigame_components.h"

#include "engine/registry.h"
#include "minigame/level_objs.h"
#include "minigame/level_popup.h"
#include "minigame/level_screens.h"

namespace game {

// In each pair the string repeats the class name letter for letter. The compiler does not compare
// the two, so a typing slip or a class renamed on one side alone still builds. Change both
// together, and add a line here for a new component that has to be known by name.
void RegisterMinigameComponents() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<LevelOneObj>("LevelOneObj");
  ComponentRegistry::Register<LevelTwoObj>("LevelTwoObj");
  ComponentRegistry::Register<LevelThreeObj>("LevelThreeObj");
  ComponentRegistry::Register<LevelFourObj>("LevelFourObj");
  ComponentRegistry::Register<Hook>("Hook");
  ComponentRegistry::Register<ClickLevelOnClick>("ClickLevelOnClick");
  ComponentRegistry::Register<DragMagnifyingGlass>("DragMagnifyingGlass");
  ComponentRegistry::Register<Drag>("Drag");
  ComponentRegistry::Register<LevelGate>("LevelGate");
  ComponentRegistry::Register<QuickSpotFollow>("QuickSpotFollow");
  ComponentRegistry::Register<QuickSpotFollow2>("QuickSpotFollow2");
  ComponentRegistry::Register<Balloon>("Balloon");
  ComponentRegistry::Register<LevelPopup>("LevelPopup");
  ComponentRegistry::Register<QuickSpotItem>("QuickSpotItem");
  ComponentRegistry::Register<FlyItem>("FlyItem");
  ComponentRegistry::Register<LevelSelectPopup>("LevelSelectPopup");
  ComponentRegistry::Register<LevelSelectDetail>("LevelSelectDetail");
  ComponentRegistry::Register<LevelTipPopup>("LevelTipPopup");
  ComponentRegistry::Register<LevelTipDetail>("LevelTipDetail");
  ComponentRegistry::Register<LevelGetItemPopup>("LevelGetItemPopup");
}

}  // namespace game
