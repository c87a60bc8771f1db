// The facility screens through the console, driven by taps only, each from a stored player state
// that has just reached the feature: what the player sees is what the console prints, and the
// currencies, the player data and the park's objects change as the tables say.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "host/host_run.h"

namespace {

using host_test::HostRun;
using host_test::kClaimMission;
using host_test::kEnter;
using host_test::kMain;

const std::string kCanvas = "GameController/Canvas/";

HostRun RunFrom(const std::string& state, const std::string& script) {
  return host_test::RunHost({"--fps", "30", "--player-state", host_test::PlayerStateFile(state)}, script);
}

struct Status {
  long banknotes = -1, diamonds = -1, score = -1, fees = -1;
  // Banknotes moved by anything but crossing fees since the earlier line.
  long NonFeeChangeSince(const Status& before) const { return banknotes - before.banknotes - (fees - before.fees); }
};

std::vector<Status> StatusLines(const std::string& out) {
  static const std::regex line(R"(banknotes (-?\d+), diamonds (-?\d+), score (-?\d+), map \d+, .*\(fees (\d+)\))");
  std::vector<Status> all;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    all.push_back({std::stol((*it)[1]), std::stol((*it)[2]), std::stol((*it)[3]), std::stol((*it)[4])});
  return all;
}

// The player data of the last `state` command.
nlohmann::json LastState(const std::string& out) {
  const size_t from = out.rfind("\n{\n");
  const size_t to = from == std::string::npos ? from : out.find("\n}\n", from);
  if (to == std::string::npos) return {};
  return nlohmann::json::parse(out.substr(from + 1, to - from + 2), nullptr, false);
}

const nlohmann::json* Entry(const nlohmann::json& state, int map, const char* list, const std::string& id) {
  for (const auto& m : state["mapDatas"])
    if (m["mapIndex"] == map)
      for (const auto& e : m[list])
        if (e["id"] == id) return &e;
  return nullptr;
}

// The dump of one object: the lines after its path, up to the next command's output.
std::string DumpOf(const std::string& out, const std::string& path, size_t from = 0) {
  const size_t at = out.find(path + "\n", from);
  if (at == std::string::npos) return {};
  size_t end = at + path.size() + 1;
  while (end < out.size() && out[end] == ' ') end = out.find('\n', end) + 1;
  return out.substr(at, end - at);
}

bool Shows(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

}  // namespace

TEST(FacilityWalkthroughTest, FromMission1011ThePaintedEntranceIsUnlockedAndUpgradedToTheTopFromTheEnvironmentScreen) {
  const std::string row = kCanvas + "AmbiencePopup/DataScrollView/Viewport/Content/AmbienceItem1/";
  const std::string door = "SceneArea/MapOne/MapBG/Door";
  std::string script = std::string(kEnter) + "status\ndump " + kMain + "EnvironmentBtn\ndump " + door + "\n";
  script += "tap " + kMain + "EnvironmentBtn\nadvance 1\ndump " + row + "UnlockPanel\ntap " + row +
            "UnlockPanel/Button\nadvance 1\ndump " + kCanvas + "AmbienceUnlockPopup\ntap " + kCanvas +
            "AmbienceUnlockPopup/ConfirmButton\nadvance 1\nstatus\n";
  for (int level = 1; level <= 4; ++level)
    script += "dump " + row + "UpgradePanel/Content/Text\ntap " + row + "UpgradePanel/Button\nadvance 1\nstatus\n";
  script += "dump " + row + "LevelImage\ndump " + row + "UpgradePanel\ntap " + kCanvas + "AmbiencePopup/CloseButton\n" +
            "advance 1\ndump " + door + "\nstate\n" + kClaimMission;
  HostRun r = RunFrom("environment.txt", script);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

  EXPECT_TRUE(Shows(r.out, kMain + "EnvironmentBtn\n  EnvironmentBtn : ")) << "shown from mission 1011";
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "UnlockPanel"), "UnlockPanel : ")) << "score 50 reaches the item's 30";
  EXPECT_TRUE(Shows(DumpOf(r.out, kCanvas + "AmbienceUnlockPopup"), "\"大门彩绘\"")) << r.out;
  // Unlocking is free; each upgrade costs the shown price, the table's price of the level.
  auto st = StatusLines(r.out);
  ASSERT_EQ(st.size(), 7u) << r.out;
  EXPECT_EQ(st[1].NonFeeChangeSince(st[0]), 0);
  const long prices[] = {60, 90, 150, 240};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(Shows(r.out, "Text[\"<color=#786464>" + std::to_string(prices[i]) + "</color>\"]")) << r.out;
    EXPECT_EQ(st[2 + i].NonFeeChangeSince(st[1 + i]), -prices[i]);
  }
  // The top level: its mark and no panel.
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "LevelImage"), "Text[\"<color=#A83422>5</color>\"]")) << r.out;
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "UpgradePanel"), "UpgradePanel (inactive)")) << r.out;
  // The entrance shows the tier of "1001": its doors, without the first title.
  const size_t later = r.out.find("AmbiencePopup/CloseButton");
  const std::string before = DumpOf(r.out, door), after = DumpOf(r.out, door, later);
  EXPECT_TRUE(Shows(before, "    DoorLeftLv1 (inactive)")) << before;
  EXPECT_TRUE(Shows(after, "    DoorLeftLv1 : ")) << after;
  EXPECT_TRUE(Shows(after, "    DoorRightLv1 : ")) << after;
  EXPECT_TRUE(Shows(after, "    DoorTitle (inactive)")) << after;
  // The player data: the item at 5, the mission done; claiming it pays its 300 banknotes.
  const nlohmann::json state = LastState(r.out);
  const nlohmann::json* item = Entry(state, 1, "ambienceDatas", "1001");
  ASSERT_TRUE(item) << r.out;
  EXPECT_EQ((*item)["level"], 5);
  EXPECT_EQ((*item)["status"], 2);
  EXPECT_EQ(state["missionData"]["currentID"], "1011");
  EXPECT_EQ(state["missionData"]["isFinish"], true);
  EXPECT_EQ(st[6].NonFeeChangeSince(st[5]), 300) << "mission 1011";
}

