#pragma once
// A fresh game on the bundled assets (or a copy of them) for each test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "host/startup/host_api.h"

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override { game::ResetGameForTests(); }
  void TearDown() override {
    game::ResetGameForTests();
    if (!tempRoot_.empty()) std::filesystem::remove_all(tempRoot_);
  }

  void StartScene(const std::string& root = IDLEPARK_ASSET_DIR) { game::CreateStartScene(root); }

  // A private copy of the bundled assets that a test may break.
  std::string CopyAssets() {
    tempRoot_ = std::filesystem::temp_directory_path() /
                ("idlepark-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(tempRoot_);
    std::filesystem::copy(IDLEPARK_ASSET_DIR, tempRoot_, std::filesystem::copy_options::recursive);
    return tempRoot_.string();
  }
  void WriteFile(const std::string& root, const std::string& rel, const std::string& text) {
    std::ofstream(std::filesystem::path(root) / rel, std::ios::binary | std::ios::trunc) << text;
  }

  static void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) eng::Application::Get().Step(dt);
  }
  // Runs frames until the condition holds; false when it never did.
  static bool RunUntil(const std::function<bool()>& cond, int maxFrames = 600, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < maxFrames; ++i) {
      if (cond()) return true;
      eng::Application::Get().Step(dt);
    }
    return cond();
  }
  static bool StartUp() {
    return RunUntil([] { return game::GetStartupState() != game::StartupState::Running; }) &&
           game::GetStartupState() == game::StartupState::Done;
  }

 private:
  std::filesystem::path tempRoot_;
};
