// The facility screens through the console, driven by taps only: the environment, stall and
// hospitality screens by a new player who plays until mission 1011 or the score opens them, the
// training screen (mission 1087, hours of play away) from a stored player state that has just
// reached it. What the player sees is what the console prints, and the currencies, the player data
// and the park's objects change as the tables say.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <map>
#include <regex>
#include <sstream>

#include "host/host_run.h"

namespace {

using host_test::DumpOf;
using host_test::HostRun;
using host_test::kClaimMission;
using host_test::kEnter;
using host_test::kMain;
using host_test::Entry;
using host_test::LastState;

const std::string kCanvas = "GameController/Canvas/";

HostRun RunFrom(const std::string& state, const std::string& script) {
  return host_test::RunHost({"--fps", "30", "--player-state", host_test::PlayerStateFile(state)}, script);
}

// A new player's run; every crossing takes 1 s, so the fees pay for a device in about 40 s.
HostRun RunNew(const std::string& script) { return host_test::RunHost({"--fps", "30", "--in-review", "1"}, script); }

// Devices first .. first+count-1 in the order the device screen offers them, gate by gate (0 is
// gate 1's first, which a new player owns), each bought 40 s after the one before; every purchase
// prints a status line.
std::string BuyDevices(int first, int count) {
  std::string script;
  for (int n = first; n < first + count; ++n) script += "advance 40\n" + host_test::BuyDevice(1 + n / 8, 1 + n % 8);
  return script;
}

// The fields of a status line ("banknotes N, diamonds N, score N, map N, ... crossings N (fees N), ..."),
// each read by its name; a field the line lacks stays -1.
struct Status {
  long banknotes = -1, diamonds = -1, score = -1, fees = -1;
  // Banknotes moved by anything but crossing fees since the earlier line.
  long NonFeeChangeSince(const Status& before) const { return banknotes - before.banknotes - (fees - before.fees); }
};

Status ParseStatus(const std::string& line) {
  static const std::regex field(R"(([a-z]+) (-?\d+))");
  std::map<std::string, long> named;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), field); it != std::sregex_iterator(); ++it)
    named.emplace((*it)[1], std::stol((*it)[2]));
  auto read = [&named](const char* name) {
    auto f = named.find(name);
    return f == named.end() ? -1L : f->second;
  };
  return {read("banknotes"), read("diamonds"), read("score"), read("fees")};
}

// Every status line of the output, in order.
std::vector<Status> StatusLines(const std::string& out) {
  std::vector<Status> all;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("banknotes ", 0) == 0 && line.find("(fees ") != std::string::npos) all.push_back(ParseStatus(line));
  return all;
}

