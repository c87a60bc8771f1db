/*
 * Ties component names to their C++ types, one registration per concrete component, so that
 * templates can refer to a component by its name. RegisterParkComponents has to run before a
 * template using these names is instantiated.
 */
#include "park/park_components.h"

#include "park/follow.h"
#include "park/gate_cross_popup.h"

namespace game {

void RegisterParkComponents() {
  using eng::ComponentRegistry;
  // The string is the name the templates use and the template argument is the type it stands for.
  // Renaming a class must leave its string alone unless the templates change too. This also holds
  // for spellings such as NormalTourisObj.
  ComponentRegistry::Register<Map01Obj>("Map01Obj");
  ComponentRegistry::Register<Map02Obj>("Map02Obj");
  ComponentRegistry::Register<Map03Obj>("Map03Obj");
  ComponentRegistry::Register<Map04Obj>("Map04Obj");
  ComponentRegistry::Register<Map01GradeObject>("Map01GradeObject");
  ComponentRegistry::Register<Map02GradeObject>("Map02GradeObject");
  ComponentRegistry::Register<Map03GradeObject>("Map03GradeObject");
  ComponentRegistry::Register<Map04GradeObject>("Map04GradeObject");
  ComponentRegistry::Register<Map01LineObj>("Map01LineObj");
  ComponentRegistry::Register<Map02LineObj>("Map02LineObj");
  ComponentRegistry::Register<Map03LineObj>("Map03LineObj");
  ComponentRegistry::Register<Map04LineObj>("Map04LineObj");
  ComponentRegistry::Register<CrossBarFill>("CrossBarFill");
  ComponentRegistry::Register<CrossBar>("CrossBar");
  ComponentRegistry::Register<GateCrossPopup>("GateCrossPopup");
  ComponentRegistry::Register<ExitArea>("ExitArea");
  ComponentRegistry::Register<NormalTourisObj>("NormalTourisObj");
  ComponentRegistry::Register<SpecialTouristObj>("SpecialTouristObj");
  ComponentRegistry::Register<TouristLight>("TouristLight");
  ComponentRegistry::Register<Follow>("Follow");
}

}  // namespace game
