// The stall, mini-game, second-map and hospitality tutorials at the console, tutorials on, each from
// a stored player who has just unlocked the feature: the player enters, asks `guide` where the hand
// points and taps there until no tutorial runs, then looks at what the tutorial did and taps the
// main screen, which answers with no mask left over it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/host_run.h"
#include "host/startup/host_api.h"

namespace {

using host_test::Entry;
using host_test::LastState;

const std::string kCanvas = "GameController/Canvas/";

struct Walk {
  int code = -1;
  std::string out, err;
  std::vector<std::string> steps;  // the steps `guide` showed, in order, each once
  std::vector<std::string> hands;  // where their hands lay
  size_t ended = std::string::npos;  // where `guide` first said no tutorial runs
};

// Enters from the stored player with tutorials on and follows the hand: the tap `guide` names, a
// second of play, `guide` again; between steps only the second of play. Once no tutorial runs,
// `after` is typed and the session ends.
Walk FollowTheHand(const std::string& state, const std::vector<std::string>& options, const std::string& after) {
  Walk w;
  std::ostringstream out, err;
  size_t seen = 0;
  int turns = 0;
  enum class Phase { Enter, Follow, After, Done } phase = Phase::Enter;
  host_test::Typist typist([&]() -> std::string {
    const std::string said = out.str().substr(seen);
    seen = out.str().size();
    switch (phase) {
      case Phase::Enter:
        phase = Phase::Follow;
        return std::string(host_test::kEnter) + "guide\n";
      case Phase::Follow: {
        if (said.find("no tutorial running") != std::string::npos || ++turns > 60) {  // a player who gets nowhere stops
          w.ended = out.str().rfind("no tutorial running");
          phase = Phase::After;
          return after;
        }
        static const std::regex step(R"(step (\S+))"), hand(R"(\nhand over (\S+)\n)"), tap(R"(\ntap (\S+)\n)");
        std::smatch m;
        if (std::regex_search(said, m, step) && (w.steps.empty() || w.steps.back() != m[1])) w.steps.push_back(m[1]);
        if (std::regex_search(said, m, hand)) w.hands.push_back(m[1]);
        if (std::regex_search(said, m, tap)) return "tap " + m[1].str() + "\nadvance 1\nguide\n";
        return "advance 1\nguide\n";
      }
      case Phase::After:
        phase = Phase::Done;
        return "";
      case Phase::Done:
        return "";
    }
    return "";
  });
  std::istream in(&typist);
  std::vector<std::string> args = {"--script",     "-",  "--save-path", ":memory:", "--fps", "30", "--open-guide", "1",
                                   "--player-state", host_test::PlayerStateFile(state)};
  args.insert(args.end(), options.begin(), options.end());
  game::ResetGameForTests();
  w.code = host::Main(args, in, out, err);
  game::ResetGameForTests();
  w.out = out.str();
  w.err = err.str();
  return w;
}

bool Shows(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The `screens` list printed right after the line holding `marker` (searched from `from`).
std::vector<std::string> ScreensAfter(const std::string& out, const std::string& marker, size_t from = 0) {
  std::vector<std::string> names;
  const size_t at = out.find(marker, from);
  if (at == std::string::npos) return names;
  std::istringstream lines(out.substr(out.find('\n', at) + 1));
  static const std::regex screen(R"([A-Za-z]+)");
  for (std::string line; std::getline(lines, line) && std::regex_match(line, screen);) names.push_back(line);
  return names;
}

// The main screen answers after the tutorial: the device screen opens from it and closes again.
const std::string kMainAnswers = "screens\ntap " + host_test::kMain + "DeviceBtn\nadvance 1\nscreens\ntap " + kCanvas +
                                 "DevicePopup/CloseButton\nadvance 1\nscreens\nguide\n";

}  // namespace

TEST(FeatureGuideWalkthroughBTest, EachTutorialIsFollowedByItsHandToItsEffectAndLeavesTheMainScreenFree) {
  struct Case {
    const char* name;
    const char* state;
    std::vector<std::string> options;
    std::vector<std::string> steps, hands;  // hands: tails of where each step's hand lies
    std::string statesAfter;                // `guide`'s states line once it has ended
    std::string after;                      // typed once the tutorial has ended, before kMainAnswers
    std::function<void(const Walk&)> effect;
  };
  const std::string stallRow = kCanvas + "StallPopup/DataScrollView/Viewport/Content/StallItem1/";
  const std::string postRow = kCanvas + "HospitalityPopup/DataScrollView/Viewport/Content/HospitalityItem1/";
  const Case cases[] = {
      {"stall", "guide_stall.txt", {}, {"StallGuide1", "StallGuide2"}, {"MainPanel/BoothBtn", "StallItem1/SetupButton"},
       "states 3 1 1 3 1 3 3 1 1 1",
       "screens\nstatus\ndump SceneArea/MapOne/MapStalls/StallsOne/Stall\nstate\n",
       [](const Walk& w) {
         // The set-up closed the stall screen and put the stall up in the park.
         const std::vector<std::string> shown = ScreensAfter(w.out, "no tutorial running", w.ended);
         ASSERT_FALSE(shown.empty()) << w.out;
         EXPECT_EQ(shown.front(), "MainPanel") << w.out;
         EXPECT_TRUE(Shows(w.out.substr(w.ended), "\n  Stall : SpriteRenderer[sprite StallLv1 ")) << w.out;
         const nlohmann::json state = LastState(w.out);
         const nlohmann::json* stall = Entry(state, 1, "stallDatas", "1001");
         ASSERT_TRUE(stall) << w.out;
         EXPECT_EQ((*stall)["status"], 2);
         EXPECT_EQ((*stall)["level"], 1);
       }},
      {"mini-game", "guide_quickspot.txt", {"--open-level", "1"}, {"QuickSpotGuide1"}, {"MainPanel/LevelBtn"},
       "states 3 1 1 3 1 3 1 1 1 1",
       "screens\ntap " + kCanvas + "LevelSelectPopup/CloseBtn\nadvance 1\n",
       [](const Walk& w) {
         const std::vector<std::string> shown = ScreensAfter(w.out, "no tutorial running", w.ended);
         ASSERT_FALSE(shown.empty()) << w.out;
         EXPECT_EQ(shown.front(), "LevelSelectPopup") << w.out;
       }},
      {"second map", "guide_map.txt", {}, {"MapGuide1", "MapGuide2"},
       {"MainPanel/ChildrenPlaygroundBtn", "Scene02/SceneButton"}, "states 3 1 1 3 1 3 3 1 3 3", "screens\nstatus\nstate\n",
       [](const Walk& w) {
         const std::vector<std::string> shown = ScreensAfter(w.out, "no tutorial running", w.ended);
         ASSERT_FALSE(shown.empty()) << w.out;
         EXPECT_EQ(shown.front(), "MainPanel") << "the map screen closed on the way";
         EXPECT_TRUE(Shows(w.out.substr(w.ended), ", map 2, ")) << w.out;
         const nlohmann::json state = LastState(w.out);
         bool unlocked = false, current = false;
         for (const auto& m : state["mapDatas"])
           if (m["mapIndex"] == 2) unlocked = m["isUnlock"], current = m["isCurrentMap"];
         EXPECT_TRUE(unlocked) << w.out;
         EXPECT_TRUE(current) << w.out;
       }},
      {"hospitality", "guide_hospitality.txt", {}, {"HospitalityGuide1", "HospitalityGuide2"},
       {"MainPanel/WelcomeBtn", "SetupPanel/SetupButton"}, "states 3 1 1 3 1 3 3 1 1 3",
       "screens\ndump " + postRow + "AdPanel/CountdownText\nstate\ntap " + kCanvas + "HospitalityPopup/CloseButton\nadvance 1\n",
       [&](const Walk& w) {
         // The set-up keeps its screen open and its two hours count down.
         const std::vector<std::string> shown = ScreensAfter(w.out, "no tutorial running", w.ended);
         ASSERT_FALSE(shown.empty()) << w.out;
         EXPECT_EQ(shown.front(), "HospitalityPopup") << w.out;
         EXPECT_TRUE(std::regex_search(w.out.substr(w.ended), std::regex(R"(CountdownText : RectTransform, Text\["剩余01:59:5\d"\])")))
             << w.out;
         const nlohmann::json state = LastState(w.out);
         const nlohmann::json* post = Entry(state, 1, "hospitalityDatas", "1001");
         ASSERT_TRUE(post) << w.out;
         EXPECT_EQ((*post)["status"], 2);
         EXPECT_NEAR((*post)["countdown"].get<double>(), 2 * 3600, 5) << "arrangeTimes 2 hours, a few seconds gone";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Walk w = FollowTheHand(c.state, c.options, c.after + kMainAnswers);
    ASSERT_EQ(w.code, 0) << w.err;
    EXPECT_EQ(w.err.find("error"), std::string::npos) << w.err;
    EXPECT_EQ(w.steps, c.steps) << w.out;
    ASSERT_EQ(w.hands.size(), c.hands.size()) << w.out;
    for (size_t i = 0; i < c.hands.size(); ++i) EXPECT_TRUE(w.hands[i].ends_with(c.hands[i])) << w.hands[i];
    ASSERT_NE(w.ended, std::string::npos) << w.out;
    // The tutorial is finished in the player's record, the others as they were.
    const size_t states = w.out.rfind("\nstates ", w.ended);
    ASSERT_NE(states, std::string::npos) << w.out;
    EXPECT_EQ(w.out.substr(states + 1, c.statesAfter.size()), c.statesAfter);
    c.effect(w);
    // The main screen is on top, free of any mask, and opens the device screen.
    const std::string main = "tapped " + host_test::kMain + "DeviceBtn";
    EXPECT_TRUE(Shows(w.out.substr(w.ended), "\n" + main + "\n")) << w.out.substr(w.ended);
    const std::vector<std::string> opened = ScreensAfter(w.out, main, w.ended);
    ASSERT_FALSE(opened.empty()) << w.out.substr(w.ended);
    EXPECT_EQ(opened.front(), "DevicePopup");
    for (const auto& s : opened) EXPECT_NE(s, "GuideMaskPopup");
    EXPECT_TRUE(Shows(w.out.substr(w.out.rfind(main)), "no tutorial running")) << "no tutorial came back";
  }
}

TEST(FeatureGuideWalkthroughBTest, WithTheMiniGameOffItsPendingTutorialNeverStarts) {
  const Walk w = FollowTheHand("guide_quickspot.txt", {"--open-level", "0"}, "advance 5\nguide\n" + kMainAnswers);
  ASSERT_EQ(w.code, 0) << w.err;
  EXPECT_TRUE(w.steps.empty()) << w.out;
  ASSERT_NE(w.ended, std::string::npos) << w.out;
  EXPECT_TRUE(Shows(w.out, "states 3 1 1 3 1 2 1 1 1 1")) << "still pending: " << w.out;
  EXPECT_TRUE(Shows(w.out, "\ntapped " + host_test::kMain + "DeviceBtn\n")) << w.out;
}
