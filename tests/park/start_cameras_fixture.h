#pragma once
// The start scene's two cameras for the park camera tests, in a fresh game.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "host/startup/game_components.h"
#include "host/startup/host_api.h"

namespace camera_test {

class StartCamerasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    game::RegisterGameComponents();
    Fresh();
  }
  void TearDown() override { game::ResetGameForTests(); }

  // Resets the game (services, settings and the engine), then makes "Main Camera" (with the
  // brain that shows the follow camera) and "VirtualCamera", both at (0, 0, -10). Table rows
  // call it too.
  virtual void Fresh() {
    game::ResetGameForTests();
    auto* camGo = eng::GameObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    camGo->transform()->SetPosition({0, 0, -10});
    cam_ = camGo->AddComponent<eng::Camera>();
    camGo->AddComponent<eng::CameraBrain>();
    auto* vGo = eng::GameObject::Create("VirtualCamera");
    vGo->transform()->SetPosition({0, 0, -10});
    vcam_ = vGo->AddComponent<eng::VirtualCamera>();
  }

  static void Frame(float dt) { eng::Application::Get().Step(dt); }

  eng::Camera* cam_ = nullptr;
  eng::VirtualCamera* vcam_ = nullptr;
};

}  // namespace camera_test
