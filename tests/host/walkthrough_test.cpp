// A new player's sessions through the console, as scripts: what the player sees is what the
// console prints.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "host/host_run.h"

namespace {

using host_test::BuyDevice;
using host_test::HireAndUpgradeScript;
using host_test::kEmployeeRow;
using host_test::ToEmployeeMissionScript;
using host_test::HostRun;
using host_test::kClaimMission;
using host_test::kEnter;
using host_test::kMain;

HostRun RunHost(const std::string& script, std::vector<std::string> args = {}) {
  return host_test::RunHost(std::move(args), script);
}

struct Status {
  long banknotes = -1, diamonds = -1, score = -1, map = -1, crossings = -1, fees = -1;
  std::string lines;  // "1:8 2:3": the queue at each opened gate
  // Banknotes moved by anything but crossing fees since the earlier line.
  long NonFeeChangeSince(const Status& before) const { return banknotes - before.banknotes - (fees - before.fees); }
};

// Every status line of the run, in order.
std::vector<Status> StatusLines(const std::string& out) {
  static const std::regex line(
      R"(banknotes (-?\d+), diamonds (-?\d+), score (-?\d+), map (\d+), walking \d+, queued \d+, crossings (\d+) \(fees (\d+)\), fps [\d.]+, lines([ \d:]*))");
  std::vector<Status> all;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    all.push_back({std::stol(m[1]), std::stol(m[2]), std::stol(m[3]), std::stol(m[4]), std::stol(m[5]), std::stol(m[6]), m[7].str()});
  }
  return all;
}

// The prices the device rows showed, in order.
std::vector<long> ShownPrices(const std::string& out) {
  static const std::regex price(R"(UpgradeButton/Text\n  Text : RectTransform, Text\["<color=#[0-9a-fA-F]+>(\d+)</color>"\])");
  std::vector<long> all;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), price); it != std::sregex_iterator(); ++it)
    all.push_back(std::stol((*it)[1]));
  return all;
}

bool Shows(const std::string& out, const std::string& text) { return out.find(text) != std::string::npos; }

}  // namespace

TEST(WalkthroughTest, TheAgeRatingTipOpensFromTheLoginScreenAndClosesBackToIt) {
  HostRun r = RunHost("advance 1\ncontrols\ntap AgeAppropriateButton\nadvance 1\nscreens\n"
                      "tap AgeAppropriateTipPopup/CloseButton\nadvance 1\nscreens\n" + std::string(kEnter) + "screens\n");
  ASSERT_EQ(r.code, 0) << r.err;
  // Listed among the login screen's controls; the tip then lies over the login screen.
  EXPECT_NE(r.out.find("LoginPanel/AgeAppropriateButton"), std::string::npos) << r.out;
  const size_t opened = r.out.find("\nAgeAppropriateTipPopup\nLoginPanel\n");
  ASSERT_NE(opened, std::string::npos) << r.out;
  const size_t closed = r.out.find("tapped GameController/Canvas/AgeAppropriateTipPopup/CloseButton", opened);
  ASSERT_NE(closed, std::string::npos) << r.out;
  const size_t after = r.out.find("\nLoginPanel\n", closed);
  ASSERT_NE(after, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("AgeAppropriateTipPopup\n", closed), std::string::npos) << "hidden\n" << r.out;
  // The start button under it works as before.
  EXPECT_NE(r.out.find("MainPanel", after), std::string::npos) << r.out;
}

TEST(WalkthroughTest, TheParkEarnsTheCrossingFeesOfTenMinutes) {
  // 30 frames a second keeps the run short; the game itself runs at any rate from 25 up.
  HostRun r = RunHost(std::string(host_test::kEnter) + "status\nadvance 600\nstatus\n", {"--fps", "30"});
  ASSERT_EQ(r.code, 0) << r.err;
  auto st = StatusLines(r.out);
  ASSERT_EQ(st.size(), 2u) << r.out;
  EXPECT_EQ(st[0].map, 1);
  EXPECT_GT(st[1].crossings, 20) << r.out;
  EXPECT_GT(st[1].fees, 0);
  // Nothing is bought, so the banknotes grow by exactly the fees credited.
  EXPECT_EQ(st[1].banknotes - st[0].banknotes, st[1].fees - st[0].fees) << r.out;
}

