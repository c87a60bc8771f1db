#pragma once
// The park's scene components as the map, gate, line and tourist templates name them.
//   map_obj.h        AMapObj and Map01Obj..Map04Obj, ExitArea
//   gate_obj.h       AGateObjectBase and Map01GradeObject..Map04GradeObject
//   line_obj.h       ALineObjectBase and Map01LineObj..Map04LineObj
//   cross_bar.h      CrossBarFill, CrossBar
//   touris_obj.h     TourisObjBase, NormalTourisObj, SpecialTouristObj, TouristLight
//   touris_creater.h ATourisObjCreater, NormalTourisObjCreater
#include "park/map_obj.h"

namespace game {

// Registers the park's scene components.
void RegisterParkComponents();

}  // namespace game
