#pragma once
// The park's scene components as the map, gate, line and tourist templates name them.
// Behaviour comes with the park's scene objects; until then these classes only give the
// templates their types, so a map or a tourist can be instantiated and its children looked up.
#include <memory>

#include "engine/object.h"
#include "engine/registry.h"
#include "engine/task.h"

namespace game {

struct MapData;

// Map scene object at the root of a map template. MapController drives it through these hooks:
// OnInitAsync once it is spawned, SetData to bind the map's records, ExitMap when it is left
// (the controller returns it to the pool afterwards), and the frame and physics-step calls while
// it is in front. GetMapBorder gives the camera's border (null: the child "CameraBorder").
class AMapObj : public eng::Component {
 public:
  virtual eng::Task<void> OnInitAsync() { co_return; }
  virtual void SetData(const std::shared_ptr<MapData>& /*mapData*/) {}
  virtual eng::Collider2D* GetMapBorder() { return nullptr; }
  virtual void ExitMap() {}
  virtual void OnUpdate() {}
  virtual void OnFixedUpdate() {}
};
class Map01Obj final : public AMapObj { public: ENG_COMPONENT(Map01Obj) };
class Map02Obj final : public AMapObj { public: ENG_COMPONENT(Map02Obj) };
class Map03Obj final : public AMapObj { public: ENG_COMPONENT(Map03Obj) };
class Map04Obj final : public AMapObj { public: ENG_COMPONENT(Map04Obj) };

// Gate scene object ("MapGates/MapGateN").
class AGateObjectBase : public eng::Component {};
class Map01GradeObject final : public AGateObjectBase { public: ENG_COMPONENT(Map01GradeObject) };
class Map02GradeObject final : public AGateObjectBase { public: ENG_COMPONENT(Map02GradeObject) };
class Map03GradeObject final : public AGateObjectBase { public: ENG_COMPONENT(Map03GradeObject) };
class Map04GradeObject final : public AGateObjectBase { public: ENG_COMPONENT(Map04GradeObject) };

// Queue line of a gate ("MapLines/MapLineUpAreaN").
class ALineObjectBase : public eng::Component {};
class Map01LineObj final : public ALineObjectBase { public: ENG_COMPONENT(Map01LineObj) };
class Map02LineObj final : public ALineObjectBase { public: ENG_COMPONENT(Map02LineObj) };
class Map03LineObj final : public ALineObjectBase { public: ENG_COMPONENT(Map03LineObj) };
class Map04LineObj final : public ALineObjectBase { public: ENG_COMPONENT(Map04LineObj) };

// Crossing bars: in the scene (a line's "CrossBarFill") and on the screen ("CrossBar.prefab").
class CrossBarFill final : public eng::Component { public: ENG_COMPONENT(CrossBarFill) };
class CrossBar final : public eng::Component { public: ENG_COMPONENT(CrossBar) };

// The trigger at the end of the exit route.
class ExitArea final : public eng::Component { public: ENG_COMPONENT(ExitArea) };

// Tourist figures and the glow of a newly won tourist.
class TourisObjBase : public eng::Component {};
class NormalTourisObj final : public TourisObjBase { public: ENG_COMPONENT(NormalTourisObj) };
class SpecialTouristObj final : public TourisObjBase { public: ENG_COMPONENT(SpecialTouristObj) };
class TouristLight final : public eng::Component { public: ENG_COMPONENT(TouristLight) };

// Registers the park's scene components and the facility components of the map scenes.
void RegisterParkComponents();

}  // namespace game
