#pragma once
// The start scene's two cameras for the park camera tests, in a fresh game.
#include "app/host_api.h"
#include "engine/engine.h"

namespace camera_test {

struct StartCameras {
  eng::Camera* view = nullptr;            // "Main Camera", with the brain that shows the follow camera
  eng::VirtualCamera* follow = nullptr;  // "VirtualCamera"
};

// Resets the game (services, settings and the engine), then makes both cameras at (0, 0, -10).
inline StartCameras FreshStartCameras() {
  game::ResetGameForTests();
  auto* camGo = eng::GameObject::Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0, 0, -10});
  StartCameras c;
  c.view = camGo->AddComponent<eng::Camera>();
  camGo->AddComponent<eng::CameraBrain>();
  auto* vGo = eng::GameObject::Create("VirtualCamera");
  vGo->transform()->SetPosition({0, 0, -10});
  c.follow = vGo->AddComponent<eng::VirtualCamera>();
  return c;
}

}  // namespace camera_test
