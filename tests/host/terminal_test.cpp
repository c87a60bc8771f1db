// The console on a terminal (a pseudo-terminal): an advance shows its progress and Ctrl-C stops
// it where it is, and the game goes on from there.
#include <gtest/gtest.h>

#include <regex>

#include "host/host_run.h"

using host_test::TerminalRun;

TEST(TerminalTest, ALongAdvanceShowsItsProgressAndStopsAtCtrlC) {
  TerminalRun t({"--fps", "25"});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor("> ", 60)) << t.output();
  t.Send("tap StartGameButton\n");
  ASSERT_TRUE(t.WaitFor("tapped GameController/Canvas/LoginPanel/StartGameButton", 20)) << t.output();
  // A finished advance says where the game's clock stands.
  t.Send("advance 2\n");
  ASSERT_TRUE(t.WaitFor("advanced 2.0 s (game time ", 30)) << t.output();
  std::smatch reached;
  const std::string soFar = t.output();
  ASSERT_TRUE(std::regex_search(soFar, reached, std::regex(R"(advanced 2\.0 s \(game time ([\d.]+) s\))"))) << soFar;
  EXPECT_GT(std::stod(reached[1]), 2.0) << "the start-up's frames and the two seconds";
  t.Send("advance 80000\n");
  ASSERT_TRUE(t.WaitFor(" s game time, ", 30)) << t.output();
  const size_t progress = t.output().rfind("advance: ");
  t.Send("\x03");  // the terminal turns ^C into SIGINT
  ASSERT_TRUE(t.WaitFor("stopped after ", 20, progress)) << t.output();
  ASSERT_TRUE(t.WaitFor(" s game time", 5, t.output().rfind("stopped after "))) << t.output();
  std::smatch m;
  const std::string out = t.output();
  ASSERT_TRUE(std::regex_search(out, m, std::regex(R"(stopped after ([\d.]+) of 80000\.0 s game time)"))) << out;
  const double stoppedAt = std::stod(m[1]);
  EXPECT_GT(stoppedAt, 0);
  EXPECT_LT(stoppedAt, 80000);
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(advance: [\d.]+ of 80000\.0 s game time, [\d.]+x real time)"))) << out;
  // The game is still there and answers.
  const size_t after = t.output().size();
  t.Send("status\n");
  EXPECT_TRUE(t.WaitFor("banknotes ", 20, after)) << t.output();
  t.Send("quit\n");
  EXPECT_EQ(t.Wait(30), 0) << t.output();
}

TEST(TerminalTest, ScriptsOnATerminalPrintNothingExtra) {
  TerminalRun t({"--fps", "25", "--script", "-"});
  ASSERT_TRUE(t.started());
  t.Send("advance 30\nstatus\nquit\n");
  EXPECT_EQ(t.Wait(90), 0) << t.output();
  EXPECT_EQ(t.output().find("advance:"), std::string::npos) << t.output();
  EXPECT_NE(t.output().find("banknotes "), std::string::npos) << t.output();
}

// Tab completes every command, press among them, and the paths of each of press's words.
TEST(TerminalTest, TabCompletesPressAndThePathsItPresses) {
  TerminalRun t({"--fps", "25", "--open-guide", "0"});
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor("> ", 60)) << t.output();
  t.Send("tap StartGameButton\nadvance 2\n");
  ASSERT_TRUE(t.WaitFor("advanced 2.0 s", 30)) << t.output();
  const size_t from = t.output().size();
  t.Send("pre\tMainP\tDeviceBtn MainP\tDeviceBtn 0\n");
  EXPECT_TRUE(t.WaitFor("pressed GameController/Canvas/MainPanel/DeviceBtn for 0 frames, lifted at (", 20, from))
      << t.output().substr(from);
  t.Send("quit\n");
  EXPECT_EQ(t.Wait(30), 0) << t.output();
}
