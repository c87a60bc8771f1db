// The hidden-object mini-game through the console, as a new player reaches it: the score from
// gate devices, the level selection from the main screen, a magnifier level searched prop by
// prop, the reward and the won tourists walking in, and the park screens answering again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "host/host_run.h"

namespace {

const std::string kLevelProps[] = {"100101", "100102", "100103", "100104", "100105",
                                   "100106", "100107", "100108", "100109", "100110"};
const std::string kCard = "GameController/Canvas/LevelSelectPopup/ScrollView/Viewport/Content/LevelSelectDetail1001/";
const std::string kPicture = "LevelScene/LevelOne/";

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from);
  if (a == std::string::npos) return {};
  const size_t b = text.find(to, a + from.size());
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

std::string MiniGameScript() {
  // Score 80 opens the mini-game and its first level: sixteen devices at 5 each, paid by crossings.
  std::string s = std::string(host_test::kEnter);
  for (int d = 2; d <= 8; ++d) s += host_test::BuyDevice(1, d) + "advance 20\n";
  for (int d = 1; d <= 8; ++d) s += host_test::BuyDevice(2, d) + "advance 40\n";
  s += host_test::BuyDevice(3, 1);
  s += "tap " + host_test::kMain + "LevelBtn\nadvance 1\nscreens\ndump " + kCard + "\ntap " + kCard +
       "ChallengeArea/ChallengeBtn\nadvance 1\nscreens\n";
  // Each prop: the magnifier dragged onto it (a long press only moves it), then tapped.
  for (const auto& p : kLevelProps)
    s += "press " + kPicture + "Magnifier/Magnifier " + kPicture + "Bg/DisplayImage/HideImage/Prop" + p +
         " 0.5\nadvance 0.3\npress " + kPicture + "Magnifier/Magnifier 0\nadvance 0.6\n";
  s += "dump GameController/Canvas/LevelPopup/ObtainedBg/ObtainedText\nadvance 1\nscreens\n"
       "dump GameController/Canvas/LevelGetItemPopup/NameText\ntap GameController/Canvas/LevelGetItemPopup/ConfirmBtn\n"
       "advance 5\ndump SceneArea/MapOne/EnterArea\nstatus\nscreens\ntap " +
       host_test::kMain + "DeviceBtn\nadvance 1\nscreens\nstate\n";
  return s;
}

TEST(MinigameWalkthroughTest, AMagnifierLevelIsPlayedFromTheMainScreenAndItsTouristWalksIn) {
  host_test::HostRun r = host_test::RunHost({"--fps", "30", "--in-review", "1"}, MiniGameScript());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  const std::string& out = r.out;
  // The selection: the first card is open with nothing found.
  EXPECT_NE(out.find("LevelSelectPopup\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ProgressText : RectTransform, Text[\"<color=#FF5D16>0</color> /10\"]"), std::string::npos) << out;
  // The challenge closes it and opens the level screen over the picture.
  EXPECT_NE(out.find("tapped " + kCard + "ChallengeArea/ChallengeBtn\nLevelPopup\n"), std::string::npos) << out;
  // Every press reached the magnifier; all ten props were found.
  EXPECT_EQ(Count(out, "pressed " + kPicture + "Magnifier/Magnifier for"), 20);
  EXPECT_NE(out.find("Text[\"已发现<color=#FF0000>10</color>/10\"]"), std::string::npos) << out;
  // The reward names the won tourist.
  const std::string kConfirm = "tapped GameController/Canvas/LevelGetItemPopup/ConfirmBtn";
  const std::string reward = Between(out, "已发现<color=#FF0000>10</color>/10", kConfirm);
  EXPECT_NE(reward.find("LevelGetItemPopup\n"), std::string::npos) << reward;
  EXPECT_NE(reward.find("NameText : RectTransform, Text[\"熊猫\"]"), std::string::npos) << reward;
  // Three to five of them come in at the entrance, most with their light by now; the park's own
  // special spawns, of the one special type now owned, come in too (eight in all under the default seed).
  const std::string walkIn = Between(out, "SceneArea/MapOne/EnterArea\n", "banknotes");
  EXPECT_GE(Count(walkIn, "sprite Special1013"), 3) << walkIn;
  EXPECT_LE(Count(walkIn, "sprite Special1013"), 8) << walkIn;
  EXPECT_GE(Count(walkIn, "TouristLight"), 2) << walkIn;
  // The park screens answer touches again: the device screen opens from the main screen.
  ASSERT_NE(out.find(kConfirm), std::string::npos) << out;
  const std::string after = out.substr(out.find(kConfirm));
  EXPECT_EQ(after.find("LevelPopup"), std::string::npos) << after;
  EXPECT_NE(after.find("tapped " + host_test::kMain + "DeviceBtn\nDevicePopup\n"), std::string::npos) << after;
  // The player's records: the level completed with its ten finds, the tourist owned once.
  const auto state = nlohmann::json::parse(after.substr(after.find("\n{") + 1));
  int owned = 0;
  for (const auto& t : state["tourisDatas"]) owned += t["id"] == "1013";
  EXPECT_EQ(owned, 1);
  ASSERT_EQ(state["quickSpotLevelDatas"].size(), 4u);
  EXPECT_EQ(state["quickSpotLevelDatas"][0]["stateNum"], 1);
  EXPECT_EQ(state["quickSpotLevelDatas"][0]["quickSpotPropDatas"].size(), 10u);
  EXPECT_EQ(state["quickSpotLevelDatas"][1]["stateNum"], 0);
}

}  // namespace

namespace {

TEST(MinigameWalkthroughTest, APressWithoutPathsOrSecondsOrOnNothingIsAOneLineError) {
  host_test::HostRun r = host_test::RunHost({}, "press\npress 1\npress LevelScene soon\npress LevelScene nan\npress LevelScene inf\npress Nope/There 0.5\nstatus\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Count(r.err, "error: press needs PATH [PATH ...] SECONDS"), 5) << r.err;
  EXPECT_EQ(Count(r.err, "error: no active object at 'Nope/There'"), 1) << r.err;
  EXPECT_NE(r.out.find("banknotes"), std::string::npos) << "the game goes on";
}

}  // namespace
