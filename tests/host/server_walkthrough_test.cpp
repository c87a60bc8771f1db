// The console in server mode against the loopback game server's executable, as a player types it:
// log in from the login screen, play, quit; start again on the same device and find the park as
// it was left. With the loopback web server beside it: the ranking screen lists the server's
// players, and a like raises the liked player's count for everyone.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

#include "host/host_run.h"
#include "net/my_socket_base.h"
#include "net/net_system.h"

namespace {

// The loopback server's executable on an ephemeral port, its certificate written for the client.
class ServerProcess {
 public:
  // `web`: the web server beside it, every new account starting from the stored player state
  // `newPlayerState` (none when empty).
  // `port`: the port to listen on ("0": an ephemeral one), for a server started again where it was.
  explicit ServerProcess(const std::filesystem::path& dir, bool web = false, const std::string& newPlayerState = "",
                         const std::string& port = "0")
      : caFile_((dir / "ca.pem").string()) {
    std::vector<std::string> args = {IDLEPARK_LOOPBACK_SERVER, "--port", port, "--write-cert", caFile_};
    if (web) args.insert(args.end(), {"--http-port", "0"});
    if (!newPlayerState.empty()) args.insert(args.end(), {"--new-player-state", newPlayerState});
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    // The first line is the websocket URL, the second the web server's origin; wait for them at
    // most ten seconds.
    const size_t lines = web ? 2 : 1;
    std::string text;
    pollfd pfd{out[0], POLLIN, 0};
    while (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) < lines && ::poll(&pfd, 1, 10000) > 0) {
      char buf[256];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    std::smatch m;
    if (std::regex_search(text, m, std::regex(R"(wss://127\.0\.0\.1:(\d+)/websocket)"))) port_ = m[1];
    if (web && std::regex_search(text, m, std::regex(R"(\nhttps://127\.0\.0\.1:(\d+))"))) webPort_ = m[1];
    if (web && webPort_.empty()) port_.clear();
  }
  ~ServerProcess() { Stop(SIGTERM); }
  // Ends the process at once, as a crash would: no close handshake, its accounts gone.
  void Kill() { Stop(SIGKILL); }
  bool up() const { return !port_.empty(); }
  const std::string& port() const { return port_; }
  // `guides`: the tutorials on (they are off for the walk-throughs that tap the screens themselves).
  std::vector<std::string> ClientArgs(const std::string& savePath, bool guides = false) const {
    std::vector<std::string> args = {"--login-type", "1",      "--server",     "127.0.0.1:" + port_, "--socket-ca-file",
                                     caFile_,        "--save-path", savePath, "--open-guide",        guides ? "1" : "0"};
    if (!webPort_.empty()) args.insert(args.end(), {"--web-server", "127.0.0.1:" + webPort_});
    return args;
  }