TEST(FacilityWalkthroughTest, AtScore100TheIceCreamStallIsSetUpUpgradedAndItsBubbleCollectedByATap) {
  const std::string row = kCanvas + "StallPopup/DataScrollView/Viewport/Content/StallItem1/";
  const std::string stall = "SceneArea/MapOne/MapStalls/StallsOne";
  std::string script = std::string(kEnter) + "status\ndump " + kMain + "BoothBtn\ndump " + stall + "\n";
  script += "tap " + kMain + "BoothBtn\nadvance 1\ndump " + row + "SetupButton\ntap " + row +
            "SetupButton\nadvance 1\nscreens\nstatus\ndump " + stall + "\n";
  script += "tap " + kMain + "BoothBtn\nadvance 1\ndump " + row + "UpgradeButton\ntap " + row +
            "UpgradeButton\nadvance 1\nstatus\nstate\n";
  // The bubble comes 60 counted seconds after the set-up; it is tapped before the timer's 5 s.
  script += "advance 56\ndump " + stall + "/BubbleAnimation\nadvance 2\ndump " + stall + "/BubbleAnimation\ntap " + stall +
            "/BubbleAnimation\nadvance 0.5\nstatus\ndump " + stall + "/BubbleAnimation\nadvance 10\nstatus\n";
  HostRun r = RunFrom("stall.txt", script);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

  EXPECT_TRUE(Shows(r.out, kMain + "BoothBtn\n  BoothBtn : ")) << "shown from score 100";
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "SetupButton"), "Text[\"摆摊\"]")) << r.out;
  // The set-up is free and closes the screen; the stall stands with its first art and stars.
  auto st = StatusLines(r.out);
  ASSERT_EQ(st.size(), 5u) << r.out;
  EXPECT_EQ(st[1].diamonds, st[0].diamonds);
  EXPECT_EQ(st[1].NonFeeChangeSince(st[0]), 0);
  const size_t setUp = r.out.find("StallItem1/SetupButton\n", r.out.find("tapped"));
  EXPECT_TRUE(Shows(r.out.substr(setUp), "\nMainPanel\nbanknotes")) << "only the main screen is left";
  const std::string before = DumpOf(r.out, stall), after = DumpOf(r.out, stall, setUp);
  EXPECT_TRUE(Shows(before, "Stall (inactive)")) << before;
  EXPECT_TRUE(Shows(before, "    Frame : ")) << before;
  EXPECT_TRUE(Shows(after, "    Stall : SpriteRenderer[sprite StallLv1 ")) << after;
  EXPECT_TRUE(Shows(after, "    Frame (inactive)")) << after;
  EXPECT_TRUE(Shows(after, "    LeftStarAnim : ")) << after;
  // The upgrade costs the table's 10 diamonds (white: they are there).
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "UpgradeButton", setUp), "Text[\"<color=#ffffff>10</color>\"]")) << r.out;
  EXPECT_EQ(st[2].diamonds - st[1].diamonds, -10);
  const nlohmann::json state = LastState(r.out);
  const nlohmann::json* rec = Entry(state, 1, "stallDatas", "1001");
  ASSERT_TRUE(rec) << r.out;
  EXPECT_EQ((*rec)["level"], 2);
  EXPECT_EQ((*rec)["status"], 2);
  // The bubble shows, the tap collects it at once with the level-2 income of 85, and it is paid once.
  EXPECT_TRUE(Shows(r.out, stall + "/BubbleAnimation\n  BubbleAnimation : ")) << r.out;
  EXPECT_TRUE(Shows(r.out, "tapped " + stall + "/BubbleAnimation\n")) << r.out;
  EXPECT_EQ(st[3].NonFeeChangeSince(st[2]), 85) << "paid by the tap, before the timer";
  EXPECT_TRUE(Shows(r.out, "BubbleAnimation\n  BubbleAnimation (inactive)")) << r.out;
  EXPECT_EQ(st[4].NonFeeChangeSince(st[3]), 0) << "the timer finds no bubble";
}

