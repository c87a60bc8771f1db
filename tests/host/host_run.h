#pragma once
// Runs the console on a script in this process, on a fresh game, and keeps what it printed; the
// walk-through scripts the host tests share; or runs the console binary on a pseudo-terminal, as
// a person at a terminal would.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "host/console.h"
#include "host/startup/host_api.h"
#include "ui/main_panel.h"

namespace host_test {

struct HostRun {
  int code;
  std::string out, err;
  std::vector<std::string> log;  // the warnings and errors the game logged, in order
};

// Runs the console on the script `in` (a Typist's lines, say), as RunHost does.
inline HostRun RunHostOn(std::vector<std::string> args, std::istream& in) {
  game::ResetGameForTests();
  std::ostringstream out, err;
  std::vector<std::string> log;
  eng::Log::SetSink([&log](const eng::LogEntry& e) { log.push_back(e.text); });
  args.insert(args.begin(), {"--script", "-"});
  // The run's save store is its own: in memory unless the test names a file.
  if (std::find(args.begin(), args.end(), "--save-path") == args.end()) args.insert(args.end(), {"--save-path", ":memory:"});
  // Tutorials off unless the test asks for them: the walk-throughs tap the screens themselves.
  if (std::find(args.begin(), args.end(), "--open-guide") == args.end()) args.insert(args.end(), {"--open-guide", "0"});
  int code = host::Main(args, in, out, err);
  game::ResetGameForTests();
  eng::Log::SetSink(nullptr);
  return {code, out.str(), err.str(), std::move(log)};
}

inline HostRun RunHost(std::vector<std::string> args, const std::string& script) {
  std::istringstream in(script);
  return RunHostOn(std::move(args), in);
}

// Input that asks for its next line only when the console wants one, so the line can depend on
// everything printed before it; an empty line ends the input.
class Typist : public std::streambuf {
 public:
  explicit Typist(std::function<std::string()> next) : next_(std::move(next)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    line_ = next_();
    if (line_.empty()) return traits_type::eof();
    setg(line_.data(), line_.data(), line_.data() + line_.size());
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::function<std::string()> next_;
  std::string line_;
};

// Hands out the lines a script queued ahead of its next decision, oldest first; false when none is left.
inline bool TakeQueued(std::vector<std::string>& queue, std::string& line) {
  if (queue.empty()) return false;
  line = std::move(queue.front());
  queue.erase(queue.begin());
  return true;
}

struct HostScript {
  std::vector<std::string> args;
  std::string script;
};

// Runs each script as RunHost does, all at once, each in a process of its own (the game is one
// per process), so long runs take the time of the longest. A run whose process dies has code -1
// and the way it ended in err.
inline std::vector<HostRun> RunHostsAtOnce(const std::vector<HostScript>& runs) {
  const auto dir = std::filesystem::temp_directory_path();
  const std::string stem = "idlepark-run-" + std::to_string(::getpid()) + "-";
  std::vector<pid_t> children;
  for (size_t i = 0; i < runs.size(); ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Each child holds other heap blocks first, so that its game's objects lie at other addresses
      // than its siblings': a rule that follows addresses parts the runs.
      std::vector<std::unique_ptr<char[]>> ballast;
      for (size_t k = 0; k < i * 1009; ++k) ballast.emplace_back(new char[8 + (k * 37) % 4096]);
      HostRun r = RunHost(runs[i].args, runs[i].script);
      std::ofstream f(dir / (stem + std::to_string(i)), std::ios::binary);
      f << r.code << "\n" << r.out.size() << "\n" << r.out << r.err;
      f.close();
      ::_exit(f ? 0 : 3);
    }
    children.push_back(pid);
  }
  std::vector<HostRun> results;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (children[i] < 0) {  // no process to be had: run it here
      results.push_back(RunHost(runs[i].args, runs[i].script));
      continue;
    }
    int status = 0;
    ::waitpid(children[i], &status, 0);
    const auto file = dir / (stem + std::to_string(i));
    HostRun r{-1, "", "", {}};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      std::ifstream f(file, std::ios::binary);
      size_t outSize = 0;
      f >> r.code >> outSize;
      f.get();
      std::string rest((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      r.out = rest.substr(0, outSize);
      r.err = rest.substr(std::min(outSize, rest.size()));
    } else {
      r.err = WIFSIGNALED(status) ? "the run's process died of signal " + std::to_string(WTERMSIG(status))
                                  : "the run's process exited with " + std::to_string(WEXITSTATUS(status));
    }
    std::error_code gone;
    std::filesystem::remove(file, gone);
    results.push_back(std::move(r));
  }
  return results;
}

// ------------------------------------------------------------------ the printed player data

// The player data of the last `state` command.
inline nlohmann::json LastState(const std::string& out) {
  const size_t from = out.rfind("\n{\n");
  const size_t to = from == std::string::npos ? from : out.find("\n}\n", from);
  if (to == std::string::npos) return {};
  return nlohmann::json::parse(out.substr(from + 1, to - from + 2), nullptr, false);
}

// The entry `id` of map `map`'s list `list` ("stallDatas" ...) in that data, or null.
inline const nlohmann::json* Entry(const nlohmann::json& state, int map, const char* list, const std::string& id) {
  for (const auto& m : state["mapDatas"])
    if (m["mapIndex"] == map)
      for (const auto& e : m[list])
        if (e["id"] == id) return &e;
  return nullptr;
}

// Each time the main screen's counters were dumped (BankNoteText, DiamondText, ScoreText, in that
// order) in `out`: what they said against the player data of the `state` printed after them. One
// line per counter that differs; `times` is how many times they were shown.
struct CounterCheck {
  size_t times = 0;
  std::vector<std::string> mismatches;
};
inline CounterCheck CheckCountersAgainstThePlayerData(const std::string& out) {
  // The text of the first `name` at or after `at`; `at` moves past it.
  auto textOf = [&out](const std::string& name, size_t& at) -> std::optional<std::string> {
    const std::string head = name + " : RectTransform, Text[\"";
    const size_t from = out.find(head, at);
    if (from == std::string::npos) return std::nullopt;
    const size_t to = out.find("\"]", from + head.size());
    if (to == std::string::npos) return std::nullopt;
    at = to;
    return out.substr(from + head.size(), to - from - head.size());
  };
  CounterCheck check;
  for (size_t at = 0;; ++check.times) {
    const auto notes = textOf("BankNoteText", at);
    const auto diamonds = notes ? textOf("DiamondText", at) : std::nullopt;
    auto score = diamonds ? textOf("ScoreText", at) : std::nullopt;
    if (!score) break;
    *score = score->substr(0, score->find('/'));
    const size_t from = out.find("\n{\n", at);
    const size_t to = from == std::string::npos ? from : out.find("\n}\n", from);
    const auto data = to == std::string::npos ? nlohmann::json()
                                              : nlohmann::json::parse(out.substr(from + 1, to - from + 2), nullptr, false);
    if (!data.is_object() || !data.contains("ResouceData")) {
      check.mismatches.push_back("shown counters " + std::to_string(check.times) + ": no player data after them");
      continue;
    }
    const auto& res = data["ResouceData"];
    const std::pair<std::string, std::string> pairs[] = {
        {*notes, game::MainPanel::FormatBankNote(res["bankNoteNum"].get<int32_t>())},
        {*diamonds, std::to_string(res["diamondNum"].get<long>())},
        {*score, std::to_string(res["scoreNum"].get<long>())}};
    const char* names[] = {"banknotes", "diamonds", "score"};
    for (int i = 0; i < 3; ++i)
      if (pairs[i].first != pairs[i].second)
        check.mismatches.push_back("shown counters " + std::to_string(check.times) + ": " + names[i] + " shown \"" +
                                   pairs[i].first + "\", player data " + pairs[i].second);
  }
  return check;
}

// The dump of one object in a run's output: the lines after its path, up to the next command's
// output; the first dump at or after `from`.
inline std::string DumpOf(const std::string& out, const std::string& path, size_t from = 0) {
  size_t at = out.find("\n" + path + "\n", from);
  if (at == std::string::npos) return {};
  ++at;
  size_t end = at + path.size() + 1;
  while (end < out.size() && out[end] == ' ') end = out.find('\n', end) + 1;
  return out.substr(at, end - at);
}

// ------------------------------------------------------------------ script pieces

inline constexpr const char* kEnter = "tap GameController/Canvas/LoginPanel/StartGameButton\nadvance 2\n";
inline const std::string kMain = "GameController/Canvas/MainPanel/";
inline const std::string kClaimMission = "tap " + kMain + "MissionArea/FinishButton\nadvance 1\nstatus\n";

inline std::string DeviceRow(int gate, int device) {
  return "GameController/Canvas/DevicePopup/ChannelScrollView/Viewport/Content/DeviceChannel" + std::to_string(gate) +
         "/ScrollView/Viewport/Content/DeviceItem" + std::to_string(device) + "/";
}

// Opens the device screen from the main screen, shows the price, buys, and prints the status.
inline std::string BuyDevice(int gate, int device) {
  return "tap " + kMain + "DeviceBtn\nadvance 1\ndump " + DeviceRow(gate, device) + "UpgradeButton/Text\ntap " +
         DeviceRow(gate, device) + "UpgradeButton\nadvance 0.5\ntap GameController/Canvas/DeviceUnlockPopup/UnlockButton\n" +
         "advance 0.5\nstatus\n";
}

// A stored player state of tests/host/states, for --player-state.
inline std::string PlayerStateFile(const std::string& name) {
  return (std::filesystem::path(IDLEPARK_ASSET_DIR).parent_path() / "tests/host/states" / name).string();
}

// ------------------------------------------------------------------ whole walk-throughs

// Gate 1's devices 2 to 8 bought from the main screen (the mission for the queue rail claimed
// after the fourth), then gate 2's first device and 90 s of its line.
inline std::string GateOneDevicesScript() {
  std::string script = std::string(kEnter) + "status\n";
  for (int device = 2; device <= 8; ++device) {
    script += BuyDevice(1, device);
    script += "dump SceneArea/MapOne/MapGates/MapGate1/Part0" + std::to_string(device) + "\n";
    if (device == 4) script += kClaimMission;  // "解锁[排队护栏]" is done
  }
  // Gate 2 is open: its first device starts its line.
  return script + BuyDevice(2, 1) + "advance 90\nstatus\n";
}

// The collection card of the third tourist type.
inline const std::string kTouristCard =
    "GameController/Canvas/TouristChartPopup/MainArea/ScrollView/Viewport/Content/TouristDetail1003/";

// Missions 1001 to 1003 claimed, the backpacker won and upgraded from the collection, the first
// achievement claimed, then map 2 asked for with too little score.
inline std::string MissionsAndAchievementScript() {
  std::string script = std::string(kEnter);
  for (int device = 2; device <= 5; ++device) script += BuyDevice(1, device);
  script += kClaimMission;  // 1001 "解锁[排队护栏]": 100 banknotes
  // 1002 "解锁[背包客]": unlock the backpacker from the collection, then claim 10 diamonds.
  script += "tap " + kMain + "CustomerBottomFrame/TouristBtn\nadvance 1\ntap " + kTouristCard +
            "UnlockArea/UnlockBtn\nadvance 1\nscreens\ntap GameController/Canvas/TouristGetPopup/ConfirmBtn\nadvance 2\n" +
            "status\n" + kClaimMission;
  // 1003 "游客总等级满1级": upgrade it for its diamonds, then claim 10 more.
  script += "tap " + kMain + "CustomerBottomFrame/TouristBtn\nadvance 1\ntap " + kTouristCard +
            "UpgradeArea/UpgradeBtn\nadvance 1\nstatus\ntap GameController/Canvas/TouristChartPopup/MainArea/CloseBtn\n" +
            "advance 1\n" + kClaimMission;
  // Three tourist types owned: the first achievement adds 30 minutes to the offline cap.
  script += "tap " + kMain + "AchievementBtn\nadvance 1\ntap GameController/Canvas/AchievementPopup/TouristBg/TouristReachBtn\n" +
            "advance 1\nstate\nscreens\ntap GameController/Canvas/SettingTipPopup/CloseBtn\nadvance 1\n" +
            "tap GameController/Canvas/AchievementPopup/CloseBtn\nadvance 1\n";
  // Map 2 needs more score.
  return script + "tap " + kMain + "ChildrenPlaygroundBtn\nadvance 1\ntap GameController/Canvas/MapPopup/Scene02/SceneButton\n" +
         "advance 0.2\nscreens\ndump GameController/Canvas/TipsPanel\n";
}
// The way to the employee mission (1005): gate 1's devices 2 to 6 and the tourist missions.
inline std::string ToEmployeeMissionScript() {
  const std::string cards = "GameController/Canvas/TouristChartPopup/MainArea/ScrollView/Viewport/Content/TouristDetail1003/";
  std::string script = std::string(kEnter) + "dump " + kMain + "EmployeeBtn\n";
  for (int device = 2; device <= 5; ++device) script += BuyDevice(1, device);
  script += kClaimMission;  // 1001
  script += "tap " + kMain + "CustomerBottomFrame/TouristBtn\nadvance 1\ntap " + cards +
            "UnlockArea/UnlockBtn\nadvance 1\ntap GameController/Canvas/TouristGetPopup/ConfirmBtn\nadvance 2\n" +
            kClaimMission;  // 1002
  script += "tap " + kMain + "CustomerBottomFrame/TouristBtn\nadvance 1\ntap " + cards +
            "UpgradeArea/UpgradeBtn\nadvance 1\ntap GameController/Canvas/TouristChartPopup/MainArea/CloseBtn\n" +
            "advance 1\n" + kClaimMission;  // 1003
  script += BuyDevice(1, 6) + kClaimMission;  // 1004 "解锁[指示牌]"
  // Mission 1005 asks for gate 1's employee at level 2: the employee button shows and opens its screen.
  return script + "dump " + kMain + "EmployeeBtn\ntap " + kMain + "EmployeeBtn\nadvance 1\nscreens\nstate\nstatus\n";
}

inline const std::string kEmployeeRow =
    "GameController/Canvas/EmployeePopup/MainArea/EmployeeScrollView/Viewport/Content/EmployeeDetail1001/";

// From the open employee screen: hire gate 1's employee, reopen the screen, upgrade it, close,
// claim the mission; then ten minutes of crossings. Without hire, every step but the taps that
// change the employee is played the same, so both runs see the same park.
inline std::string HireAndUpgradeScript(bool hire) {
  std::string s;
  s += "dump " + kEmployeeRow + "UnlockArea\n";
  if (hire) s += "tap " + kEmployeeRow + "UnlockArea/UnlockBtn\n";
  s += "advance 1\nscreens\n";
  s += hire ? "dump GameController/Canvas/EmployeeGetPopup/NameText\ntap GameController/Canvas/EmployeeGetPopup/ConfirmBtn\n"
            : "tap GameController/Canvas/EmployeePopup/MainArea/CloseBtn\n";
  s += "advance 1\nscreens\nstatus\ntap " + kMain + "EmployeeBtn\nadvance 1\n";
  if (hire) s += "dump " + kEmployeeRow + "UpgradeArea\ntap " + kEmployeeRow + "UpgradeArea/UpgradeBtn\n";
  s += "advance 1\ntap GameController/Canvas/EmployeePopup/MainArea/CloseBtn\nadvance 1\nstatus\n";
  if (hire) s += "tap " + kMain + "MissionArea/FinishButton\n";
  s += "advance 1\nstatus\nstate\n";
  return s + "advance 600\nstatus\n";
}

#ifdef IDLEPARK_BINARY
// The console binary on a pseudo-terminal. Every wait is bounded; the process is killed when the
// session ends, whatever state it is in.
class TerminalRun {
 public:
  explicit TerminalRun(std::vector<std::string> args) {
    args.insert(args.begin(), IDLEPARK_BINARY);
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~TerminalRun() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  bool started() const { return pid_ > 0 && master_ >= 0; }

  void Send(const std::string& keys) {
    for (size_t at = 0; at < keys.size();) {
      ssize_t n = ::write(master_, keys.data() + at, keys.size() - at);
      if (n <= 0) return;
      at += static_cast<size_t>(n);
    }
  }
  // Reads until the text shows after `from` (an offset into everything read) or the time is up.
  bool WaitFor(const std::string& text, double seconds, size_t from = 0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (seen_.find(text, from) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
    }
    return true;
  }
  // Waits for the process to end; its exit code, or -1 when it is still running at the deadline.
  int Wait(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ReadSome(50);
    }
    return -1;
  }
  const std::string& output() const { return seen_; }

 private:
  bool ReadSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return timeoutMs > 0 && !(p.revents & (POLLHUP | POLLERR));
    char buf[4096];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    seen_.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  std::string seen_;
};
#endif

}  // namespace host_test