TEST(WalkthroughTest, GateOnesDevicesBoughtFromTheMainScreenOpenGateTwo) {
  HostRun r = RunHost(host_test::GateOneDevicesScript(), {"--fps", "30"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  auto st = StatusLines(r.out);
  auto prices = ShownPrices(r.out);
  ASSERT_EQ(st.size(), 11u) << r.out;
  ASSERT_EQ(prices.size(), 8u) << r.out;
  EXPECT_EQ(prices, (std::vector<long>{54, 59, 63, 69, 74, 80, 87, 94})) << "the devices' prices of the table";
  // Each purchase costs its shown price and gives 5 score; the claimed mission pays 100.
  size_t at = 1;
  for (int device = 2; device <= 8; ++device, ++at) {
    SCOPED_TRACE(device);
    EXPECT_EQ(st[at].NonFeeChangeSince(st[at - 1]), -prices[static_cast<size_t>(device - 2)]);
    EXPECT_EQ(st[at].score - st[at - 1].score, 5);
    // The gate in the park shows the new device's stage.
    const std::string part = "SceneArea/MapOne/MapGates/MapGate1/Part0" + std::to_string(device) + "\n  Part0" +
                             std::to_string(device) + " : ";
    EXPECT_TRUE(Shows(r.out, part)) << "stage " << device << " not shown";
    if (device == 4) {
      ++at;
      EXPECT_EQ(st[at].NonFeeChangeSince(st[at - 1]), 100) << "mission reward";
    }
  }
  EXPECT_EQ(st[at].NonFeeChangeSince(st[at - 1]), -94);
  ++at;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(st[at].lines, m, std::regex(R"( 2:(\d+))"))) << st[at].lines;
  EXPECT_GT(std::stoi(m[1]), 0) << "gate 2's line admits tourists";
}

TEST(WalkthroughTest, MissionsAndAnAchievementPayAsTheTablesSayAndALaterMapIsRefused) {
  HostRun r = RunHost(host_test::MissionsAndAchievementScript(), {"--fps", "30"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  auto st = StatusLines(r.out);
  ASSERT_EQ(st.size(), 9u) << r.out;
  EXPECT_EQ(st[4].NonFeeChangeSince(st[3]), 100) << "mission 1001";
  EXPECT_TRUE(Shows(r.out, "TouristGetPopup\n")) << "the won tourist is announced";
  EXPECT_EQ(st[6].diamonds - st[5].diamonds, 10) << "mission 1002";
  EXPECT_EQ(st[7].diamonds - st[6].diamonds, -6) << "the backpacker's upgrade price";
  EXPECT_EQ(st[8].diamonds - st[7].diamonds, 10) << "mission 1003";
  EXPECT_TRUE(Shows(r.out, "\"offlineMaxTime\": 30")) << "achievement 1001";
  EXPECT_TRUE(Shows(r.out, "MapPopup\n")) << "a refused map keeps the screen open";
  EXPECT_TRUE(Shows(r.out, "评分不足")) << r.out;
}

TEST(WalkthroughTest, TheEmployeeMissionOpensTheEmployeeScreenWhileGateOnesEmployeeWaitsToBeHired) {
  HostRun r = RunHost(ToEmployeeMissionScript(), {"--fps", "30"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  EXPECT_TRUE(Shows(r.out, kMain + "EmployeeBtn\n  EmployeeBtn (inactive)")) << "hidden for a new player";
  EXPECT_TRUE(Shows(r.out, kMain + "EmployeeBtn\n  EmployeeBtn : ")) << "shown at mission 1005";
  EXPECT_TRUE(Shows(r.out, "升级员工[小王]到2级")) << "the current mission";
  EXPECT_TRUE(Shows(r.out, "EmployeePopup\n")) << "the employee screen opens";
  // Gate 1's employee, not hired yet, with its first level's gain, in the player data.
  static const std::regex gateOne(
      R"re("crossSpeedGain": 4,\s*"cultivateStatus": 0,\s*"entryList": \[\],\s*"id": "1001",\s*"isUnlock": false,\s*"level": 1,\s*"mapIndex": 1,\s*"passagewayIndex": 1)re");
  EXPECT_TRUE(std::regex_search(r.out, gateOne)) << r.out;
  // Score and diamonds allow the hire (score 10) and the first upgrade (10 diamonds).
  auto st = StatusLines(r.out);
  ASSERT_FALSE(st.empty());
  EXPECT_GE(st.back().score, 10);
  EXPECT_GE(st.back().diamonds, 10);
}

TEST(WalkthroughTest, GateOnesEmployeeHiredAndUpgradedFromItsScreenShortensGateOnesCrossings) {
  const std::vector<std::string> args = {"--fps", "30"};
  auto runs = host_test::RunHostsAtOnce({{args, ToEmployeeMissionScript() + HireAndUpgradeScript(true)},
                                         {args, ToEmployeeMissionScript() + HireAndUpgradeScript(false)}});
  const HostRun& r = runs[0];
  const HostRun& same = runs[1];
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_EQ(same.code, 0) << same.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  const size_t from = r.out.find(kEmployeeRow + "UnlockArea\n");
  ASSERT_NE(from, std::string::npos) << r.out;
  const std::string out = r.out.substr(from);
  // The row offers the hire; the confirmation names the employee and closes both screens.
  EXPECT_TRUE(Shows(out, kEmployeeRow + "UnlockArea\n  UnlockArea : ")) << out;
  EXPECT_TRUE(Shows(out, "EmployeeGetPopup\n")) << "the confirmation opens";
  EXPECT_TRUE(Shows(out, "NameText : RectTransform, Text[\"小王\"]")) << out;
  EXPECT_TRUE(Shows(out, "UpgradeArea\n  UpgradeArea : ")) << "the hired row offers the upgrade";
  EXPECT_TRUE(Shows(out, "NeedDiamondText : RectTransform, Text[\"<color=#786464>10</color>\"]")) << out;

  auto st = StatusLines(r.out);
  auto base = StatusLines(same.out);
  ASSERT_EQ(st.size(), base.size()) << r.out;
  ASSERT_GE(st.size(), 4u);
  const size_t n = st.size();
  // Hiring is free; the upgrade costs the table's 10 diamonds; mission 1005 pays 10.
  const Status& afterHire = st[n - 4];
  const Status& afterUpgrade = st[n - 3];
  const Status& afterClaim = st[n - 2];
  EXPECT_EQ(afterHire.diamonds, base[n - 4].diamonds);
  EXPECT_EQ(afterUpgrade.diamonds - afterHire.diamonds, -10);
  EXPECT_EQ(afterClaim.diamonds - afterUpgrade.diamonds, 10) << "mission 1005";
  // The player data: hired, level 2, the second level's gain.
  static const std::regex upgraded(
      R"re("crossSpeedGain": 7,\s*"cultivateStatus": 0,\s*"entryList": \[\],\s*"id": "1001",\s*"isUnlock": true,\s*"level": 2,\s*"mapIndex": 1,\s*"passagewayIndex": 1)re");
  EXPECT_TRUE(std::regex_search(r.out, upgraded)) << r.out;
  // Gate 1 is the only open gate and its line stays full, so in the same ten minutes its
  // shorter crossings let more tourists through than in the run without the employee.
  ASSERT_EQ(st.back().lines, " 1:8") << "gate 1 alone, with a full line";
  ASSERT_EQ(base.back().lines, " 1:8");
  const long crossed = st.back().crossings - afterClaim.crossings;
  const long crossedWithout = base.back().crossings - base[n - 2].crossings;
  EXPECT_GT(crossed, crossedWithout) << r.out;
}

TEST(WalkthroughTest, AnIncidentsMarkerIsFoundInTheControlListingAndTappedForItsDiamonds) {
  // Six devices give the 30 score that unlocks the first incident; incidents come every 180 s.
  std::string buy = std::string(kEnter);
  for (int device = 2; device <= 7; ++device) buy += BuyDevice(1, device);
  HostRun look = RunHost(buy + "advance 195\ncontrols\ndump\n", {"--fps", "25"});
  ASSERT_EQ(look.code, 0) << look.err;
  // The player looks for something in the park to tap: the marker is listed as a world object.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(look.out, m, std::regex(R"(\n([^\n ]*GameEventButton)  world\n)"))) << look.out;
  const std::string marker = m[1];
  EXPECT_TRUE(Shows(look.out, "\n  MapGameEvent")) << "the marker is a root of the scene";

  // The same game again (same seed), now tapping what the listing showed.
  HostRun r = RunHost(buy + "advance 195\nstatus\ntap " + marker + "\nadvance 1\nstatus\ncontrols\n", {"--fps", "25"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_TRUE(Shows(r.out, "tapped MapGameEvent/GameEventButton\n")) << r.out;
  auto st = StatusLines(r.out);
  ASSERT_GE(st.size(), 2u) << r.out;
  EXPECT_EQ(st.back().diamonds - st[st.size() - 2].diamonds, 3) << "the incident's reward";
  EXPECT_FALSE(Shows(r.out.substr(r.out.rfind("banknotes")), "GameEventButton  world")) << "the incident is over";
}

TEST(WalkthroughTest, AnAdvertisingContractSignedFromTheScreensPaysEachMinuteAndIsNotTheNextLocalPlayers) {
  const std::string store =
      (std::filesystem::temp_directory_path() / ("idlepark-walk-adv-" + std::to_string(::getpid()) + ".db")).string();
  auto removeStore = [&] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store + suffix);
  };
  removeStore();
  // 32 frames a second sum to whole seconds exactly; every feature button is shown from the start.
  const std::vector<std::string> args = {"--fps", "32", "--open-icon-unlock", "0", "--save-path", store};
  const std::string adv = "GameController/Canvas/AdvertisingPopup/";
  const std::string offer = "GameController/Canvas/AdvertisingInvestmentPopup/ScrollView/Viewport/Content/AdvertisingInvestmentItem1/";
  std::string script = host_test::kEnter;
  for (int device = 2; device <= 5; ++device) script += host_test::BuyDevice(1, device);  // 20 score: board 1's
  script += "tap " + host_test::kMain + "AdvertisingBtn\nadvance 1\ntap " + adv +
            "DataScrollView/Viewport/Content/AdvertisingItem1/UnlockButton\nadvance 1\nscreens\n"
            "tap GameController/Canvas/AdvertisingUnlockPopup/ConfirmButton\nadvance 1\n"
            "tap " + host_test::kMain + "AdvertisingBtn\nadvance 1\ntap " + adv + "ViewButton\nadvance 1\ndump " + offer +
            "\ntap " + offer + "ContractButton\nadvance 0.5\nstatus\nadvance 180\nstatus\ndump " + adv + "AdvertisingObj\nquit\n";
  HostRun first = RunHost(script, args);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.err.find("error"), std::string::npos) << first.err;
  EXPECT_TRUE(Shows(first.out, "AdvertisingUnlockPopup\n")) << "the score reached opens the confirmation";
  std::smatch term, income, left;
  ASSERT_TRUE(std::regex_search(first.out, term, std::regex(R"re(ContractValue : RectTransform, Text\["(\d+)分钟"\])re"))) << first.out;
  ASSERT_TRUE(std::regex_search(first.out, income, std::regex(R"re(IncomeValue : RectTransform, Text\["(\d+)"\])re")));
  const long minutes = std::stol(term[1]), perMinute = std::stol(income[1]) / minutes;  // one board
  ASSERT_GT(perMinute, 0);
  auto st = StatusLines(first.out);
  ASSERT_GE(st.size(), 2u) << first.out;
  const Status& signedAt = st[st.size() - 2];
  const Status& after = st.back();
  EXPECT_EQ(after.NonFeeChangeSince(signedAt), 3 * perMinute) << "three minutes, three payouts";
  const std::regex countdown(R"re(CountdownText : RectTransform, Text\["(\d\d):(\d\d)"\])re");
  ASSERT_TRUE(std::regex_search(first.out, left, countdown)) << first.out;
  EXPECT_EQ(std::stol(left[1]) * 60 + std::stol(left[2]), minutes * 60 - 180);

  // A new session on the same store is a new local player with every board locked: the saved
  // contract is not this player's, so the screen offers contracts and shows none running.
  HostRun second = RunHost(std::string(host_test::kEnter) + "tap " + host_test::kMain + "AdvertisingBtn\nadvance 1\ndump " +
                               adv + "AdvertisingObj\ndump " + adv + "ViewButton\nquit\n",
                           args);
  removeStore();
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_TRUE(Shows(second.out, "AdvertisingObj (inactive) : ")) << "no running contract is shown\n" << second.out;
  EXPECT_TRUE(Shows(second.out, "  ViewButton : ")) << second.out;
}

TEST(WalkthroughTest, SettingsSwitchMusicAndSoundCopyTheIdAndOpenTheAgreementAndPrivacyTexts) {
  const std::string set = "GameController/Canvas/SettingPopup/";
  std::string script = std::string(kEnter) + "state\ntap " + kMain + "SetBtn\nadvance 1\nscreens\n";
  script += "tap " + set + "Frame/MusicButton/MusicCloseBtn\nadvance 1\ntap " + set +
            "Frame/SoundButton/SoundCloseBtn\nadvance 1\nstate\n";
  script += "tap " + set + "Frame/MusicButton/MusicOpenBtn\nadvance 1\ntap " + set +
            "Frame/SoundButton/SoundOpenBtn\nadvance 1\nstate\n";
  script += "tap " + set + "CopyBtn\nadvance 1\nscreens\ndump GameController/Canvas/SettingTipPopup/Bg/Text\nstate\n"
            "tap GameController/Canvas/SettingTipPopup/CloseBtn\nadvance 1\n";
  script += "tap " + set + "UserAgreementBtn\nadvance 1\nscreens\ntap GameController/Canvas/AgreementPopup/CloseButton\n"
            "advance 1\ntap " + set + "PrivacyPolicyBtn\nadvance 1\nscreens\n"
            "tap GameController/Canvas/PrivacyPopup/CloseButton\nadvance 1\nscreens\ntap " + set + "ClosetBtn\nadvance 1\n"
            "screens\nquit\n";
  HostRun r = RunHost(script, {"--fps", "30"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;

  // Each state: the audio service's switches and the clipboard, then the stored statuses.
  struct State { std::string music, sound, clipboard; long musicStatus, soundStatus, userId; };
  static const std::regex line(R"re(music (on|off), sound (on|off), clipboard "(\d*)"\n)re");
  std::vector<State> states;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), line); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    const size_t from = static_cast<size_t>(m.position(0) + m.length(0));
    const size_t to = r.out.find("\n}\n", from);
    ASSERT_NE(to, std::string::npos) << r.out;
    const auto json = nlohmann::json::parse(r.out.substr(from, to + 2 - from));
    states.push_back({m[1], m[2], m[3], json["settingData"]["musicStatus"].get<long>(),
                      json["settingData"]["soundStatus"].get<long>(), json["userId"].get<long>()});
  }
  ASSERT_EQ(states.size(), 4u) << r.out;
  EXPECT_EQ(states[0].music + states[0].sound, "onon");
  EXPECT_EQ(states[1].music + states[1].sound, "offoff") << "both switched off";
  EXPECT_EQ(states[1].musicStatus * 10 + states[1].soundStatus, 22);
  EXPECT_EQ(states[2].music + states[2].sound, "onon") << "both switched on again";
  EXPECT_EQ(states[2].musicStatus * 10 + states[2].soundStatus, 11);
  EXPECT_EQ(states[2].clipboard, "");
  EXPECT_EQ(states[3].clipboard, std::to_string(states[3].userId)) << "the copy holds the player's id";
  EXPECT_TRUE(Shows(r.out, "Text : RectTransform, Text[\"复制成功\"]")) << r.out;

  // The screens open on top of the settings and close back to them.
  EXPECT_TRUE(Shows(r.out, "SettingPopup\nMainPanel")) << r.out;
  EXPECT_TRUE(Shows(r.out, "AgreementPopup\nSettingPopup\nMainPanel")) << r.out;
  EXPECT_TRUE(Shows(r.out, "PrivacyPopup\nSettingPopup\nMainPanel")) << r.out;
}