TEST(FacilityWalkthroughTest, AtScore120TheEntranceGreeterIsSetUpSpedUpByTwoAdsAndCompleted) {
  const std::string row = kCanvas + "HospitalityPopup/DataScrollView/Viewport/Content/HospitalityItem1/";
  const std::string greeter = "SceneArea/MapOne/MapGreetGuests/MapGreetGuestsOne";
  std::string script = std::string(kEnter) + "status\ndump " + kMain + "WelcomeBtn\ndump " + greeter + "\n";
  script += "tap " + kMain + "WelcomeBtn\nadvance 1\ndump " + row + "SetupPanel\ntap " + row +
            "SetupPanel/SetupButton\nadvance 1\nscreens\nstatus\ndump " + row + "AdPanel/CountdownText\ndump " + greeter +
            "\nstate\n";
  script += "tap " + row + "AdPanel/AdButton\nadvance 1\ndump " + row + "AdPanel/CountdownText\ntap " + row +
            "AdPanel/AdButton\nadvance 1\ndump " + row + "AdPanel\ndump " + row + "CompletedButton\ntap " + row +
            "CompletedButton\nadvance 1\nscreens\nstatus\nstate\n";
  HostRun r = RunFrom("hospitality.txt", script);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

  EXPECT_TRUE(Shows(r.out, kMain + "WelcomeBtn\n  WelcomeBtn : ")) << "shown from score 120";
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "SetupPanel"), "Text[\"2小时完成\"]")) << r.out;
  EXPECT_TRUE(Shows(DumpOf(r.out, greeter), "GreetGuest (inactive)")) << "no greeter before the set-up";
  // The set-up is free and keeps the screen open; the 2 hours count down and the greeter stands.
  auto st = StatusLines(r.out);
  ASSERT_EQ(st.size(), 3u) << r.out;
  EXPECT_EQ(st[1].NonFeeChangeSince(st[0]), 0);
  EXPECT_EQ(st[1].diamonds, st[0].diamonds);
  const size_t setUp = r.out.find("tapped " + row + "SetupPanel/SetupButton");
  EXPECT_TRUE(Shows(r.out.substr(setUp), "\nHospitalityPopup\nMainPanel\n")) << r.out;
  EXPECT_TRUE(Shows(r.out, "CountdownText : RectTransform, Text[\"剩余01:59:59\"]")) << r.out;
  EXPECT_TRUE(Shows(DumpOf(r.out, greeter, setUp), "    GreetGuest : ")) << r.out;
  // Each ad takes an hour off; after the second the completion button replaces the ad panel.
  EXPECT_TRUE(Shows(r.out, "CountdownText : RectTransform, Text[\"剩余00:59:58\"]")) << r.out;
  EXPECT_TRUE(Shows(r.out, row + "AdPanel\n  AdPanel (inactive)")) << r.out;
  EXPECT_TRUE(Shows(r.out, row + "CompletedButton\n  CompletedButton : ")) << r.out;
  // Completing closes the screen; the post is completed and counts for the crossings.
  const size_t done = r.out.find("tapped " + row + "CompletedButton");
  ASSERT_NE(done, std::string::npos) << r.out;
  EXPECT_TRUE(Shows(r.out.substr(done), "\nMainPanel\nbanknotes")) << r.out;
  EXPECT_EQ(st[2].NonFeeChangeSince(st[1]), 0);
  const nlohmann::json state = LastState(r.out);
  const nlohmann::json* post = Entry(state, 1, "hospitalityDatas", "1001");
  ASSERT_TRUE(post) << r.out;
  EXPECT_EQ((*post)["status"], 4);
  EXPECT_EQ((*post)["countdown"], 0);
  EXPECT_EQ((*post)["isUnlock"], true);
}

