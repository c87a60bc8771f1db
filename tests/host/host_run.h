#pragma once
// Runs the console on a script in this process, on a fresh game, and keeps what it printed; or
// runs the console binary on a pseudo-terminal, as a person at a terminal would.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "app/host_api.h"
#include "host/console.h"

namespace host_test {

struct HostRun {
  int code;
  std::string out, err;
};

inline HostRun RunHost(std::vector<std::string> args, const std::string& script) {
  game::ResetGameForTests();
  std::istringstream in(script);
  std::ostringstream out, err;
  args.insert(args.begin(), {"--script", "-"});
  int code = host::Main(args, in, out, err);
  game::ResetGameForTests();
  return {code, out.str(), err.str()};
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