bool Shows(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

// The open screens, topmost first, that the `screens` command after the tap at `tapped` printed
// (the scripts follow it with a status line).
std::vector<std::string> ScreensAfter(const std::string& out, size_t tapped) {
  std::vector<std::string> names;
  if (tapped == std::string::npos) return names;
  std::istringstream lines(out.substr(out.find('\n', tapped) + 1));
  for (std::string line; std::getline(lines, line) && line.rfind("banknotes", 0) != 0;) names.push_back(line);
  return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A new player buys `before` devices, then one more, whose score shows the main screen's button;
// the button is dumped after each of the two steps, then the scene object.
std::string ButtonAtScoreScript(int before, const std::string& button, const std::string& object) {
  return std::string(kEnter) + BuyDevices(1, before) + "dump " + kMain + button + "\n" + BuyDevices(before + 1, 1) +
         "dump " + kMain + button + "\ndump " + object + "\n";
}

// That script's status lines and dumps: the button hidden at the score of `before` devices, shown
// from the score of one more.
void ExpectButtonFromScore(const std::string& out, const std::vector<Status>& st, int before, long scoreBefore,
                           long score, const std::string& button) {
  EXPECT_EQ(st[static_cast<size_t>(before - 1)].score, scoreBefore);
  EXPECT_EQ(st[static_cast<size_t>(before)].score, score);
  EXPECT_TRUE(Shows(out, kMain + button + "\n  " + button + " (inactive)")) << "hidden at score " << scoreBefore;
  EXPECT_TRUE(Shows(out, kMain + button + "\n  " + button + " : ")) << "shown from score " << score;
}

}  // namespace

// From the employee mission's end to mission 1011, every mission claimed as it is done: 1006 the
// banknotes earned in the ten minutes before, 1007 gate 1's last devices, 1008 an advertising
// contract signed, 1009 gate 2's first devices, 1010 the fashionista unlocked.
std::string ToEnvironmentMissionScript() {
  const std::string adv = kCanvas + "AdvertisingPopup/";
  const std::string offer = kCanvas + "AdvertisingInvestmentPopup/ScrollView/Viewport/Content/AdvertisingInvestmentItem1/";
  const std::string card = kCanvas + "TouristChartPopup/MainArea/ScrollView/Viewport/Content/TouristDetail1004/";
  std::string script = host_test::ToEmployeeMissionScript() + host_test::HireAndUpgradeScript(true);
  script += kClaimMission;  // 1006
  script += host_test::BuyDevice(1, 7) + host_test::BuyDevice(1, 8) + kClaimMission;  // 1007
  script += "tap " + kMain + "AdvertisingBtn\nadvance 1\ntap " + adv +
            "DataScrollView/Viewport/Content/AdvertisingItem1/UnlockButton\nadvance 1\ntap " + kCanvas +
            "AdvertisingUnlockPopup/ConfirmButton\nadvance 1\ntap " + kMain + "AdvertisingBtn\nadvance 1\ntap " + adv +
            "ViewButton\nadvance 1\ntap " + offer + "ContractButton\nadvance 1\ntap " + adv + "CloseButton\nadvance 1\n" +
            kClaimMission;  // 1008
  script += "advance 60\n" + host_test::BuyDevice(2, 1) + "advance 60\n" + host_test::BuyDevice(2, 2) + kClaimMission;  // 1009
  script += "dump " + kMain + "EnvironmentBtn\n";
  script += "tap " + kMain + "CustomerBottomFrame/TouristBtn\nadvance 1\ntap " + card + "UnlockArea/UnlockBtn\nadvance 1\n" +
            "tap " + kCanvas + "TouristGetPopup/ConfirmBtn\nadvance 2\n" + kClaimMission;  // 1010
  return script + "state\n";
}

TEST(FacilityWalkthroughTest, ANewPlayerReachesMission1011AndUpgradesThePaintedEntranceToTheTopFromTheEnvironmentScreen) {
  const std::string row = kCanvas + "AmbiencePopup/DataScrollView/Viewport/Content/AmbienceItem1/";
  const std::string door = "SceneArea/MapOne/MapBG/Door";
  std::string script = ToEnvironmentMissionScript() + "status\ndump " + kMain + "EnvironmentBtn\ndump " + door + "\n";
  script += "tap " + kMain + "EnvironmentBtn\nadvance 1\ndump " + row + "UnlockPanel\ntap " + row +
            "UnlockPanel/Button\nadvance 1\ndump " + kCanvas + "AmbienceUnlockPopup\ntap " + kCanvas +
            "AmbienceUnlockPopup/ConfirmButton\nadvance 1\nstatus\n";
  for (int level = 1; level <= 4; ++level)
    script += "dump " + row + "UpgradePanel/Content/Text\ntap " + row + "UpgradePanel/Button\nadvance 1\nstatus\n";
  script += "dump " + row + "LevelImage\ndump " + row + "UpgradePanel\ntap " + kCanvas + "AmbiencePopup/CloseButton\n" +
            "advance 1\ndump " + door + "\nstate\n" + kClaimMission;
  HostRun r = RunNew(script);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  // The button shows once mission 1011 is the current one.
  const size_t reachedAt = r.out.find("\n" + kMain + "EnvironmentBtn\n  EnvironmentBtn : ");
  ASSERT_NE(reachedAt, std::string::npos) << r.out;
  const nlohmann::json reached = LastState(r.out.substr(0, reachedAt));
  ASSERT_EQ(reached["missionData"]["currentID"], "1011") << r.out;
  ASSERT_EQ(reached["ResouceData"]["scoreNum"], 50) << "ten devices";

  EXPECT_TRUE(Shows(r.out.substr(0, reachedAt), kMain + "EnvironmentBtn\n  EnvironmentBtn (inactive)")) << "hidden at 1010";
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "UnlockPanel"), "UnlockPanel : ")) << "score 50 reaches the item's 30";
  EXPECT_TRUE(Shows(DumpOf(r.out, kCanvas + "AmbienceUnlockPopup"), "\"大门彩绘\"")) << r.out;
  // Unlocking is free; each upgrade costs the shown price, the table's price of the level.
  auto st = StatusLines(r.out.substr(r.out.rfind("\n}\n", reachedAt)));
  ASSERT_EQ(st.size(), 7u) << r.out;
  EXPECT_EQ(st[1].NonFeeChangeSince(st[0]), 0);
  const long prices[] = {60, 90, 150, 240};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(Shows(r.out.substr(reachedAt), "Text[\"<color=#786464>" + std::to_string(prices[i]) + "</color>\"]")) << r.out;
    EXPECT_EQ(st[2 + i].NonFeeChangeSince(st[1 + i]), -prices[i]);
  }
  // The top level: its mark and no panel.
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "LevelImage"), "Text[\"<color=#A83422>5</color>\"]")) << r.out;
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "UpgradePanel"), "UpgradePanel (inactive)")) << r.out;
  // The entrance shows the tier of "1001": its doors, without the first title.
  const size_t later = r.out.find("AmbiencePopup/CloseButton");
  const std::string before = DumpOf(r.out, door, reachedAt), after = DumpOf(r.out, door, later);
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

