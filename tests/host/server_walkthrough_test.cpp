// The console in server mode against the loopback game server's executable, as a player types it:
// log in from the login screen, play, quit; start again on the same device and find the park as
// it was left.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "host/host_run.h"

namespace {

// The loopback server's executable on an ephemeral port, its certificate written for the client.
class ServerProcess {
 public:
  explicit ServerProcess(const std::filesystem::path& dir) : caFile_((dir / "ca.pem").string()) {
    int out[2];
    if (::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      ::execl(IDLEPARK_LOOPBACK_SERVER, IDLEPARK_LOOPBACK_SERVER, "--port", "0", "--write-cert", caFile_.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // The first line is the websocket URL; wait for it at most ten seconds.
    std::string line;
    pollfd pfd{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && ::poll(&pfd, 1, 10000) > 0) {
      char buf[256];
      const ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    std::smatch m;
    if (std::regex_search(line, m, std::regex(R"(wss://127\.0\.0\.1:(\d+)/websocket)"))) port_ = m[1];
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool up() const { return !port_.empty(); }
  std::vector<std::string> ClientArgs(const std::string& savePath) const {
    return {"--login-type", "1",         "--server",    "127.0.0.1:" + port_, "--socket-ca-file", caFile_,
            "--save-path",  savePath,    "--open-guide", "0"};
  }

 private:
  std::string caFile_;
  pid_t pid_ = -1;
  std::string port_;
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
    EXPECT_EQ(st[2].score - st[0].score, 10) << "two devices bought";
    EXPECT_LT(st[2].banknotes, st[0].banknotes);
    EXPECT_TRUE(StageShown(first.out, 3));
    EXPECT_FALSE(StageShown(first.out, 4));
    const Status left = st.back();

    host_test::HostRun second =
        host_test::RunHost(server.ClientArgs(save), kLogIn + "status\n" + DumpStages() + "quit\n");
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.err.find("error"), std::string::npos) << second.err;
    auto again = StatusLines(second.out);
    ASSERT_EQ(again.size(), 1u) << second.out;
    EXPECT_EQ(again[0].banknotes, left.banknotes);
    EXPECT_EQ(again[0].diamonds, left.diamonds);
    EXPECT_EQ(again[0].score, left.score);
    EXPECT_TRUE(StageShown(second.out, 3)) << "the devices bought are back";
    EXPECT_FALSE(StageShown(second.out, 4));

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
