#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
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

// A command that takes no arguments refuses a line that gives it some, and does nothing.
TEST(ConsoleTest, ACommandThatTakesNoArgumentsRefusesThem) {
  for (const char* cmd : {"screens", "controls", "state", "status", "guide", "help", "quit", "exit"}) {
    HostRun r = RunHost({}, std::string(cmd) + " now\ndump LoginPanel/VersionText\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, std::string("error: ") + cmd + " takes no arguments (got 'now')\n");
    EXPECT_EQ(r.out.find("GameController/Canvas/LoginPanel/VersionText\n"), 0u) << cmd << ": " << r.out;
  }
}

// Control bytes of a bad line are shown escaped: the error line is one line and cannot move the
// cursor or hide what was typed.
TEST(ConsoleTest, ABadLineIsEchoedWithItsControlBytesEscaped) {
  const std::string script = std::string("bo\rgus\x1b[2J\x01x\n") + std::string("ta\0p\n", 5) + "dump A\rB\n";
  HostRun r = RunHost({}, script);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err,
            "error: unknown command 'bo\\rgus\\x1b[2J\\x01x' (try help)\n"
            "error: unknown command 'ta\\x00p' (try help)\n"
            "error: no object at 'A\\rB'\n");
}

TEST(ConsoleTest, TapReportsWhatTookIt) {
  HostRun r = RunHost({}, "tap GameController/Canvas/LoginPanel/StartGameButton\ntap GameController/Canvas/LoginPanel/BG\n");
  EXPECT_NE(r.out.find("tapped GameController/Canvas/LoginPanel/StartGameButton\n"), std::string::npos) << r.out << r.err;
  EXPECT_NE(r.out.find("LoginPanel/BG (it is not a control"), std::string::npos) << r.out;
}

