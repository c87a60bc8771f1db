#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/host_run.h"

using host_test::HostRun;
using host_test::RunHost;

TEST(ConsoleTest, StartsOnTheLoginScreenAndKeepsGoingAfterBadCommands) {
  HostRun r = RunHost({}, "screens\nbogus\nadvance x\ndump No/Such/Path\ntap GameController/Canvas/Nope\nstatus\nquit\nscreens\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.find("LoginPanel\n"), 0u) << r.out;
  EXPECT_NE(r.err.find("unknown command 'bogus'"), std::string::npos);
  EXPECT_NE(r.err.find("advance needs SECONDS"), std::string::npos);
  EXPECT_NE(r.err.find("no object at 'No/Such/Path'"), std::string::npos);
  EXPECT_NE(r.err.find("no active object at GameController/Canvas/Nope"), std::string::npos);
  EXPECT_EQ(r.out.find("LoginPanel", 1), std::string::npos) << "nothing runs after quit";
}

TEST(ConsoleTest, TapReportsWhatTookIt) {
  HostRun r = RunHost({}, "tap GameController/Canvas/LoginPanel/StartGameButton\ntap GameController/Canvas/LoginPanel/BG\n");
  EXPECT_NE(r.out.find("tapped GameController/Canvas/LoginPanel/StartGameButton\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("LoginPanel/BG (it is not a control"), std::string::npos) << r.out;
}

TEST(ConsoleTest, BadOptionsAndAFailedStartUpExitNonZero) {
  EXPECT_EQ(RunHost({"--login-type", "9"}, "").code, 2);
  EXPECT_EQ(RunHost({"--no-such-option", "1"}, "").code, 2);
  EXPECT_EQ(RunHost({"--fps"}, "").code, 2);

  auto root = std::filesystem::temp_directory_path() / "idlepark-console-broken";
  std::filesystem::remove_all(root);
  std::filesystem::copy(IDLEPARK_ASSET_DIR, root, std::filesystem::copy_options::recursive);
  std::filesystem::remove(root / "Assets/HotUpdate/Tables/MissionConfig.csv");
  HostRun r = RunHost({"--assets", root.string()}, "screens\n");
  std::filesystem::remove_all(root);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("start-up failed"), std::string::npos);
  EXPECT_NE(r.err.find("MissionConfig"), std::string::npos) << r.err;
}

TEST(ConsoleTest, AdvanceRunsGameTimeAtTheFrameRate) {
  HostRun r = RunHost({"--fps", "30"}, "advance 2\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(r.err.empty()) << r.err;
}
