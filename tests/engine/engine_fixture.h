#pragma once
// A fresh engine for each test, with the log captured, and frames stepped by hand.
#include <gtest/gtest.h>

#include <iterator>

#include "engine/engine.h"

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    eng::ResetEngine();
    eng::Log::StartCapture();
  }
  void TearDown() override {
    eng::ResetEngine();
    eng::Log::StopCapture();
  }
  static void Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) eng::Application::Get().Step(dt);
  }

  // The ways a component leaves the active hierarchy: its object or the object's parent hidden
  // (for good, or hidden and shown again in one frame), its object or the component destroyed.
  enum class Departure { HideSelf, HideParent, HideAndShowInOneFrame, DestroyObject, DestroyComponent };
  static constexpr Departure kDepartures[] = {Departure::HideSelf, Departure::HideParent,
                                              Departure::HideAndShowInOneFrame, Departure::DestroyObject,
                                              Departure::DestroyComponent};
  static constexpr int kDepartureCount = static_cast<int>(std::size(kDepartures));
  // The component c on go, a child of parent, leaves that way.
  static void Depart(Departure way, eng::GameObject* parent, eng::GameObject* go, eng::Component* c) {
    switch (way) {
      case Departure::HideSelf: go->SetActive(false); break;
      case Departure::HideParent: parent->SetActive(false); break;
      case Departure::HideAndShowInOneFrame:
        go->SetActive(false);
        go->SetActive(true);
        break;
      case Departure::DestroyObject: eng::Object::Destroy(go); break;
      case Departure::DestroyComponent: eng::Object::Destroy(c); break;
    }
  }
  static bool Destroys(Departure way) { return way == Departure::DestroyObject || way == Departure::DestroyComponent; }
};