// A screen control pressed with a finger is named as a tap names it, and a tap that lands on a
// screen in front of the control it named says so.
TEST(ConsoleTest, PressAndTapNameTheScreenControlThatTookThem) {
  HostRun r = RunHost({}, std::string(host_test::kEnter) +
                              "press MainPanel/DeviceBtn 0\nadvance 1\nscreens\ntap MainPanel/SetBtn\nadvance 1\nscreens\n"
                              "press MainPanel/DeviceBtn 0.2\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_NE(r.out.find("pressed GameController/Canvas/MainPanel/DeviceBtn for 0 frames, lifted at "), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("\nDevicePopup\nMainPanel\n"), std::string::npos) << "the press opened the device screen\n" << r.out;
  // The device screen's close button lies over the settings button.
  EXPECT_NE(r.out.find("tapped GameController/Canvas/DevicePopup/CloseButton (in front of "
                       "GameController/Canvas/MainPanel/SetBtn)\nMainPanel\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("nothing in the scene took it"), std::string::npos) << r.out;
}

TEST(ConsoleTest, BadOptionsAndAFailedStartUpExitNonZero) {
  EXPECT_EQ(RunHost({"--login-type", "9"}, "").code, 2);
  EXPECT_EQ(RunHost({"--no-such-option", "1"}, "").code, 2);
  EXPECT_EQ(RunHost({"--fps"}, "").code, 2);
  // A folder where a file belongs, or an empty name that would quietly mean the default.
  const std::string folder = std::filesystem::temp_directory_path().string();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--script", folder}, {"--player-state", folder}, {"--save-path", ""}, {"--player-state", ""}}) {
    HostRun bad = RunHost(args, "screens\n");
    EXPECT_EQ(bad.code, 2) << args[0] << " '" << args[1] << "'";
    EXPECT_TRUE(bad.out.empty()) << bad.out;
    EXPECT_NE(bad.err.find(args[0]), std::string::npos) << bad.err;
  }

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

TEST(ConsoleTest, NumbersMustBeFiniteAndWithinTheirRanges) {
  for (const char* bad : {"nan", "-nan", "inf", "-inf", "1e300", "-1", "86401", "1e5", "5s", ""}) {
    HostRun r = RunHost({}, std::string("advance ") + bad + "\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "error: advance needs SECONDS (a finite number from 0 to 86400)\n") << bad;
  }
  EXPECT_TRUE(RunHost({}, "advance 0\nadvance 0.5\n").err.empty());
  const std::vector<std::pair<std::string, std::string>> options = {
      {"--fps", "nan"}, {"--fps", "inf"}, {"--fps", "1e300"}, {"--fps", "0"},      {"--fps", "1001"},
      {"--fps", "2.5"}, {"--seed", "nan"}, {"--seed", "-1"},   {"--seed", "1e3"}, {"--seed", "18446744073709551616"},
  };
  for (const auto& [flag, value] : options) {
    HostRun r = RunHost({flag, value}, "");
    EXPECT_EQ(r.code, 2) << flag << " " << value;
    EXPECT_EQ(r.err.find("error: bad value '" + value + "' for " + flag + " ("), 0u) << r.err;
  }
}

TEST(ConsoleTest, ShortPathsIndexedRowsAndTheControlListing) {
  // The feature buttons show from the start, so the timed-prize list is one tap away.
  HostRun r = RunHost({"--open-icon-unlock", "0"},
                      "dump\ncontrols\ntap StartGameButton\nadvance 2\ndump\ndump MainPanel/DeviceBtn\n"
                      "tap MainPanel/AwardBtn\nadvance 1\ndump AwardPopup/ScrollView/Viewport/Content\ncontrols\n"
                      "dump ReceiveBtn\ndump AwardDetail[1]/ReceiveBtn\ntap AwardDetail[1]/ReceiveBtn\nstatus\n"
                      "tap AwardDetail/ReceiveBtn\nadvance 1\nstatus\ndump Title\n");
  ASSERT_EQ(r.code, 0) << r.err;
  auto shows = [&](const std::string& text) { return r.out.find(text) != std::string::npos; };
  // The roots, before and after the park is built.
  EXPECT_TRUE(shows("scene roots:\n  GameController : GameController")) << r.out;
  EXPECT_TRUE(shows("\n  SceneArea")) << r.out;
  // The listing names each shown control by the shortest path that reaches it.
  EXPECT_TRUE(shows("StartGameButton  button \"开始游戏\"\nAgreementToggle  toggle\n")) << r.out;
  // A label of two lines stays on its control's line, written as dump writes it.
  EXPECT_TRUE(shows("\nAgeAppropriateButton  button \"8+\\n适龄提示\"\n")) << r.out;
  EXPECT_TRUE(shows("tapped GameController/Canvas/LoginPanel/StartGameButton\n"));
  EXPECT_TRUE(shows("GameController/Canvas/MainPanel/DeviceBtn\n  DeviceBtn : ")) << "a path from the canvas";
  // Eight rows of one name, told apart by their index; only the first can be claimed yet.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(shows("    AwardDetail[" + std::to_string(i) + "] : ")) << i;
  EXPECT_TRUE(shows("\nReceiveBtn  button \"领取\"\nCloseBtn  button\n")) << "the popup covers the main screen: " << r.out;
  EXPECT_TRUE(shows("Content/AwardDetail[0]/ReceiveBtn\n  ReceiveBtn : ")) << "of eight, the one shown";
  EXPECT_TRUE(shows("Content/AwardDetail[1]/ReceiveBtn\n  ReceiveBtn (inactive) : "));
  EXPECT_NE(r.err.find("error: AwardDetail[1]/ReceiveBtn is not shown: GameController/Canvas/AwardPopup/ScrollView/"
                       "Viewport/Content/AwardDetail[1]/ReceiveBtn is inactive\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(shows("tapped GameController/Canvas/AwardPopup/ScrollView/Viewport/Content/AwardDetail[0]/ReceiveBtn\n"))
      << "hidden rows do not count: " << r.out;
  // An ambiguous path lists the shown objects it fits.
  const std::string rows = "GameController/Canvas/AwardPopup/ScrollView/Viewport/Content/AwardDetail";
  EXPECT_NE(r.err.find("error: 'Title' fits "), std::string::npos) << r.err;
  for (int i = 0; i < 8; ++i) EXPECT_NE(r.err.find("\n  " + rows + "[" + std::to_string(i) + "]/Title\n"), std::string::npos) << r.err;
  static const std::regex diamonds(R"(diamonds (\d+))");
  std::vector<int> seen;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), diamonds); it != std::sregex_iterator(); ++it)
    seen.push_back(std::stoi((*it)[1]));
  EXPECT_EQ(seen, (std::vector<int>{0, 5})) << "the first prize, 5 diamonds, once";
}