 private:
  void Stop(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  std::string caFile_;
  pid_t pid_ = -1;
  std::string port_, webPort_;
};

struct Status {
  long banknotes, diamonds, score;
};
std::vector<Status> StatusLines(const std::string& out) {
  static const std::regex line(R"(banknotes (-?\d+), diamonds (-?\d+), score (-?\d+), map )");
  std::vector<Status> all;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    all.push_back({std::stol((*it)[1]), std::stol((*it)[2]), std::stol((*it)[3])});
  return all;
}

// Whether the park shows gate 1's stage of that device (dumped by the script); the gate shows only
// the stage of its last device bought.
bool StageShown(const std::string& out, int device) {
  const std::string part = "Part0" + std::to_string(device);
  return out.find("MapGate1/" + part + "\n  " + part + " : ") != std::string::npos;
}
std::string DumpStages() {
  std::string s;
  for (int device = 2; device <= 4; ++device) s += "dump SceneArea/MapOne/MapGates/MapGate1/Part0" + std::to_string(device) + "\n";
  return s;
}

// The login screen shows a moment (the connection opens), then the start button logs in.
const std::string kLogIn = std::string("advance 2\n") + host_test::kEnter;

// A start again on the same device (`args`): the login brings back the park as `left` had it,
// gate 1 showing the stage of device `lastDevice`.
void ExpectTheParkAsLeft(const std::vector<std::string>& args, const Status& left, int lastDevice) {
  host_test::HostRun r = host_test::RunHost(args, kLogIn + "status\n" + DumpStages() + "quit\n");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
  auto again = StatusLines(r.out);
  ASSERT_EQ(again.size(), 1u) << r.out;
  EXPECT_EQ(again[0].banknotes, left.banknotes);
  EXPECT_EQ(again[0].diamonds, left.diamonds);
  EXPECT_EQ(again[0].score, left.score);
  EXPECT_TRUE(StageShown(r.out, lastDevice)) << "the devices bought are back";
  EXPECT_FALSE(StageShown(r.out, lastDevice + 1));
}

}  // namespace

TEST(ServerWalkthroughTest, ThePlayerLogsInPlaysAndFindsTheParkAgainOnTheSameDevice) {
  const auto dir = std::filesystem::temp_directory_path() / ("idlepark-server-walk-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string save = (dir / "save.db").string();
  {
    ServerProcess server(dir);
    ASSERT_TRUE(server.up()) << "the loopback server did not start";

    host_test::HostRun first = host_test::RunHost(
        server.ClientArgs(save), kLogIn + "screens\nstatus\n" + host_test::BuyDevice(1, 2) + host_test::BuyDevice(1, 3) +
                                     "advance 2\n" + DumpStages() + "status\nquit\n");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err.find("error"), std::string::npos) << first.err;
    EXPECT_NE(first.out.find("MainPanel"), std::string::npos) << "the download entered the game\n" << first.out;
    auto st = StatusLines(first.out);
    ASSERT_EQ(st.size(), 4u) << first.out;
    EXPECT_EQ(st[0].banknotes, 600) << "a new device gets a fresh state";
    EXPECT_GT(st[1].score, st[0].score) << "a device bought while the server was down";
    EXPECT_LT(st[2].banknotes, st[0].banknotes);
    EXPECT_TRUE(StageShown(first.out, 3));
    EXPECT_FALSE(StageShown(first.out, 4));
    const Status left = st.back();

    ExpectTheParkAsLeft(server.ClientArgs(save), left, 3);

    // Another device is another player.
    host_test::HostRun other =
        host_test::RunHost(server.ClientArgs((dir / "other.db").string()), kLogIn + "status\n" + DumpStages() + "quit\n");
    auto fresh = StatusLines(other.out);
    ASSERT_EQ(fresh.size(), 1u) << other.out;
    EXPECT_EQ(fresh[0].banknotes, 600);
    EXPECT_FALSE(StageShown(other.out, 2));
    EXPECT_FALSE(StageShown(other.out, 3));
  }
  std::filesystem::remove_all(dir);
}

TEST(ServerWalkthroughTest, AFeatureTutorialLeftInTheMiddleIsMetAgainFromItsFirstStepAtTheNextStart) {
  const auto dir = std::filesystem::temp_directory_path() / ("idlepark-server-guide-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // The same player without the employee tutorial's second step: that tutorial cannot go on.
  const auto broken = dir / "assets";
  std::filesystem::copy(IDLEPARK_ASSET_DIR, broken, std::filesystem::copy_options::recursive);
  std::filesystem::remove(broken / "Assets/HotUpdate/Prefabs/Popup/GuidPopups/EmployeeGuide/EmployeeGuide2.prefab");
  {
    // Every new account has just unlocked the employee tutorial.
    ServerProcess server(dir, false, host_test::PlayerStateFile("guide_employee.txt"));
    ASSERT_TRUE(server.up()) << "the loopback server did not start";
    struct Case {
      const char* name;
      std::vector<std::string> extraArgs;  // of the first run
      const char* afterTap;                // what `guide` says once the first step is tapped
    };
    const Case cases[] = {
        {"quits in the middle", {}, "running EmployeeSystemGuide, step EmployeeGuide2"},
        {"the tutorial cannot go on", {"--assets", broken.string()}, "no tutorial running"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string save = (dir / (std::string(c.name) + ".db")).string();
      std::vector<std::string> args = server.ClientArgs(save, true);
      args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
      host_test::HostRun first =
          host_test::RunHost(args, kLogIn + "guide\ntap EmployeeGuide1/Button\nadvance 1\nguide\nquit\n");
      ASSERT_EQ(first.code, 0) << first.err;
      const size_t tapped = first.out.find("tapped GameController/Canvas/EmployeeGuide1/Button\n");
      ASSERT_NE(tapped, std::string::npos) << "the tutorial starts at the login\n" << first.out;
      EXPECT_LT(first.out.find("running EmployeeSystemGuide, step EmployeeGuide1"), tapped) << first.out;
      EXPECT_NE(first.out.find(c.afterTap, tapped), std::string::npos) << first.out;
      // Left unfinished either way: the next start on the same device begins it again.
      host_test::HostRun second = host_test::RunHost(server.ClientArgs(save, true), kLogIn + "guide\nstate\nquit\n");
      ASSERT_EQ(second.code, 0) << second.err;
      EXPECT_NE(second.out.find("running EmployeeSystemGuide, step EmployeeGuide1 \"点击【员工】，招募员工\"\n"
                                "hand over MainPanel/EmployeeBtn\n"),
                std::string::npos)
          << second.out;
      EXPECT_EQ(host_test::LastState(second.out)["guideData"]["employeeSystemGuide"], 2);
    }
  }
  std::filesystem::remove_all(dir);
}

namespace {

const std::string kRanking = "GameController/Canvas/RankingPopup/";
const std::string kRows = kRanking + "ScrollView/Viewport/Content";
std::string Row(int i) { return kRows + "/RankingItem[" + std::to_string(i) + "]/"; }

// One row of the ranking screen as the dump shows it.
struct ShownRow {
  std::string place;  // the place art ("No2Icon") for the first three, else the place text
  std::string name, paper, likes;
  bool likeOffered;  // the like button shows (not yet liked today, not the player's own)
};
std::vector<ShownRow> RowsShown(const std::string& dump) {
  static const std::regex row(
      // place art or text, name, banknotes, whether the like button shows, likes
      R"re(RankingItem\[\d+\] : [^\n]*\n[^\n]*\n\s+RankImage( \(inactive\))? : [^\n]*image (\w+)\]\n)re"
      R"re(\s+RankText[^\n]*Text\["([^"]*)"\][\s\S]*?NickName : [^\n]*Text\["([^"]*)"\])re"
      R"re([\s\S]*?PaperText : [^\n]*Text\["([^"]*)"\]\n\s+LikeObject[^\n]*\n)re"
      R"re(\s+EnableAnimation( \(inactive\))?[\s\S]*?LikeText : [^\n]*Text\["([^"]*)"\])re");
  std::vector<ShownRow> rows;
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), row); it != std::sregex_iterator(); ++it) {
    const auto& m = *it;
    rows.push_back({m[1].matched ? m[3].str() : m[2].str(), m[4], m[5], m[7], !m[6].matched});
  }
  return rows;
}
bool operator==(const ShownRow& a, const ShownRow& b) {
  return std::tie(a.place, a.name, a.paper, a.likes, a.likeOffered) ==
         std::tie(b.place, b.name, b.paper, b.likes, b.likeOffered);
}
std::ostream& operator<<(std::ostream& o, const ShownRow& r) {
  return o << "{" << r.place << " " << r.name << " " << r.paper << " " << r.likes << (r.likeOffered ? " like" : "") << "}";
}

// The ranking screen opened from the main screen, its list and the own row dumped.
const std::string kOpenRanking =
    "tap " + host_test::kMain + "RankingBtn\nadvance 1\nscreens\ndump " + kRows + "\ndump " + kRanking + "SelfObject\n";

}  // namespace

TEST(ServerWalkthroughTest, TheRankingOpensOnceUnlockedListsTheServersPlayersAndALikeRaisesTheirCountForEveryone) {
  const auto dir = std::filesystem::temp_directory_path() / ("idlepark-ranking-walk-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string rankingButton = "dump " + host_test::kMain + "RankingBtn\n";
  {
    // A new player's score is below the ranking's 50: the main screen has no ranking button.
    ServerProcess fresh(dir, true);
    ASSERT_TRUE(fresh.up()) << "the loopback servers did not start";
    host_test::HostRun r =
        host_test::RunHost(fresh.ClientArgs((dir / "fresh.db").string()), kLogIn + "status\n" + rankingButton + "quit\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(host_test::DumpOf(r.out, host_test::kMain + "RankingBtn").find("RankingBtn (inactive)"), std::string::npos)
        << r.out;
  }
  {
    // Every new account starts at score 100 with 1842 banknotes.
    ServerProcess server(dir, true, host_test::PlayerStateFile("stall.txt"));
    ASSERT_TRUE(server.up()) << "the loopback servers did not start";

    const std::string likeSecond = "tap " + Row(1) + "LikeObject/EnableAnimation\nadvance 1\nstatus\n";
    host_test::HostRun first = host_test::RunHost(
        server.ClientArgs((dir / "first.db").string()),
        kLogIn + "status\n" + rankingButton + kOpenRanking + likeSecond + "tap " + kRanking + "CloseButton\nadvance 1\n" +
            "advance 2\nquit\n");
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.err.find("error"), std::string::npos) << first.err;
    const std::string button = host_test::DumpOf(first.out, host_test::kMain + "RankingBtn");
    EXPECT_NE(button.find("RankingBtn : "), std::string::npos) << "score 100 shows the ranking button\n" << first.out;
    EXPECT_NE(button.find("Text[\"3\"]"), std::string::npos) << "the player's place, from the first query\n" << button;
    EXPECT_NE(first.out.find("tapped " + host_test::kMain + "RankingBtn\nRankingPopup\n"), std::string::npos) << first.out;
    // The server's neighbours and the player by banknotes, best first; a player without a name shows
    // the sid; the own row offers no like.
    const std::vector<ShownRow> firstList = {{"No1Icon", "摩天轮老王", "5.00万", "12", true},
                                             {"No2Icon", "旋转木马", "9000", "3", true},
                                             {"No3Icon", "1001", "1842", "0", false},
                                             {"4", "503", "300", "0", true}};
    const std::string list = host_test::DumpOf(first.out, kRows);
    EXPECT_EQ(RowsShown(list), firstList) << first.out;
    // The avatars come from the web server, the player's own (the default link it sent) too.
    for (const char* head : {"neighbour501", "neighbour502", "DefaultAvatar", "neighbour503"})
      EXPECT_NE(list.find(std::string("HeadImage : RectTransform, Image[image ") + head + "]"), std::string::npos) << head;
    const std::string self = host_test::DumpOf(first.out, kRanking + "SelfObject");
    EXPECT_NE(self.find("RankImage : RectTransform, Image[image No3Icon]"), std::string::npos) << self;
    EXPECT_NE(self.find("NickName : RectTransform, Text[\"1001\"]"), std::string::npos) << self;
    EXPECT_NE(self.find("HeadImage : RectTransform, RawImage[raw image"), std::string::npos) << self;
    // The like pays 10 banknotes at once.
    auto st = StatusLines(first.out);
    ASSERT_EQ(st.size(), 2u) << first.out;
    EXPECT_EQ(st[1].banknotes - st[0].banknotes, 10);

    // Another player sees the like in the server's count, and the first player (now 1852) above
    // itself: its own place is the fourth.
    host_test::HostRun second =
        host_test::RunHost(server.ClientArgs((dir / "second.db").string()), kLogIn + kOpenRanking + "quit\n");
    ASSERT_EQ(second.code, 0) << second.err;
    const std::vector<ShownRow> secondList = {{"No1Icon", "摩天轮老王", "5.00万", "12", true},
                                              {"No2Icon", "旋转木马", "9000", "4", true},
                                              {"No3Icon", "1001", "1852", "0", true},
                                              {"4", "1002", "1842", "0", false},
                                              {"5", "503", "300", "0", true}};
    EXPECT_EQ(RowsShown(host_test::DumpOf(second.out, kRows)), secondList) << second.out;
    const std::string ownRow = host_test::DumpOf(second.out, kRanking + "SelfObject");
    EXPECT_NE(ownRow.find("RankText : RectTransform, Text[\"4\"]"), std::string::npos) << ownRow;

    // The first player again: today's like is remembered, so the row offers no second one.
    host_test::HostRun again =
        host_test::RunHost(server.ClientArgs((dir / "first.db").string()), kLogIn + kOpenRanking + "quit\n");
    ASSERT_EQ(again.code, 0) << again.err;
    const auto againList = RowsShown(host_test::DumpOf(again.out, kRows));
    ASSERT_GE(againList.size(), 2u) << again.out;
    EXPECT_EQ(againList[1], (ShownRow{"No2Icon", "旋转木马", "9000", "4", false}));
  }
  std::filesystem::remove_all(dir);
}

namespace {

// A script's lines one at a time, each with "\n".
std::vector<std::string> Lines(const std::string& script) {
  std::vector<std::string> out;
  std::istringstream in(script);
  for (std::string line; std::getline(in, line);) out.push_back(line + "\n");
  return out;
}

bool Logged(const host_test::HostRun& r, const std::string& text) {
  return std::any_of(r.log.begin(), r.log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

}  // namespace

TEST(ServerWalkthroughTest, ThePlatformLoginsVersionCheckGetsTheWebServersAnswerAtStartUp) {
  const auto dir = std::filesystem::temp_directory_path() / ("idlepark-version-walk-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    ServerProcess server(dir, true);
    ASSERT_TRUE(server.up()) << "the loopback servers did not start";
    for (const char* type : {"2", "3"}) {
      SCOPED_TRACE(type);
      auto args = server.ClientArgs((dir / "save.db").string());
      args.insert(args.end(), {"--login-type", type});
      // Signed with the shared key: answered, nothing to say.
      host_test::HostRun r = host_test::RunHost(args, "screens\nquit\n");
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_NE(r.out.find("LoginPanel"), std::string::npos) << r.out;
      EXPECT_FALSE(Logged(r, "发送数据错误")) << testing::PrintToString(r.log);
      EXPECT_FALSE(Logged(r, "接收数据异常")) << testing::PrintToString(r.log);
      // Signed with another key: the web server's refusal comes back and is logged.
      args.insert(args.end(), {"--version-sign-key", "00000000000000000000000000000000"});
      host_test::HostRun refused = host_test::RunHost(args, "quit\n");
      ASSERT_EQ(refused.code, 0) << refused.err;
      EXPECT_TRUE(Logged(refused, "接收数据异常[")) << testing::PrintToString(refused.log);
      EXPECT_FALSE(Logged(refused, "发送数据错误")) << testing::PrintToString(refused.log);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(ServerWalkthroughTest, AScriptFromASlowPipeKeepsItsConnectionServedBetweenLines) {
  const auto dir = std::filesystem::temp_directory_path() / ("idlepark-pipe-walk-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    ServerProcess server(dir);
    ASSERT_TRUE(server.up()) << "the loopback server did not start";
    // After the start button the next line waits for the download to end, with no frame run
    // meanwhile: only the polling between lines can bring it in.
    std::vector<std::string> lines = Lines(kLogIn.substr(0, kLogIn.find("advance 2\n", 10)));
    const std::vector<std::string> rest = Lines("status\nquit\n");
    size_t next = 0;
    bool waited = false, arrived = false;
    host_test::Typist typist([&]() -> std::string {
      if (next < lines.size()) return lines[next++];
      if (!waited) {
        waited = true;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!game::NetSystem::Instance().loginFlag && std::chrono::steady_clock::now() < end)
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        arrived = game::NetSystem::Instance().loginFlag;
      }
      const size_t k = next++ - lines.size();
      return k < rest.size() ? rest[k] : std::string();
    });
    std::istream in(&typist);
    host_test::HostRun r = host_test::RunHostOn(server.ClientArgs((dir / "save.db").string()), in);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(arrived) << "the download did not come in while the next line was awaited";
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    auto st = StatusLines(r.out);
    ASSERT_EQ(st.size(), 1u) << r.out;
    EXPECT_EQ(st[0].banknotes, 600);
  }
  std::filesystem::remove_all(dir);
}

TEST(ServerWalkthroughTest, PlayThroughTwoServerCrashesEndsWithTheSameParkOnTheNextStart) {
  const auto dir = std::filesystem::temp_directory_path() / ("idlepark-crash-walk-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string save = (dir / "save.db").string();
  {
    auto server = std::make_unique<ServerProcess>(dir);
    ASSERT_TRUE(server->up()) << "the loopback server did not start";
    const std::string port = server->port();
    const std::vector<std::string> args = server->ClientArgs(save);
    // The run makes its own game: the session is looked up as it runs.
    auto net = [] () -> game::NetSystem& { return game::NetSystem::Instance(); };

    // Log in and buy a device; then twice: the server dies, the park plays on (a device bought,
    // tourists paying) and nothing of it reaches anyone, the server comes back empty on its port,
    // and the re-login's re-send hands it the whole park.
    enum class Phase { Play, Down, Outage, Up, End, Quit };
    Phase phase = Phase::Play;
    int round = 0, waits = 0;
    std::vector<std::string> queue = Lines(kLogIn + host_test::BuyDevice(1, 2));
    std::string failure;
    host_test::Typist typist([&]() -> std::string {
      for (;;) {
        if (std::string line; host_test::TakeQueued(queue, line)) return line;
        if (++waits > 200) {
          failure = "stuck in phase " + std::to_string(static_cast<int>(phase)) + " of round " + std::to_string(round);
          return std::string();
        }
        switch (phase) {
          case Phase::Play:
            server->Kill();
            ++round;
            phase = Phase::Down;
            waits = 0;
            break;
          case Phase::Down:
            if (net().connectedFlag) return "advance 0.25\n";
            queue = Lines(round == 1 ? host_test::BuyDevice(1, 3) : std::string("advance 3\n"));
            phase = Phase::Outage;
            break;
          case Phase::Outage:
            server = std::make_unique<ServerProcess>(dir, false, "", port);
            if (!server->up()) {
              failure = "the server did not start again";
              return std::string();
            }
            phase = Phase::Up;
            waits = 0;
            break;
          case Phase::Up:
            if (net().sendAllCount < round || net().SendAllRunning()) return "advance 0.5\n";
            queue = Lines("advance 0.5\nstatus\n");  // the last step's upload reaches the server
            phase = round < 2 ? Phase::Play : Phase::End;
            break;
          case Phase::End:
            queue = Lines(DumpStages() + "quit\n");
            phase = Phase::Quit;
            break;
          case Phase::Quit:
            return std::string();
        }
      }
    });
    std::istream in(&typist);
    host_test::HostRun play = host_test::RunHostOn(args, in);
    ASSERT_EQ(failure, "") << testing::PrintToString(play.log);
    ASSERT_EQ(play.code, 0) << play.err;
    EXPECT_TRUE(Logged(play, "reconnected to ")) << testing::PrintToString(play.log);
    auto st = StatusLines(play.out);
    ASSERT_EQ(st.size(), 4u) << play.out;
    EXPECT_GT(st[1].score, st[0].score) << "a device bought while the server was down";
    EXPECT_TRUE(StageShown(play.out, 3));
    const Status left = st.back();

    ExpectTheParkAsLeft(args, left, 3);  // with the device bought while the server was down
  }
  std::filesystem::remove_all(dir);
}

// The server is down when the player presses start: the waiting masks end on the last one, which
// stays; once the server is back, the start button under it logs in and the game is entered.
TEST(ServerWalkthroughTest, UnderTheLastLoginMaskStartLogsInOnceTheServerIsBack) {
  const auto dir = std::filesystem::temp_directory_path() / ("idlepark-exit-mask-walk-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    auto server = std::make_unique<ServerProcess>(dir);
    ASSERT_TRUE(server->up()) << "the loopback server did not start";
    const std::string port = server->port();
    const std::vector<std::string> args = server->ClientArgs((dir / "save.db").string());
    server->Kill();
    auto net = []() -> game::NetSystem& { return game::NetSystem::Instance(); };
    const std::string start = "tap GameController/Canvas/LoginPanel/StartGameButton\n";
    enum class Phase { Down, Connecting, LoggingIn, Done };
    Phase phase = Phase::Down;
    int waits = 0;
    std::vector<std::string> queue = Lines("advance 1\n" + start + "advance 8\nscreens\n");
    std::string failure;
    host_test::Typist typist([&]() -> std::string {
      for (;;) {
        if (std::string line; host_test::TakeQueued(queue, line)) return line;
        if (++waits > 100) {
          failure = "stuck in phase " + std::to_string(static_cast<int>(phase));
          return std::string();
        }
        switch (phase) {
          case Phase::Down:
            server = std::make_unique<ServerProcess>(dir, false, "", port);
            if (!server->up()) {
              failure = "the server did not start again";
              return std::string();
            }
            phase = Phase::Connecting;
            break;
          case Phase::Connecting:
            if (!net().socketBase || !net().socketBase->socket ||
                net().socketBase->socket->state() != eng::WebSocketState::Open)
              return "advance 0.25\n";
            queue = Lines(start);
            phase = Phase::LoggingIn;
            break;
          case Phase::LoggingIn:
            if (!net().loginFlag) return "advance 0.25\n";
            queue = Lines("advance 2\nscreens\nquit\n");
            phase = Phase::Done;
            break;
          case Phase::Done:
            return std::string();
        }
      }
    });
    std::istream in(&typist);
    host_test::HostRun r = host_test::RunHostOn(args, in);
    ASSERT_EQ(failure, "") << r.out << testing::PrintToString(r.log);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("\nExitMaskPopup\nLoginPanel\n"), std::string::npos) << "the last mask stays\n" << r.out;
    const std::string tapped = "tapped GameController/Canvas/LoginPanel/StartGameButton\n";
    const size_t again = r.out.find(tapped, r.out.find("\nExitMaskPopup\n"));
    ASSERT_NE(again, std::string::npos) << "the start button is reached under the last mask\n" << r.out;
    EXPECT_NE(r.out.find("\nMainPanel\n", again), std::string::npos) << "the login entered the game\n" << r.out;
  }
  std::filesystem::remove_all(dir);
}

TEST(ServerWalkthroughTest, TheLoopbackServerListsItsOptions) {
  for (const char* flag : {"--help", "-h"}) {
    FILE* p = ::popen((std::string(IDLEPARK_LOOPBACK_SERVER) + " " + flag).c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string text;
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    const int status = ::pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << flag;
    EXPECT_EQ(text.rfind("usage: idle_loopback_server", 0), 0u) << text;
    for (const char* option : {"--port", "--bind", "--cert", "--key", "--write-cert", "--log", "--http-port",
                               "--new-player-state"})
      EXPECT_NE(text.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
}