TEST(FacilityWalkthroughTest, AtScore100ANewPlayerSetsUpTheIceCreamStallUpgradesItForAdDiamondsAndTapsItsBubble) {
  const std::string row = kCanvas + "StallPopup/DataScrollView/Viewport/Content/StallItem1/";
  const std::string stall = "SceneArea/MapOne/MapStalls/StallsOne";
  // Nineteen devices give score 95, the twentieth 100.
  std::string script = ButtonAtScoreScript(19, "BoothBtn", stall);
  script += "tap " + kMain + "BoothBtn\nadvance 1\ndump " + row + "SetupButton\ntap " + row +
            "SetupButton\nadvance 1\nscreens\nstatus\ndump " + stall + "\n";
  // No diamonds yet: the upgrade opens the diamonds-for-ads popup; one ad gives 20 and closes it.
  script += "tap " + kMain + "BoothBtn\nadvance 1\ndump " + row + "UpgradeButton\ntap " + row +
            "UpgradeButton\nadvance 1\nscreens\nstatus\ntap " + kCanvas + "DiamondGainPopup/ReceiveBtn\nadvance 1\n" +
            "screens\nstatus\nadvance 1\ndump " + row + "UpgradeButton\ntap " + row +
            "UpgradeButton\nadvance 1\nstatus\nstate\n";
  // The bubble comes 60 counted seconds after the set-up; it is tapped before the timer's 5 s.
  script += "advance 56\ndump " + stall + "/BubbleAnimation\nadvance 2\ndump " + stall + "/BubbleAnimation\ntap " + stall +
            "/BubbleAnimation\nadvance 0.5\nstatus\ndump " + stall + "/BubbleAnimation\nadvance 10\nstatus\n";
  HostRun r = RunNew(script);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

  auto st = StatusLines(r.out);
  ASSERT_EQ(st.size(), 26u) << r.out;
  ExpectButtonFromScore(r.out, st, 19, 95, 100, "BoothBtn");
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "SetupButton"), "Text[\"摆摊\"]")) << r.out;
  // The set-up is free and closes the screen; the stall stands with its first art and stars.
  const Status& setUp = st[20];
  EXPECT_EQ(setUp.NonFeeChangeSince(st[19]), 0);
  const size_t setUpAt = r.out.find("tapped " + row + "SetupButton");
  ASSERT_NE(setUpAt, std::string::npos) << r.out;
  EXPECT_FALSE(Has(ScreensAfter(r.out, setUpAt), "StallPopup")) << r.out;
  EXPECT_TRUE(Has(ScreensAfter(r.out, setUpAt), "MainPanel")) << r.out;
  const std::string before = DumpOf(r.out, stall), after = DumpOf(r.out, stall, setUpAt);
  EXPECT_TRUE(Shows(before, "Stall (inactive)")) << before;
  EXPECT_TRUE(Shows(before, "    Frame : ")) << before;
  EXPECT_TRUE(Shows(after, "    Stall : SpriteRenderer[sprite StallLv1 ")) << after;
  EXPECT_TRUE(Shows(after, "    Frame (inactive)")) << after;
  EXPECT_TRUE(Shows(after, "    LeftStarAnim : ")) << after;
  // Short of the 10 diamonds: the price is red, the tap opens the ad popup and charges nothing.
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "UpgradeButton", setUpAt), "Text[\"<color=#b80909>10</color>\"]")) << r.out;
  const size_t refused = r.out.find("tapped " + row + "UpgradeButton");
  ASSERT_FALSE(ScreensAfter(r.out, refused).empty()) << r.out;
  EXPECT_EQ(ScreensAfter(r.out, refused).front(), "DiamondGainPopup") << r.out;
  EXPECT_EQ(st[21].diamonds, 0);
  EXPECT_EQ(st[22].diamonds, 20) << "the ad's diamonds";
  const size_t ad = r.out.find("tapped " + kCanvas + "DiamondGainPopup/ReceiveBtn");
  ASSERT_FALSE(ScreensAfter(r.out, ad).empty()) << r.out;
  EXPECT_EQ(ScreensAfter(r.out, ad).front(), "StallPopup") << "the ad closed its popup: " << r.out;
  // With them the price is white, and the upgrade costs the 10.
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "UpgradeButton", refused + 1), "Text[\"<color=#ffffff>10</color>\"]")) << r.out;
  EXPECT_EQ(st[23].diamonds, 10);
  const nlohmann::json state = LastState(r.out);
  const nlohmann::json* rec = Entry(state, 1, "stallDatas", "1001");
  ASSERT_TRUE(rec) << r.out;
  EXPECT_EQ((*rec)["level"], 2);
  EXPECT_EQ((*rec)["status"], 2);
  // The bubble shows, the tap collects it at once with the level-2 income of 85, and it is paid once.
  EXPECT_TRUE(Shows(r.out, stall + "/BubbleAnimation\n  BubbleAnimation : ")) << r.out;
  EXPECT_TRUE(Shows(r.out, "tapped " + stall + "/BubbleAnimation (the collider under the touch)\n")) << r.out;
  EXPECT_EQ(st[24].NonFeeChangeSince(st[23]), 85) << "paid by the tap, before the timer";
  EXPECT_TRUE(Shows(r.out, "BubbleAnimation\n  BubbleAnimation (inactive)")) << r.out;
  EXPECT_EQ(st[25].NonFeeChangeSince(st[24]), 0) << "the timer finds no bubble";
}

