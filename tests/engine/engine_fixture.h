#pragma once
// A fresh engine for each test, with the log captured, and frames stepped by hand.
#include <gtest/gtest.h>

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
};
