#pragma once
// Shared helpers of the configuration tests: in-memory table texts and the shipped tables on disk.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "config/config_service.h"
#include "engine/engine.h"

namespace config_test {

inline std::string TablePath(std::string_view name) { return "Assets/HotUpdate/Tables/" + std::string(name) + ".csv"; }

// Four header rows followed by the given data lines.
inline std::string WithHeaders(const std::string& dataLines) { return "h0\nh1\nh2\nh3\n" + dataLines; }

// Table texts by project path; records every path asked for, in order.
struct FakeTexts {
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;
  game::config::TextSource Source() {
    return [this](const std::string& path) -> std::optional<std::string> {
      asked.push_back(path);
      auto it = files.find(path);
      if (it == files.end()) return std::nullopt;
      return it->second;
    };
  }
};

// The shipped tables, read from the assets folder.
inline game::config::TextSource ShippedTables() { return game::config::FolderTextSource(IDLEPARK_ASSET_DIR); }

inline std::string ShippedText(std::string_view name) {
  auto text = ShippedTables()(TablePath(name));
  return text ? *text : std::string();
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::InitEngine();
    eng::ResetEngine();
    game::SingletonRegistry::ResetAll();
  }
  void TearDown() override {
    game::SingletonRegistry::ResetAll();
    eng::ResetEngine();
  }
};

}  // namespace config_test