TEST(FacilityWalkthroughTest, FromMission1087ATopLevelEmployeeIsTrainedForTwoDiamondsThenMadeAllSForAnAd) {
  const std::string detail = kCanvas + "CultivatePopup/CultivateScrollView/Viewport/Content/CultivateDetail1001/";
  const std::string sub = kCanvas + "CultivateSubPopup/";
  std::string script = std::string(kEnter) + "status\ndump " + kMain + "TrainingBtn\n";
  script += "tap " + kMain + "TrainingBtn\nadvance 1\ndump " + kCanvas + "CultivatePopup/CultivateScrollView/Viewport/Content\n" +
            "tap " + detail + "CultivateBtn\nadvance 1\ndump " + sub + "CultivateBtnArea/NeedDiamondText\ntap " + sub +
            "CultivateBtnArea/CultivateBtn\nadvance 1\nstatus\ndump " + sub + "EntryArea\nstate\n";
  script += "tap " + sub + "CultivateFullLevelBtn\nadvance 1\nstatus\ndump " + sub + "\nstate\ntap " + sub +
            "CloseBtn\nadvance 1\ntap " + kCanvas + "CultivatePopup/CloseBtn\nadvance 1\n" + kClaimMission;
  HostRun r = RunFrom("training.txt", script);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

  EXPECT_TRUE(Shows(r.out, kMain + "TrainingBtn\n  TrainingBtn : ")) << "shown from mission 1087";
  // The two top-level employees of map 1 are listed; the others are below the top level.
  const std::string list = DumpOf(r.out, kCanvas + "CultivatePopup/CultivateScrollView/Viewport/Content");
  EXPECT_TRUE(Shows(list, "CultivateDetail1001 : ")) << list;
  EXPECT_TRUE(Shows(list, "CultivateDetail1002 : ")) << list;
  EXPECT_FALSE(Shows(list, "CultivateDetail1003")) << list;
  EXPECT_TRUE(Shows(list, "Text[\"1号通道\"]")) << list;
  EXPECT_TRUE(Shows(r.out, "NeedDiamondText : RectTransform, Text[\"2\"]")) << r.out;
  // A training costs 2 diamonds and grades every entry.
  auto st = StatusLines(r.out);
  ASSERT_EQ(st.size(), 4u) << r.out;
  EXPECT_EQ(st[1].diamonds - st[0].diamonds, -2);
  const std::string entries = DumpOf(r.out, sub + "EntryArea");
  static const std::regex graded(R"(Text\["<color=#(B93434|2F8BD2|876F6F)>(热情|专注|敏捷|亲和)\[(S|A|B)级\]</color>"\])");
  EXPECT_EQ(std::distance(std::sregex_iterator(entries.begin(), entries.end(), graded), std::sregex_iterator()), 4) << entries;
  // The ad: every entry at S, no diamonds, the buttons and the tip gone, the full mark shown.
  EXPECT_EQ(st[2].diamonds, st[1].diamonds);
  const size_t ad = r.out.find("tapped " + sub + "CultivateFullLevelBtn");
  ASSERT_NE(ad, std::string::npos) << r.out;
  const std::string full = DumpOf(r.out, kCanvas + "CultivateSubPopup", ad);
  for (const char* name : {"热情", "专注", "敏捷", "亲和"})
    EXPECT_TRUE(Shows(full, std::string("Text[\"<color=#B93434>") + name + "[S级]</color>\"]")) << full;
  EXPECT_TRUE(Shows(full, "    CultivateBtnArea (inactive)")) << full;
  EXPECT_TRUE(Shows(full, "    CultivateFullLevelBtn (inactive)")) << full;
  EXPECT_TRUE(Shows(full, "    SSSSImage : ")) << full;
  EXPECT_TRUE(Shows(full, "    Tip (inactive)")) << full;
  const nlohmann::json state = LastState(r.out);
  const nlohmann::json* e = Entry(state, 1, "employeeDatas", "1001");
  ASSERT_TRUE(e) << r.out;
  EXPECT_EQ((*e)["cultivateStatus"], 2);
  ASSERT_EQ((*e)["entryList"].size(), 4u);
  for (const auto& entry : (*e)["entryList"]) EXPECT_EQ(entry["entryLevel"], 2) << entry;
  // Mission 1087 is done: claiming it pays its 40 diamonds.
  EXPECT_EQ(state["missionData"]["isFinish"], true);
  EXPECT_EQ(st[3].diamonds - st[2].diamonds, 40) << "mission 1087";
}
