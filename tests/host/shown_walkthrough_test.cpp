// The console taps only what is shown and says what lies where: the device screen after a map
// switch, paths to hidden screens refused, short paths that fit one shown object, the tutorial's
// overlays among the screens, and the scene objects a touch picks, in the view or not.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/host_run.h"

using host_test::HostRun;
using host_test::kEnter;
using host_test::kMain;
using host_test::RunHost;

namespace {

bool Shows(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The banknotes of each status line.
std::vector<long> Banknotes(const std::string& out) {
  static const std::regex line(R"(\nbanknotes (\d+), )");
  std::vector<long> seen;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    seen.push_back(std::stol((*it)[1]));
  return seen;
}

// The main screen's three counters, then the player data.
const std::string kCounters = "dump BankNoteResourceFrame/BankNoteText\ndump DiamondText\ndump ScoreText\nstate\n";

// Opens the device screen, buys the card by its short path and confirms.
std::string Buy(const std::string& card) {
  return "tap " + kMain + "DeviceBtn\nadvance 1\ncontrols\ntap " + card + "/UpgradeButton\nadvance 0.5\n"
         "tap UnlockButton\nadvance 1\nstatus\n" + kCounters;
}

// Each time the counters were shown: whether they said what the player data said next.
void ExpectCountersMatchThePlayerData(const std::string& out, size_t times) {
  const host_test::CounterCheck check = host_test::CheckCountersAgainstThePlayerData(out);
  for (const auto& m : check.mismatches) ADD_FAILURE() << m;
  EXPECT_EQ(check.times, times) << out;
}

}  // namespace

TEST(ShownWalkthroughTest, AfterMapOnesEightRowsTheDeviceScreenOfMapTwoShowsItsRowAndBuysThere) {
  // Map 1's last device from its eight-row screen, the screen opened once more, then map 2 is
  // entered from the map screen and three of its devices are bought from its own screen.
  std::string script = std::string(kEnter) + "status\n" + Buy("DeviceChannel8/ScrollView/Viewport/Content/DeviceItem8");
  script += "tap " + kMain + "DeviceBtn\nadvance 1\ntap DevicePopup/CloseButton\nadvance 1\n";
  script += "tap " + kMain + "ChildrenPlaygroundBtn\nadvance 1\ntap Scene02/SceneButton\nadvance 3\nstatus\n" + kCounters;
  for (int device = 2; device <= 4; ++device) script += Buy("DeviceItem" + std::to_string(device));
  script += host_test::kClaimMission + kCounters;
  HostRun r = RunHost({"--player-state", host_test::PlayerStateFile("map_two.txt")}, script);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

  const std::string row = "GameController/Canvas/DevicePopup/ChannelScrollView/Viewport/Content/DeviceChannel1/"
                          "ScrollView/Viewport/Content/DeviceItem";
  for (int device = 2; device <= 4; ++device)
    EXPECT_TRUE(Shows(r.out, "tapped " + row + std::to_string(device) + "/UpgradeButton\n")) << device << r.out;
  // Each purchase is paid: 7170 for map 1's last device, then map 2's prices.
  const std::vector<long> notes = Banknotes(r.out);
  ASSERT_EQ(notes.size(), 7u) << r.out;
  EXPECT_EQ(notes[0] - notes[1], 7170);
  EXPECT_EQ(notes[2], notes[1]) << "entering map 2 is free";
  EXPECT_EQ(notes[2] - notes[3], 635);
  EXPECT_GT(notes[3], notes[4]);
  EXPECT_GT(notes[4], notes[5]);
  // Map 2's first mission, four of its devices, is done and claimed: the chain moves on.
  const nlohmann::json state = host_test::LastState(r.out);
  ASSERT_TRUE(state.is_object()) << r.out;
  EXPECT_EQ(state["mapDatas"][1]["gateDatas"][0]["level"], 4) << r.out;
  EXPECT_EQ(state["missionData"]["currentID"], "1037") << r.out;
  EXPECT_EQ(state["ResouceData"]["bankNoteNum"], notes[6]);
  // The main screen's counters say what the player data says, on both maps.
  ExpectCountersMatchThePlayerData(r.out, 6);
}

TEST(ShownWalkthroughTest, APathToAHiddenScreenIsRefusedWithWhatHidesItAndAShortPathFitsTheShownObject) {
  const std::string set = "GameController/Canvas/SettingPopup/";
  const std::string hidden = " is hidden (its canvas group's alpha is 0)\n";
  struct Case {
    const char* what;
    std::string before;  // brings the screens where the tap is tried
    std::string tap;
    std::string answer;  // the console's line
    bool refused;
    const char* top;  // the screen on top afterwards
  } cases[] = {
      {"a closed screen's button", "tap " + kMain + "DeviceBtn\nadvance 1\ntap DevicePopup/CloseButton\nadvance 1\n",
       "DevicePopup/CloseButton",
       "error: DevicePopup/CloseButton is not shown: GameController/Canvas/DevicePopup" + hidden, true, "MainPanel"},
      {"the full path of a closed screen's button", "tap " + kMain + "SetBtn\nadvance 1\ntap " + set + "ClosetBtn\nadvance 1\n",
       set + "ClosetBtn", "error: " + set + "ClosetBtn is not shown: GameController/Canvas/SettingPopup" + hidden, true,
       "MainPanel"},
      {"a path to nothing", "", "DevicePopup/CloseButton", "error: no active object at DevicePopup/CloseButton\n", true,
       "MainPanel"},
      {"a short path that fits one shown object beside hidden ones",
       "tap " + kMain + "SetBtn\nadvance 1\ntap " + set + "UserAgreementBtn\nadvance 1\ntap CloseButton\nadvance 1\n" +
           "tap " + set + "PrivacyPolicyBtn\nadvance 1\n",
       "CloseButton", "tapped GameController/Canvas/PrivacyPopup/CloseButton\n", false, "SettingPopup"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = std::string(kEnter) + c.before + "tap " + c.tap + "\nadvance 1\nstatus\nscreens\n";
    HostRun r = RunHost({}, script);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Shows(c.refused ? r.err : r.out, c.answer)) << r.out << r.err;
    if (c.refused) EXPECT_EQ(r.err, c.answer) << "one line, and the only one";
    // A refused tap presses nothing: every tap line but the refused one is answered.
    size_t taps = 0, tapped = 0;
    for (size_t at = script.find("tap "); at != std::string::npos; at = script.find("tap ", at + 1)) ++taps;
    for (size_t at = r.out.find("tapped "); at != std::string::npos; at = r.out.find("tapped ", at + 1)) ++tapped;
    EXPECT_EQ(tapped, taps - (c.refused ? 1 : 0)) << r.out;
    const std::string screens = r.out.substr(r.out.find('\n', r.out.rfind("\nbanknotes ") + 1) + 1);
    EXPECT_EQ(screens.substr(0, screens.find('\n')), c.top) << r.out;
  }
}

TEST(ShownWalkthroughTest, ScreensListTheTutorialStepThatTakesTheTaps) {
  HostRun r = RunHost({"--open-guide", "1"}, std::string(kEnter) + "screens\nguide\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const size_t at = r.out.find("tapped GameController/Canvas/LoginPanel/StartGameButton\n");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_EQ(r.out.substr(r.out.find('\n', at) + 1, r.out.find("states ") - r.out.find('\n', at) - 1),
            "FirstEnterGameGuide1 (tutorial step)\nMainPanel\n")
      << r.out;
}

TEST(ShownWalkthroughTest, ControlsListAStallsBubbleInTheViewAndWhereItLiesOnceThePanMovedItOut) {
  const std::string stalls = "SceneArea/MapOne/MapStalls/";
  std::string script = std::string(kEnter) + "tap " + kMain + "BoothBtn\nadvance 1\ntap StallItem1/SetupButton\nadvance 61\n";
  script += "controls\npress " + stalls + "StallsFour " + stalls + "StallsOne 1\nadvance 1\ncontrols\n";
  script += "tap BubbleAnimation\nstatus\n";
  HostRun r = RunHost({"--player-state", host_test::PlayerStateFile("stall.txt")}, script);
  ASSERT_EQ(r.code, 0) << r.err;
  static const std::regex inView(R"(\nBubbleAnimation  world\n)"),
      outside(R"(\nBubbleAnimation  world \(outside the view at \((-?\d+), (-?\d+)\)\)\n)");
  std::smatch m;
  EXPECT_TRUE(std::regex_search(r.out, inView)) << r.out;
  ASSERT_TRUE(std::regex_search(r.out, m, outside)) << r.out;
  EXPECT_LT(std::stoi(m[1]), 0) << "left of the view";
  // The listed place is where a tap goes: outside the view, and refused so.
  EXPECT_TRUE(Shows(r.err, "is outside the view (screen point (" + m[1].str() + ", " + m[2].str() + "))")) << r.err;
}
