// A stored player state for local play: records in the server's message form, refused whole when
// malformed, and checked by the game's own setters like a download when they parse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "host/host_run.h"
#include "host/player_state.h"

namespace {

using host_test::HostRun;

class StateFile {
 public:
  explicit StateFile(const std::string& text)
      : path_(std::filesystem::temp_directory_path() / ("idlepark-state-" + std::to_string(::getpid()) + ".txt")) {
    std::ofstream(path_) << text;
  }
  ~StateFile() {
    std::error_code gone;
    std::filesystem::remove(path_, gone);
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

bool Logged(const HostRun& r, const std::string& text) {
  for (const auto& line : r.log)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(PlayerStateTest, AMalformedStateIsRefusedWholeWithItsLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"abc { }", "line 1: a record starts with its command number"},
      {"# a state\n\n9999 { }", "line 3: command 9999 carries no player record"},
      {"104 { }", "line 1: command 104 carries no player record"},  // the end of a download
      {"1401 BankNoteNum: 5", "line 1: record 1401 needs its fields in { }"},
      {"1401 { BankNoteNum: 5", "line 1: record 1401 needs its fields in { }"},
      {"1401 { BankNoteNum: 5 }\n800 {\n  TaskId: \"1011\"\n  Nope: 1\n}", "line 4: record 800 (RepTaskInfo): "},
      {"800\n\n{ TaskId: \"1011\"\n  Nope: 1 }", "line 4: record 800 (RepTaskInfo): "},
      {"1401 { BankNoteNum: -5 }", "line 1: record 1401 (RepBagInfo): "},
      {"1401 { BankNoteNum: 4294967296 }", "line 1: record 1401 (RepBagInfo): "},
      {"12345678901 { }", "line 1: a record starts with its command number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<host::PlayerRecord> records;
    std::string error;
    EXPECT_FALSE(host::ParsePlayerState(c.text, records, error));
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    EXPECT_TRUE(records.empty());
  }
  // The console does not start on one.
  StateFile bad("1401 { BankNoteNum: 5 }\n9999 { }\n");
  HostRun r = host_test::RunHost({"--player-state", bad.path()}, "status\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find(bad.path() + ": line 2: command 9999"), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
  EXPECT_EQ(host_test::RunHost({"--player-state", "/no/such/state.txt"}, "").code, 2);
  HostRun server = host_test::RunHost({"--login-type", "1", "--player-state", bad.path()}, "");
  EXPECT_EQ(server.code, 2);
  EXPECT_NE(server.err.find("--player-state is for local play"), std::string::npos) << server.err;
}

// A state saved by an editor that writes a byte-order mark reads as the same records; the mark
// anywhere else is no command number.
TEST(PlayerStateTest, AByteOrderMarkAheadOfTheFirstRecordIsSkipped) {
  std::vector<host::PlayerRecord> records;
  std::string error;
  ASSERT_TRUE(host::ParsePlayerState("\xEF\xBB\xBF# score 9\n1401 { ScoreNum: 9 }\n800 { TaskId: \"1011\" }\n", records, error))
      << error;
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].command, 1401);
  EXPECT_EQ(records[0].line, 2);
  EXPECT_EQ(records[1].command, 800);
  EXPECT_FALSE(host::ParsePlayerState("1401 { }\n\xEF\xBB\xBF" "800 { }\n", records, error));
  EXPECT_EQ(error, "line 2: a record starts with its command number");
  StateFile marked("\xEF\xBB\xBF" "1401 { BankNoteNum: 5 DiamondNum: 7 ScoreNum: 9 }\n");
  HostRun r = host_test::RunHost({"--player-state", marked.path()}, "status\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("banknotes 5, diamonds 7, score 9,"), std::string::npos) << r.out;
}

TEST(PlayerStateTest, RecordsGoThroughTheDownloadsChecksInTheirOrder) {
  StateFile state(
      "# braces and '#' inside a text are the text's\n"
      "800 { TaskId: \"10}#11\" }\n"
      "1401 { BankNoteNum: 1 }\n"
      "1401 { BankNoteNum: 5 DiamondNum: 7 ScoreNum: 9 }  # the later record wins\n"
      "1505 {\n"
      "  StaffList { StaffId: \"9999\" UnlockStatus: 1 StaffLevel: 1 }\n"
      "  StaffList { StaffId: \"1001\" UnlockStatus: 1 StaffLevel: 99 }\n"
      "}\n");
  HostRun r = host_test::RunHost({"--player-state", state.path()}, "status\nstate\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("banknotes 5, diamonds 7, score 9,"), std::string::npos) << r.out;
  // Each setter's checks: an unknown employee dropped, a level clamped, an unknown mission kept
  // by its id only.
  EXPECT_TRUE(Logged(r, "net: employee 9999 has no table row: dropped"));
  EXPECT_TRUE(Logged(r, "net: employee 1001 level 99 out of range: clamped to 6"));
  EXPECT_TRUE(Logged(r, "net: mission 10}#11 has no table row"));
  EXPECT_NE(r.out.find("\"currentID\": \"10}#11\""), std::string::npos);

  // An empty record is an empty body: the local default of the record.
  StateFile empty("1401 { BankNoteNum: 5 }\n1401 { }\n");
  HostRun d = host_test::RunHost({"--player-state", empty.path()}, "status\n");
  ASSERT_EQ(d.code, 0) << d.err;
  EXPECT_NE(d.out.find("banknotes 600, diamonds 0, score 0,"), std::string::npos) << d.out;
}

TEST(PlayerStateTest, EachStoredStateHasJustReachedItsScreenAndPassesTheChecks) {
  struct Case {
    const char* file;
    const char* shown;   // the feature's button
    const char* hidden;  // the next feature's, not reached yet
  };
  const Case cases[] = {
      {"environment.txt", "EnvironmentBtn", "BoothBtn"},
      {"stall.txt", "BoothBtn", "WelcomeBtn"},
      {"hospitality.txt", "WelcomeBtn", "TrainingBtn"},
      {"training.txt", "TrainingBtn", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string script = std::string(host_test::kEnter) + "dump " + host_test::kMain + c.shown + "\n";
    if (c.hidden) script += "dump " + host_test::kMain + c.hidden + "\n";
    HostRun r = host_test::RunHost({"--player-state", host_test::PlayerStateFile(c.file)}, script);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.log.empty()) << "every record passes the checks: " << r.log.front();
    EXPECT_NE(r.out.find(std::string(c.shown) + "\n  " + c.shown + " : "), std::string::npos) << r.out;
    if (c.hidden) {
      EXPECT_NE(r.out.find(std::string(c.hidden) + "\n  " + c.hidden + " (inactive)"), std::string::npos) << r.out;
    }
  }
}

// A stored player goes through the same checks as a download: counts and levels beyond the signed
// range stop at their tops instead of turning negative, and a map list without one usable current
// map opens the park on the first unlocked map. Each repair is a log line; the park is never empty.
TEST(PlayerStateTest, OutOfRangeStatesAreRepairedLikeADownload) {
  struct Case {
    const char* what;
    const char* state;
    const char* status;              // the start of the status line
    std::vector<std::string> lines;  // logged, each once
  };
  const Case cases[] = {
      {"counts beyond the signed range", "1401 { BankNoteNum: 4294967295 DiamondNum: 2147483648 ScoreNum: 4294967295 }",
       "banknotes 2147483647, diamonds 2147483647, score 2147483647, map 1, walking ",
       {"net: banknotes 4294967295 out of range: clamped to 2147483647",
        "net: diamonds 2147483648 out of range: clamped to 2147483647",
        "net: score 4294967295 out of range: clamped to 2147483647"}},
      {"no map flagged current", "1402 { MapList { MapIndex: 1 IsUnlock: 1 } MapList { MapIndex: 2 IsUnlock: 1 } }",
       ", map 1, walking ",
       {"map list: no map flagged current; map 1 made current"}},
      {"map 77 flagged", "1402 { MapList { MapIndex: 1 IsUnlock: 1 } MapList { MapIndex: 77 IsUnlock: 1 IsCurrentMap: 1 } }",
       ", map 1, walking ",
       {"net: map 77 has no table row: dropped", "map list: no map flagged current; map 1 made current"}},
      {"map 99 only", "1402 { MapList { MapIndex: 99 IsUnlock: 1 IsCurrentMap: 1 } }",
       ", map 1, walking ",
       {"net: map 99 has no table row: dropped", "map list: no map flagged current; map 1 made current"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StateFile state(c.state);
    HostRun r = host_test::RunHost({"--player-state", state.path()}, std::string(host_test::kEnter) + "advance 10\nstatus\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const size_t at = r.out.find(c.status);
    ASSERT_NE(at, std::string::npos) << r.out;
    // Tourists walk and frames are counted: a park, not an empty scene.
    EXPECT_GT(std::stoi(r.out.substr(at + std::string(c.status).size())), 0) << r.out;
    EXPECT_EQ(r.out.find("fps 0\n"), std::string::npos) << r.out;
    for (const std::string& line : c.lines) {
      int n = 0;
      for (const auto& l : r.log) n += l.find(line) != std::string::npos ? 1 : 0;
      EXPECT_EQ(n, 1) << line;
    }
  }

  // Levels of 2^32 - 1 are above the top, so they stop at the top.
  StateFile levels(
      "1402 { MapList { MapIndex: 1 IsUnlock: 1 IsCurrentMap: 1\n"
      "  GateDataList { MapIndex: 1 PositionIndex: 1 Level: 4294967295 GateStatus: 1 } } }\n"
      "1403 { TouristList { TouristId: \"1001\" TouristLevel: 4294967295 } }\n"
      "1505 { StaffList { StaffId: \"1001\" UnlockStatus: 1 StaffLevel: 4294967295 } }\n"
      "1521 { MapList { MapIndex: 1 SingleData { DataId: \"1001\" Level: 4294967295 Status: 2 } } }\n"
      "1522 { MapList { MapIndex: 1 SingleData { DataId: \"1001\" Level: 4294967295 Status: 2 } } }\n");
  HostRun r = host_test::RunHost({"--player-state", levels.path()}, "state\n");
  ASSERT_EQ(r.code, 0) << r.err;
  const nlohmann::json s = host_test::LastState(r.out);
  ASSERT_FALSE(s.is_null()) << r.out;
  EXPECT_EQ(s["mapDatas"][0]["gateDatas"][0]["level"], 8);
  EXPECT_EQ(s["tourisDatas"][0]["level"], 5);
  const nlohmann::json* employee = host_test::Entry(s, 1, "employeeDatas", "1001");
  const nlohmann::json* item = host_test::Entry(s, 1, "ambienceDatas", "1001");
  const nlohmann::json* stall = host_test::Entry(s, 1, "stallDatas", "1001");
  ASSERT_TRUE(employee && item && stall) << r.out;
  EXPECT_EQ((*employee)["level"], 6);
  EXPECT_EQ((*item)["level"], 5);
  EXPECT_EQ((*stall)["level"], 6);
  EXPECT_TRUE(Logged(r, "net: stall 1001 level 4294967295 out of range: clamped to 6"));
}

// A contract signed in one run is kept in the device store; a stored player brought in at the next
// start who has a board of its map unlocked takes it up where it stood, and it goes on paying.
TEST(PlayerStateTest, AStoredPlayerWithAnUnlockedBoardTakesUpTheContractOfTheRunBefore) {
  const std::string store =
      (std::filesystem::temp_directory_path() / ("idlepark-state-adv-" + std::to_string(::getpid()) + ".db")).string();
  auto removeStore = [&] {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store + suffix);
  };
  removeStore();
  const std::string adv = "GameController/Canvas/AdvertisingPopup/";
  const std::string running = adv + "AdvertisingObj";
  const std::string offer = "GameController/Canvas/AdvertisingInvestmentPopup/ScrollView/Viewport/Content/AdvertisingInvestmentItem1/";
  const std::string open = "tap " + host_test::kMain + "AdvertisingBtn\nadvance 1\n";
  std::string sign = std::string(host_test::kEnter) + open + "tap " + adv +
                     "DataScrollView/Viewport/Content/AdvertisingItem1/UnlockButton\nadvance 1\n"
                     "tap GameController/Canvas/AdvertisingUnlockPopup/ConfirmButton\nadvance 1\n" +
                     open + "tap " + adv + "ViewButton\nadvance 1\ntap " + offer + "ContractButton\nadvance 60\n" +
                     open + "dump " + running + "\nquit\n";
  const std::vector<std::string> args = {"--fps", "32", "--save-path", store};
  std::vector<std::string> first = args;
  first.insert(first.end(), {"--player-state", host_test::PlayerStateFile("guide_advertising.txt")});
  HostRun signedRun = host_test::RunHost(first, sign);
  ASSERT_EQ(signedRun.code, 0) << signedRun.err;
  const std::string before = host_test::DumpOf(signedRun.out, running);
  ASSERT_NE(before.find("AdvertisingObj : "), std::string::npos) << signedRun.out;

  // The same player with the board unlocked, as a download of the run before would bring it.
  std::ifstream base(host_test::PlayerStateFile("guide_advertising.txt"));
  std::stringstream text;
  text << base.rdbuf() << "1520 { MapList { MapIndex: 1 SingleData { DataId: \"1001\" Status: 2 } } }\n";
  StateFile state(text.str());
  std::vector<std::string> second = args;
  second.insert(second.end(), {"--player-state", state.path()});
  HostRun next = host_test::RunHost(second, std::string(host_test::kEnter) + open + "dump " + running +
                                                "\nstatus\nadvance 60\nstatus\nquit\n");
  removeStore();
  ASSERT_EQ(next.code, 0) << next.err;
  EXPECT_FALSE(Logged(next, "does not fit")) << "the record is this player's";
  const std::string after = host_test::DumpOf(next.out, running);
  EXPECT_NE(after.find("AdvertisingObj : "), std::string::npos) << "the contract runs\n" << next.out;
  // The same contract, its seconds where the first run left them (less the few this run has had).
  const auto lineOf = [](const std::string& dump, const char* name) {
    const size_t at = dump.find(name);
    return at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
  };
  for (const char* name : {"AdName : ", "IncomeText : "}) EXPECT_EQ(lineOf(after, name), lineOf(before, name)) << name;
  const auto secondsLeft = [&lineOf](const std::string& dump) {
    std::smatch m;
    const std::string line = lineOf(dump, "CountdownText : ");
    return std::regex_search(line, m, std::regex(R"((\d\d):(\d\d))")) ? std::stoi(m[1]) * 60 + std::stoi(m[2]) : -1;
  };
  EXPECT_LE(secondsLeft(after), secondsLeft(before));
  EXPECT_GE(secondsLeft(after), secondsLeft(before) - 5) << after;
  // And it pays its minute: the banknotes beyond the crossing fees over the 60 s.
  std::vector<long> notesLessFees;
  const std::regex status(R"(banknotes (\d+),.* \(fees (\d+)\))");
  for (auto it = std::sregex_iterator(next.out.begin(), next.out.end(), status); it != std::sregex_iterator(); ++it)
    notesLessFees.push_back(std::stol((*it)[1]) - std::stol((*it)[2]));
  std::smatch perMinute;
  const std::string income = lineOf(before, "IncomeText : ");
  ASSERT_TRUE(std::regex_search(income, perMinute, std::regex(R"((\d+)\"\])"))) << income;
  ASSERT_EQ(notesLessFees.size(), 2u) << next.out;
  EXPECT_EQ(notesLessFees[1] - notesLessFees[0], std::stol(perMinute[1]));
}