TEST(FacilityWalkthroughTest, AtScore120ANewPlayerSetsUpTheEntranceGreeterSpeedsItUpByTwoAdsAndCompletesIt) {
  const std::string row = kCanvas + "HospitalityPopup/DataScrollView/Viewport/Content/HospitalityItem1/";
  const std::string greeter = "SceneArea/MapOne/MapGreetGuests/MapGreetGuestsOne";
  // Twenty-three devices give score 115, the twenty-fourth 120.
  std::string script = ButtonAtScoreScript(23, "WelcomeBtn", greeter);
  script += "tap " + kMain + "WelcomeBtn\nadvance 1\ndump " + row + "SetupPanel\ntap " + row +
            "SetupPanel/SetupButton\nadvance 1\nscreens\nstatus\ndump " + row + "AdPanel/CountdownText\ndump " + greeter +
            "\n";
  script += "tap " + row + "AdPanel/AdButton\nadvance 1\ndump " + row + "AdPanel/CountdownText\ntap " + row +
            "AdPanel/AdButton\nadvance 1\ndump " + row + "AdPanel\ndump " + row + "CompletedButton\ntap " + row +
            "CompletedButton\nadvance 1\nscreens\nstatus\nstate\n";
  HostRun r = RunNew(script);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

  auto st = StatusLines(r.out);
  ASSERT_EQ(st.size(), 26u) << r.out;
  ExpectButtonFromScore(r.out, st, 23, 115, 120, "WelcomeBtn");
  EXPECT_TRUE(Shows(DumpOf(r.out, row + "SetupPanel"), "Text[\"2小时完成\"]")) << r.out;
  EXPECT_TRUE(Shows(DumpOf(r.out, greeter), "GreetGuest (inactive)")) << "no greeter before the set-up";
  // The set-up is free and keeps the screen open; the 2 hours count down and the greeter stands.
  EXPECT_EQ(st[24].NonFeeChangeSince(st[23]), 0);
  EXPECT_EQ(st[24].diamonds, st[23].diamonds);
  const size_t setUp = r.out.find("tapped " + row + "SetupPanel/SetupButton");
  ASSERT_NE(setUp, std::string::npos) << r.out;
  ASSERT_FALSE(ScreensAfter(r.out, setUp).empty()) << r.out;
  EXPECT_EQ(ScreensAfter(r.out, setUp).front(), "HospitalityPopup") << "the screen stays open on top";
  EXPECT_TRUE(Shows(r.out, "CountdownText : RectTransform, Text[\"剩余01:59:59\"]")) << r.out;
  EXPECT_TRUE(Shows(DumpOf(r.out, greeter, setUp), "    GreetGuest : ")) << r.out;
  // Each ad takes an hour off; after the second the completion button replaces the ad panel.
  EXPECT_TRUE(Shows(r.out, "CountdownText : RectTransform, Text[\"剩余00:59:58\"]")) << r.out;
  EXPECT_TRUE(Shows(r.out, row + "AdPanel\n  AdPanel (inactive)")) << r.out;
  EXPECT_TRUE(Shows(r.out, row + "CompletedButton\n  CompletedButton : ")) << r.out;
  // Completing closes the screen; the post is completed and counts for the crossings.
  const size_t done = r.out.find("tapped " + row + "CompletedButton");
  ASSERT_NE(done, std::string::npos) << r.out;
  EXPECT_FALSE(Has(ScreensAfter(r.out, done), "HospitalityPopup")) << r.out;
  EXPECT_TRUE(Has(ScreensAfter(r.out, done), "MainPanel")) << r.out;
  EXPECT_EQ(st[25].NonFeeChangeSince(st[24]), 0);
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
