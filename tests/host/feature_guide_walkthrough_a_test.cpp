// The advertising, environment, employee and training tutorials at the console, with tutorials on,
// each from a stored player who has just unlocked the feature: the player asks `guide` where the
// hand points, taps there and lets time run until no tutorial runs; then the player data shows
// what the tutorial did, and the main screen answers taps with no blocker left over it.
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

const std::string kCanvas = "GameController/Canvas/";

// Follows the hand from the main screen, then types the closing script once.
class Follower {
 public:
  Follower(const std::ostringstream& out, std::string after) : out_(out), after_(std::move(after)) {}

  std::string Next() {
    const std::string said = out_.str().substr(seen_);
    seen_ = out_.str().size();
    if (++lines_ > 200) return "";  // a player who got nowhere gives up
    switch (phase_) {
      case Phase::Enter:
        phase_ = Phase::Follow;
        return std::string(host_test::kEnter) + "guide\n";
      case Phase::Follow: {
        if (said.find("no tutorial running") != std::string::npos) {
          phase_ = Phase::Done;
          return after_;
        }
        static const std::regex step(R"(step (\S+))"), hand(R"(\nhand over (\S+))"), tap(R"(\ntap (\S+)\n)");
        std::smatch m;
        if (std::regex_search(said, m, step) && (steps.empty() || steps.back() != m[1])) {
          steps.push_back(m[1]);
          hands.push_back(std::regex_search(said, m, hand) ? m[1].str() : "");
        }
        if (std::regex_search(said, m, tap)) return "tap " + m[1].str() + "\nadvance 1\nguide\n";
        return "advance 1\nguide\n";  // between steps
      }
      case Phase::Done:
        return "";
    }
    return "";
  }

  std::vector<std::string> steps;  // the steps `guide` showed, in order, each once
  std::vector<std::string> hands;  // for each, the control its hand pointed at

 private:
  enum class Phase { Enter, Follow, Done };
  const std::ostringstream& out_;
  std::string after_;
  size_t seen_ = 0;
  int lines_ = 0;
  Phase phase_ = Phase::Enter;
};

struct Walk {
  int code;
  std::string out, err;
  std::vector<std::string> steps, hands;
  std::string tutorialOut;  // what the console printed up to the end of the tutorial
  std::string afterOut;     // and from there on
};

// `after` runs once `guide` says no tutorial runs.
Walk FollowFrom(const std::string& stateFile, const std::string& after) {
  game::ResetGameForTests();
  std::ostringstream out, err;
  Follower follower(out, after);
  host_test::Typist typist([&] { return follower.Next(); });
  std::istream in(&typist);
  const int code = host::Main({"--script", "-", "--save-path", ":memory:", "--fps", "30", "--open-guide", "1",
                               "--player-state", host_test::PlayerStateFile(stateFile)},
                              in, out, err);
  game::ResetGameForTests();
  Walk w{code, out.str(), err.str(), follower.steps, follower.hands, {}, {}};
  const size_t end = w.out.find("no tutorial running");
  w.tutorialOut = w.out.substr(0, end);
  if (end != std::string::npos) w.afterOut = w.out.substr(end);
  return w;
}

// The player data of the first `state` command in `out`.
nlohmann::json FirstState(const std::string& out) {
  const size_t from = out.find("\n{\n");
  const size_t to = from == std::string::npos ? from : out.find("\n}\n", from);
  if (to == std::string::npos) return {};
  return nlohmann::json::parse(out.substr(from + 1, to - from + 2), nullptr, false);
}

const nlohmann::json* Entry(const nlohmann::json& state, int map, const char* list, const std::string& id) {
  if (!state.contains("mapDatas")) return nullptr;
  for (const auto& m : state["mapDatas"])
    if (m["mapIndex"] == map)
      for (const auto& e : m[list])
        if (e["id"] == id) return &e;
  return nullptr;
}

std::vector<std::string> Steps(const std::string& folder, size_t count) {
  std::vector<std::string> names;
  for (size_t i = 1; i <= count; ++i) names.push_back(folder + std::to_string(i));
  return names;
}

// The open screens, topmost first, printed by the `screens` command that follows `marker`.
std::vector<std::string> ScreensAfter(const std::string& out, const std::string& marker, size_t from = 0) {
  std::vector<std::string> names;
  const size_t at = from == std::string::npos ? from : out.find(marker, from);
  if (at == std::string::npos) return names;
  std::istringstream lines(out.substr(out.find('\n', at + 1) + 1));
  for (std::string line; std::getline(lines, line) && !line.empty() && line.find(' ') == std::string::npos;)
    names.push_back(line);
  return names;
}

