// A seeded game replays: the same console script under the same seed gives the same player state
// and the same status lines, and another seed gives another park. A rule that draws on the wall
// clock, on an object's address (the order of a container hashed by pointers) or on an
// uninitialised value shows up here as two runs that part.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <utility>

#include "host/host_run.h"

namespace {

using host_test::HostRun;

// The stored date-time form "yyyy/MM/dd HH:mm:ss", as a JSON string. The clock starts at the
// machine's time, so these texts (the login time, the offline start, cool-downs) are all that may
// differ between two runs.
std::string MaskDateTimes(const std::string& json) {
  static const std::regex dateTime(R"("\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}")");
  return std::regex_replace(json, dateTime, "\"<date-time>\"");
}

// What a run must repeat: every status line and every player state it printed, in order, and the
// skins of the goods its tourists carry (drawn from the visual stream, not the rules').
struct Replay {
  std::vector<std::string> status, states, skins;
};

Replay Record(const HostRun& r) {
  Replay rec;
  std::istringstream lines(r.out);
  std::string line, state;
  bool inState = false;
  while (std::getline(lines, line)) {
    if (inState) {
      state += line + "\n";
      if (line == "}") {
        rec.states.push_back(MaskDateTimes(state));
        inState = false;
      }
    } else if (line == "{") {
      state = line + "\n";
      inState = true;
    } else if (line.rfind("banknotes ", 0) == 0) {
      rec.status.push_back(line);
    } else if (const size_t at = line.find("SkeletonAnimation[skin="); at != std::string::npos) {
      rec.skins.push_back(line.substr(at));
    }
  }
  return rec;
}

// Runs the scripts at once and records each run.
std::vector<Replay> RunAndRecord(const std::vector<host_test::HostScript>& runs) {
  std::vector<Replay> all;
  for (const HostRun& r : host_test::RunHostsAtOnce(runs)) {
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    all.push_back(Record(r));
  }
  return all;
}

void ExpectSameReplay(const Replay& a, const Replay& b) {
  ASSERT_FALSE(a.status.empty());
  ASSERT_FALSE(a.states.empty());
  EXPECT_EQ(a.status, b.status);
  EXPECT_EQ(a.skins, b.skins);
  ASSERT_EQ(a.states.size(), b.states.size());
  for (size_t i = 0; i < a.states.size(); ++i) EXPECT_EQ(a.states[i], b.states[i]) << "state " << i;
}

const std::string kSeed = "20261227";

}  // namespace

TEST(ReplayTest, TheWalkthroughsReplayUnderOneSeedAndAnotherSeedPlaysAnotherPark) {
  const std::string devices = host_test::GateOneDevicesScript() + "dump SceneArea/MapOne/EnterArea\nstate\n";
  const std::string missions = host_test::MissionsAndAchievementScript() + "state\n";
  const std::vector<std::string> seeded{"--fps", "30", "--seed", kSeed};
  auto runs = RunAndRecord({{seeded, devices},
                            {seeded, devices},
                            {seeded, missions},
                            {seeded, missions},
                            {{"--fps", "30", "--seed", "7"}, devices}});
  {
    SCOPED_TRACE("gate one's devices");
    EXPECT_FALSE(runs[0].skins.empty()) << "no tourist carries goods";
    ExpectSameReplay(runs[0], runs[1]);
  }
  {
    SCOPED_TRACE("missions and an achievement");
    ExpectSameReplay(runs[2], runs[3]);
  }
  // The spawns draw on the seed, and the crossings and fees follow them.
  EXPECT_NE(runs[4].status, runs[0].status);
}

TEST(ReplayTest, IncidentsAndAWaveReplayUnderOneSeed) {
  // Gate 2's second and third devices bring the score to 50: incidents come every 180 s from a
  // score of 30 and the first tourist wave 600 s after 50.
  std::string script = host_test::GateOneDevicesScript() + host_test::BuyDevice(2, 2) + "advance 60\n" +
                       host_test::BuyDevice(2, 3) + "screens\n";
  for (int minute = 0; minute < 12; ++minute) script += "advance 60\nstatus\nscreens\n";
  script += "dump GameController/ObjectPools\nstate\n";
  // A wave needs a measured frame rate of 30 or more.
  const std::vector<std::string> seeded{"--fps", "30", "--seed", kSeed};
  auto runs = host_test::RunHostsAtOnce({{seeded, script}, {seeded, script}});
  ASSERT_EQ(runs[0].code, 0) << runs[0].err;
  ASSERT_EQ(runs[1].code, 0) << runs[1].err;
  Replay a = Record(runs[0]);
  ASSERT_FALSE(a.status.empty());
  EXPECT_NE(a.status.back().find(", score 50,"), std::string::npos) << a.status.back();
  EXPECT_NE(runs[0].out.find("ObjectPoolMapGameEvent"), std::string::npos) << "no incident was staged";
  EXPECT_NE(runs[0].out.find("\nGameGainPopup\n"), std::string::npos) << "no wave began";
  ExpectSameReplay(a, Record(runs[1]));
}
