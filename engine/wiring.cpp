// Joins the engine's modules: input feeds the UI and scene picking; cameras read collider borders.
#include "engine/app.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/physics2d.h"
#include "engine/ui_events.h"

namespace eng {
namespace {

// Hands the primary pointer of each frame to the UI's event system (press, drag, release).
class PointerToUi final : public FrameSystem {
 public:
  int Order() const override { return 11; }  // right after input makes the frame's events current
  void BeginFrame() override {
    const Vec2 p = Input::pointerPosition();
    EventSystem::SetPointerPosition(p);
    if (Input::GetPointerDown()) {
      EventSystem::PointerDown(p);
    } else if (Input::GetPointer() && EventSystem::pressing()) {
      EventSystem::Drag(p);
    }
    if (Input::GetPointerUp() && EventSystem::pressing()) EventSystem::PointerUp(p);
  }
};

}  // namespace

void WireEngineModules() {
  static PointerToUi pointerToUi;
  Application::Get().Register(&pointerToUi);
  Input::SetUiHitTest([](Vec2 screen) { return EventSystem::IsPointerOverUI(screen); });
  Input::SetScenePicker([](Vec2 world) { return Physics2D::PickGameObject(world); });
  CameraConfiner2D::SetShapeReader(PolygonWorldPoints);
}

}  // namespace eng