// After the tutorial: the player data, the screens and what the case looks at (`look`); the
// screen the tutorial ended on is closed (`endClose`, when it ended on one); then a tap on the
// device button and one on the feature's own button, each answered by its screen on top, closed
// again.
std::string AfterScript(const std::string& look, const std::string& endClose, const std::string& featureButton,
                        const std::string& featureClose) {
  const std::string main = host_test::kMain;
  std::string s = "state\nstatus\nscreens\nguide\n" + look;
  if (!endClose.empty()) s += "tap " + endClose + "\nadvance 1\nscreens\n";
  return s + "tap " + main + "DeviceBtn\nadvance 1\nscreens\ntap " + kCanvas + "DevicePopup/CloseButton\nadvance 1\n" +
         "tap " + main + featureButton + "\nadvance 1\nscreens\ntap " + featureClose + "\nadvance 1\nscreens\n";
}

struct Case {
  const char* state;
  std::string folder;
  std::vector<std::string> hands;  // per step, the tail of the control its hand points at
  const char* guideField;          // of guideData
  std::string button, close;  // the feature's button on the main screen, its screen's close button
  const char* screen;         // the feature's screen
  const char* endsOn;         // the screen on top when the tutorial has ended
  std::string look;           // commands run once it has ended, before any tap
  std::function<void(const Walk&, const nlohmann::json&)> effect;
};

