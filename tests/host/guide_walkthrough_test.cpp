// A new player with tutorials on, at the console: each next command is chosen from what the console
// has just printed, as a person would: ask where the hand points, tap there, let time run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/console.h"
#include "host/host_run.h"
#include "host/startup/host_api.h"

namespace {

// The player: enters, then follows the `guide` hand until no tutorial runs; then taps every
// control the main screen lists, closing whatever screen a tap opened.
class Player {
 public:
  Player(const std::ostringstream& out, const std::ostringstream& err) : out_(out), err_(err) {}

  std::string Next() {
    const std::string said = out_.str().substr(seen_);
    seen_ = out_.str().size();
    const std::string complained = err_.str().substr(errSeen_);
    errSeen_ = err_.str().size();
    if (++lines_ > 400) return "";  // a player who got nowhere gives up
    switch (phase_) {
      case Phase::Enter:
        phase_ = Phase::Follow;
        return std::string(host_test::kEnter) + "guide\n";
      case Phase::Follow: {
        std::smatch m;
        if (said.find("no tutorial running") != std::string::npos) {
          phase_ = Phase::Main;
          return "screens\ncontrols\n";  // screens prints the top screen first
        }
        static const std::regex step(R"(step (\S+))"), tap(R"(\ntap (\S+)\n)");
        if (std::regex_search(said, m, step)) steps.push_back(m[1]);
        if (std::regex_search(said, m, tap)) return "tap " + m[1].str() + "\nadvance 1\nguide\n";
        return "advance 1\nguide\n";  // between steps
      }
      case Phase::Main: {
        static const std::regex control(R"((\S+)  (?:button|toggle|control))");
        if (!listed_) {
          listed_ = true;
          mainScreens = said.substr(0, said.find("\n"));
          for (auto it = std::sregex_iterator(said.begin(), said.end(), control); it != std::sregex_iterator(); ++it)
            mainControls.push_back((*it)[1]);
          pending_ = mainControls;
        } else if (awaiting_) {
          // A short path that has come to fit another screen's control too: the player picks the
          // main screen's one from the console's list.
          static const std::regex onMain(R"(\n  (\S*/MainPanel/\S+))");
          std::smatch pick;
          if (complained.find(" fits ") != std::string::npos && std::regex_search(complained, pick, onMain))
            return "tap " + pick[1].str() + "\nadvance 1\ncontrols\n";
          // The answer to the last tap, then a screen it opened is closed again.
          awaiting_ = false;
          answers.push_back(said.substr(0, said.find('\n')));
          static const std::regex close(R"(\n((?:\S*/)?(?:CloseButton|CloseBtn|ClosetBtn))  button)");
          std::smatch m;
          if (std::regex_search(said, m, close)) return "tap " + m[1].str() + "\nadvance 1\n";
        }
        if (pending_.empty()) {
          phase_ = Phase::Done;
          return "state\n";
        }
        const std::string c = pending_.front();
        pending_.erase(pending_.begin());
        awaiting_ = true;
        return "tap " + c + "\nadvance 1\ncontrols\n";
      }
      case Phase::Done:
        return "";
    }
    return "";
  }

  std::vector<std::string> steps;          // the steps `guide` showed, in order
  std::vector<std::string> mainControls;   // what the main screen listed once the tutorial ended
  std::string mainScreens;                 // the top screen then
  std::vector<std::string> answers;        // the console's first line after each of those taps

 private:
  enum class Phase { Enter, Follow, Main, Done };
  const std::ostringstream& out_;
  const std::ostringstream& err_;
  size_t seen_ = 0, errSeen_ = 0;
  int lines_ = 0;
  Phase phase_ = Phase::Enter;
  std::vector<std::string> pending_;
  bool listed_ = false, awaiting_ = false;
};

TEST(GuideWalkthroughTest, ANewPlayerFollowsTheHandToTheFirstTouristAndMissionThenTheMainScreenAnswersEveryTap) {
  game::ResetGameForTests();
  std::ostringstream out, err;
  Player player(out, err);
  host_test::Typist typist([&] { return player.Next(); });
  std::istream in(&typist);
  const int code = host::Main({"--script", "-", "--save-path", ":memory:", "--fps", "30"}, in, out, err);
  game::ResetGameForTests();
  ASSERT_EQ(code, 0) << err.str();
  const std::string said = out.str();

  // Every first-entry step, in order, each once.
  std::vector<std::string> expected;
  for (int i = 1; i <= 21; ++i) expected.push_back("FirstEnterGameGuide" + std::to_string(i));
  std::vector<std::string> seen;
  for (const auto& s : player.steps)
    if (seen.empty() || seen.back() != s) seen.push_back(s);
  EXPECT_EQ(seen, expected) << said.substr(said.size() > 6000 ? said.size() - 6000 : 0);
  // The hand pointed at the real controls on the way.
  for (const char* at : {"hand over MainPanel/DeviceBtn", "DeviceItem2/UpgradeButton", "hand over DeviceUnlockPopup/UnlockButton",
                         "hand over MainPanel/CustomerBottomFrame/TouristBtn", "hand over TouristGetPopup/ConfirmBtn"})
    EXPECT_NE(said.find(at), std::string::npos) << at;
  // Where a step points at a hidden control, the hand lies over the shown one at its place: the
  // mission's claim button (steps 13 and 17) and the tourist card's upgrade button (step 19).
  static const std::regex claim(R"(step FirstEnterGameGuide(13|17)[^\n]*\nhand over MainPanel/MissionArea/FinishButton\n)"),
      upgrade(R"(step FirstEnterGameGuide19[^\n]*\nhand over \S+/UpgradeArea/UpgradeBtn\n)");
  int claims = 0;
  for (auto it = std::sregex_iterator(said.begin(), said.end(), claim); it != std::sregex_iterator(); ++it) ++claims;
  EXPECT_GE(claims, 2) << said;
  EXPECT_TRUE(std::regex_search(said, upgrade)) << said;
  EXPECT_EQ(said.find("UnFinishButton"), std::string::npos) << said;
  EXPECT_EQ(said.find("(not shown)"), std::string::npos) << said;

  // The first new tourist type and the first mission claimed: the player data says so.
  EXPECT_NE(said.find("states 3 1 1 1 1 1 1 1 1 1"), std::string::npos);
  const size_t json = said.rfind("\n{\n");
  ASSERT_NE(json, std::string::npos);
  const auto data = nlohmann::json::parse(said.substr(json + 1));
  EXPECT_EQ(data["guideData"]["firstEnterGameGuide"], 3);
  EXPECT_EQ(data["tourisDatas"].size(), 3u) << "the two starting types and the first new one";
  EXPECT_NE(data["missionData"]["currentID"], "1001") << "the first mission was claimed";

  // The main screen is on top with no mask, and answers every one of its controls.
  EXPECT_EQ(player.mainScreens.find("GuideMaskPopup"), std::string::npos);
  ASSERT_FALSE(player.mainControls.empty());
  for (const char* c : {"DeviceBtn", "TouristBtn", "SetBtn"}) {
    bool listed = false;
    for (const auto& m : player.mainControls) listed |= m.find(c) != std::string::npos;
    EXPECT_TRUE(listed) << c << " is not tappable after the tutorial";
  }
  ASSERT_EQ(player.answers.size(), player.mainControls.size());
  for (size_t i = 0; i < player.answers.size(); ++i)
    EXPECT_EQ(player.answers[i].rfind("tapped GameController/Canvas/MainPanel/", 0), 0u)
        << player.mainControls[i] << ": " << player.answers[i] << "\n" << err.str();
}

}  // namespace