TEST(FeatureGuideWalkthroughATest, FromAJustUnlockedFeatureThePlayerFollowsTheHandToTheEndAndTheMainScreenIsFree) {
  const std::string cultivateList = kCanvas + "CultivatePopup/CultivateScrollView/Viewport/Content";
  const Case cases[] = {
      {"guide_advertising.txt", "AdvertisingGuide",
       {"MainPanel/AdvertisingBtn", "AdvertisingItem1/UnlockButton", "AdvertisingUnlockPopup/ConfirmButton",
        "MainPanel/AdvertisingBtn", "AdvertisingPopup/ViewButton", "AdvertisingInvestmentPopup/AdButton",
        "AdvertisingInvestmentItem1/ContractButton", "AdvertisingPopup/CloseButton"},
       "advertisingSystemGuide", "AdvertisingBtn", kCanvas + "AdvertisingPopup/CloseButton", "AdvertisingPopup",
       "MainPanel", "",
       [](const Walk& w, const nlohmann::json& s) {
         // Board 1 of map 1 unlocked and the tutorial's grade-4 offer (map 1's first, "1004") signed:
         // mission 1008 is done.
         const nlohmann::json* board = Entry(s, 1, "advertisingDatas", "1001");
         ASSERT_TRUE(board) << w.out;
         EXPECT_EQ((*board)["status"], 2);
         EXPECT_EQ((*board)["contractId"], "1004");
         EXPECT_EQ(s["totalAdNum"], 1);
         EXPECT_EQ(s["missionData"]["isFinish"], true);
       }},
      {"guide_environment.txt", "AmbienceGuide",
       {"MainPanel/EnvironmentBtn", "AmbienceItem1/UnlockPanel/Button", "AmbienceUnlockPopup/ConfirmButton",
        "AmbienceItem1/UpgradePanel/Button", "AmbiencePopup/CloseButton"},
       "ambienceSystemGuide", "EnvironmentBtn", kCanvas + "AmbiencePopup/CloseButton", "AmbiencePopup", "MainPanel", "",
       [](const Walk& w, const nlohmann::json& s) {
         // The painted entrance unlocked for free, then upgraded once for its 60 banknotes.
         const nlohmann::json* item = Entry(s, 1, "ambienceDatas", "1001");
         ASSERT_TRUE(item) << w.out;
         EXPECT_EQ((*item)["status"], 2);
         EXPECT_EQ((*item)["level"], 2);
         static const std::regex status(R"(\nbanknotes (\d+), .*\(fees (\d+)\))");
         std::smatch m;
         ASSERT_TRUE(std::regex_search(w.afterOut, m, status)) << w.afterOut;
         EXPECT_EQ(std::stol(m[1]) - std::stol(m[2]), 3179 - 60);
       }},
      {"guide_employee.txt", "EmployeeGuide",
       {"MainPanel/EmployeeBtn", "EmployeeDetail1001/UnlockArea/UnlockBtn", "EmployeeGetPopup/ConfirmBtn"},
       "employeeSystemGuide", "EmployeeBtn", kCanvas + "EmployeePopup/MainArea/CloseBtn", "EmployeePopup",
       "MainPanel", "",
       [](const Walk& w, const nlohmann::json& s) {
         // Gate 1's employee hired at level 1; no other.
         const nlohmann::json* first = Entry(s, 1, "employeeDatas", "1001");
         const nlohmann::json* second = Entry(s, 1, "employeeDatas", "1002");
         ASSERT_TRUE(first && second) << w.out;
         EXPECT_EQ((*first)["isUnlock"], true);
         EXPECT_EQ((*first)["level"], 1);
         EXPECT_EQ((*second)["isUnlock"], false);
       }},
      {"guide_training.txt", "CultivateGuide", {"MainPanel/TrainingBtn"}, "cultivateSystemGuide", "TrainingBtn",
       kCanvas + "CultivatePopup/CloseBtn", "CultivatePopup", "CultivatePopup", "dump " + cultivateList + "\n",
       [&](const Walk& w, const nlohmann::json&) {
         // The training screen it opened lists map 1's two top-level employees.
         const size_t at = w.afterOut.find("\n" + cultivateList + "\n");
         ASSERT_NE(at, std::string::npos) << w.afterOut;
         const std::string list = w.afterOut.substr(at, w.afterOut.find("\ntapped", at) - at);
         EXPECT_NE(list.find("CultivateDetail1001 : "), std::string::npos) << list;
         EXPECT_NE(list.find("CultivateDetail1002 : "), std::string::npos) << list;
         EXPECT_EQ(list.find("CultivateDetail1003"), std::string::npos) << list;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    const std::string endClose = std::string(c.endsOn) == "MainPanel" ? "" : c.close;
    const Walk w = FollowFrom(c.state, AfterScript(c.look, endClose, c.button, c.close));
    ASSERT_EQ(w.code, 0) << w.err;
    EXPECT_EQ(w.err.find("error"), std::string::npos) << w.err;
    EXPECT_EQ(w.err.find("指引中断"), std::string::npos) << "the chain stopped: " << w.err;
    EXPECT_EQ(w.steps, Steps(c.folder, c.hands.size()))
        << w.tutorialOut.substr(w.tutorialOut.size() > 6000 ? w.tutorialOut.size() - 6000 : 0);
    // Each hand lay over the real control of its step.
    ASSERT_EQ(w.hands.size(), c.hands.size()) << w.tutorialOut;
    for (size_t i = 0; i < c.hands.size(); ++i)
      EXPECT_TRUE(w.hands[i].ends_with(c.hands[i])) << w.steps[i] << ": " << w.hands[i];
    ASSERT_FALSE(w.afterOut.empty()) << w.out;
    const nlohmann::json state = FirstState(w.afterOut);
    ASSERT_TRUE(state.is_object()) << w.afterOut;
    EXPECT_EQ(state["guideData"][c.guideField], 3);
    c.effect(w, state);
    // No tutorial left running, nothing over the main screen, and it answers taps.
    EXPECT_NE(w.afterOut.find("\nno tutorial running"), std::string::npos) << w.afterOut;
    const auto top = ScreensAfter(w.afterOut, "\nbanknotes");
    ASSERT_FALSE(top.empty()) << w.afterOut;
    EXPECT_EQ(top.front(), c.endsOn) << w.afterOut;
    for (const auto& name : top) EXPECT_EQ(name.find("Guide"), std::string::npos) << name;
    if (!endClose.empty()) {
      const auto back = ScreensAfter(w.afterOut, "tapped " + endClose);
      ASSERT_FALSE(back.empty()) << w.afterOut;
      EXPECT_EQ(back.front(), "MainPanel") << w.afterOut;
    }
    const auto device = ScreensAfter(w.afterOut, "tapped " + host_test::kMain + "DeviceBtn");
    ASSERT_FALSE(device.empty()) << w.afterOut;
    EXPECT_EQ(device.front(), "DevicePopup") << w.afterOut;
    const auto feature = ScreensAfter(w.afterOut, "tapped " + host_test::kMain + c.button);
    ASSERT_FALSE(feature.empty()) << w.afterOut;
    EXPECT_EQ(feature.front(), c.screen) << w.afterOut;
    const auto closed =
        ScreensAfter(w.afterOut, "tapped " + c.close, w.afterOut.rfind("tapped " + host_test::kMain + c.button));
    ASSERT_FALSE(closed.empty()) << w.afterOut;
    EXPECT_EQ(closed.front(), "MainPanel") << w.afterOut;
  }
}

}  // namespace
