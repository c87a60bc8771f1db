/*
 * Drives the game from text commands. Main checks the options, boots the engine, steps frames
 * until start-up is done, then hands over to a Console that takes its lines from a script, a pipe
 * or a terminal. Each line goes through Execute, which writes answers to one stream and errors to
 * another. On a terminal, frames run in real time between the lines; in a script, game time moves
 * only when a command steps it. In a server login mode, frames are held to the wall clock, and the
 * connection is polled by hand while a script line is awaited and again before shutdown.
 */
#include "host/console.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <set>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "app/game_setting.h"
#include "engine/engine.h"
#include "engine/time.h"
#include "host/guide_view.h"
#include "host/line_editor.h"
#include "host/paths.h"
#include "host/player_state.h"
#include "host/press.h"
#include "host/startup/host_api.h"
#include "host/tap.h"
#include "net/my_socket_base.h"
#include "net/net_setting.h"
#include "net/net_system.h"

namespace host {

bool ParseNumber(const std::string& s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // All three tests are needed: "1.5x" parses but stops before the x, "inf" parses to the end but
  // is not finite, and an empty string gives an error code. A refused text such as "1.5x" may
  // still have written out, so callers must read it only after true.
  return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

std::string Escaped(std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size());
  for (const char ch : s) {
    // Where char is signed, bytes from 0x80 up are negative. Without the cast they would fall
    // below 0x20 and be escaped, breaking UTF-8 names, which pass through unchanged here.
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) {
      out += ch;
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += ch;  // a line of input has none: it ends the lines of a message (a path's candidates)
    } else {
      out += "\\x";
      // High half first, then low: the escape byte 0x1b gives digits 1 and 11, written \x1b.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

namespace {
std::string Trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  size_t e = s.find_last_not_of(" \t\r\n");
  // When b is found, e is too, since one non-blank character satisfies both searches. An all-blank
  // string gives an empty one.
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Leaves the line open, without a line feed, so that Dump can add a root's child count behind it;
// DumpTree ends the line itself.
void DumpLine(std::ostream& out, eng::GameObject* go, int depth) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << go->transform()->IndexedName();
  if (!go->activeSelf()) out << " (inactive)";
  bool first = true;
  for (auto& c : go->components()) {
    out << (first ? " : " : ", ") << c->TypeName();
    first = false;
    std::string d = c->Describe();
    if (!d.empty()) out << "[" << d << "]";
  }
}

void DumpTree(std::ostream& out, eng::GameObject* go, int depth) {
  DumpLine(out, go, depth);
  out << "\n";
  for (int i = 0; i < go->transform()->childCount(); ++i)
    DumpTree(out, go->transform()->GetChild(i)->gameObject(), depth + 1);
}

// The words Tab offers for the first word of a line. Execute also takes "exit", which is not
// offered here. A new command needs its branch in Execute as well, and a place in kBare if it
// takes no argument.
const char* const kCommands[] = {"advance", "controls", "dump",   "guide", "help",
                                 "press",   "quit",     "screens", "state", "status", "tap"};

// Set by the SIGINT handler while a terminal's advance runs.
volatile std::sig_atomic_t gInterrupted = 0;
// Does nothing but set the flag, as little else is allowed inside a signal handler. Advance looks
// at the flag between frames, so a frame under way is finished first.
void OnInterrupt(int) { gInterrupted = 1; }

// Catches SIGINT for its lifetime, then puts the earlier handler back.
class InterruptScope {
 public:
  InterruptScope() {
    // Cleared before the handler goes in, so a Ctrl-C that stopped an earlier advance does not
    // stop this one at once.
    gInterrupted = 0;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, &old_);
  }
  ~InterruptScope() { ::sigaction(SIGINT, &old_, nullptr); }
  bool fired() const { return gInterrupted != 0; }

 private:
  struct sigaction old_ {};
};

using SteadyClock = std::chrono::steady_clock;

// A frame of a run kept in step with the clock: frame `done` (from 0) ends no sooner than
// (done + 1) frame times after `start`.
void PaceFrame(SteadyClock::time_point start, int64_t done, float dt) {
  // The deadline is reckoned from the start and not from the last frame, so small delays do not
  // add up: at 60 fps, frame 59 ends no sooner than 1 s after start. A deadline already past
  // returns at once, which lets frames after a slow one catch up.
  std::this_thread::sleep_until(start + std::chrono::duration_cast<SteadyClock::duration>(
                                            std::chrono::duration<double>(static_cast<double>(done + 1) * dt)));
}

// A game server answers in real time: in a server login mode frames keep pace with the clock.
bool ServerPaced() { return game::GameSetting::loginType != game::LoginType::local; }

// The connection's network work and events, with no frame run.
void PollConnection() {
  auto& base = game::NetSystem::Instance().socketBase;
  if (base && base->socket) base->socket->Poll();
}

// Hands out a stream's lines one at a time, each read on its own thread when asked for, so the
// caller may do other work while a slow stream makes it wait.
class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in), thread_([this] { Run(); }) {}
  ~LineReader() {
    {
      // The flag changes under the lock so that the thread cannot test it, miss the notification
      // and then sleep for good. The join does not hang on a slow stream: Next returns only once
      // its read is over, so the thread is then waiting for a request or has ended.
      std::lock_guard lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  // The next line, or none at the end of the stream; `idle` runs while it is awaited.
  std::optional<std::string> Next(const std::function<void()>& idle) {
    std::unique_lock lock(mu_);
    // After the end of the stream the thread is gone, so no request is made and the call falls
    // through to nullopt.
    if (!ended_) {
      wanted_ = true;
      cv_.notify_all();
    }
    while (wanted_ && !ended_) {
      // The lock is released while idle runs, so the reader can deliver its line meanwhile. As
      // wanted_ was set under the same lock, idle runs at least once for each line asked for;
      // after that it runs about every 2 ms until the line or the end arrives.
      lock.unlock();
      idle();
      lock.lock();
      cv_.wait_for(lock, std::chrono::milliseconds(2), [&] { return !wanted_ || ended_; });
    }
    if (ready_) {
      ready_ = false;
      return std::move(line_);
    }
    return std::nullopt;
  }

 private:
  void Run() {
    std::unique_lock lock(mu_);
    for (;;) {
      cv_.wait(lock, [&] { return wanted_ || stop_; });
      if (stop_) return;
      // getline may block for long, so it runs without the lock; otherwise Next could not get back
      // in to run idle. Since a read starts only on request, nothing behind a quit line is asked
      // for.
      lock.unlock();
      std::string line;
      const bool got = static_cast<bool>(std::getline(in_, line));
      lock.lock();
      if (got) {
        line_ = std::move(line);
        ready_ = true;
      } else {
        ended_ = true;
      }
      // Cleared under the same lock that stored the line or the end, so when Next sees the request
      // answered, the result is already there. A last line without a line feed still counts as a
      // line; the read after it reports the end.
      wanted_ = false;
      cv_.notify_all();
      if (ended_) return;
    }
  }

  std::istream& in_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::string line_;
  bool wanted_ = false, ready_ = false, ended_ = false, stop_ = false;
  // Declared last because members are built in this order: the thread starts running at once and
  // uses the stream, mutex, condition and flags above.
  std::thread thread_;
};

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", s);
  return buf;
}
}  // namespace

std::string Usage() {
  std::ostringstream u;
  u << "usage: idlepark [options]\n"
       "  --script FILE     run the commands of FILE ('-' for standard input) as fast as possible\n"
       "  --fps N           frames per second of game time (default 60)\n"
       "  --seed N          random seed (default 20261227)\n"
       "  --assets DIR      folder with Assets/HotUpdate (default: the bundled assets)\n"
       "  --input-mode M    touch (default), mouse or web: how the park camera reads input\n"
       "  --player-state F  start local play from the player records of file F, the server's\n"
       "                    records as text ('1401 { BankNoteNum: 5000 ScoreNum: 120 }'),\n"
       "                    applied in order and checked as a download's (see the README)\n"
       "  --help            this text\n"
       "build settings (each takes a value):\n";
  // The settings' lines come from the same classes that ParseOptions asks to apply them, so their
  // help text is kept with the settings and not here.
  for (auto& o : game::GameSetting::Options()) u << "  --" << o.flag << " V  " << o.help << "\n";
  for (auto& o : game::NetSetting::Options()) u << "  --" << o.flag << " V  " << o.help << "\n";
  u << "The console starts in local mode (--login-type 0) unless told otherwise. With --login-type 1\n"
       "and a game server (--server HOST:PORT, --socket-ca-file FILE) the start button logs in by the\n"
       "device identifier kept in --save-path, and advance keeps pace with the clock.\n"
       "Numbers must be finite and in range: --fps 1..1000 (whole), --seed 0..18446744073709551615.\n";
  return u.str();
}

// Settings take effect as they are read, so a failure leaves the earlier ones applied; Main exits
// in that case. Reading goes on after --help, so a bad option behind it is still reported in place
// of the usage text.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
  bool webServerGiven = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      out.help = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      error = "unexpected argument '" + a + "'";
      return false;
    }
    std::string flag = a.substr(2), value;
    // Both "--fps=30" and "--fps 30" work. The split is at the first '=', so a value may hold more
    // of them. In the second form the next argument is taken whatever it looks like: "--fps
    // --seed" fails as a bad number.
    if (auto eq = flag.find('='); eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = "option --" + flag + " needs a value";
      return false;
    }
    // An empty name would quietly mean the default (the terminal, a new player, the bundled assets,
    // the user's store): refused, as a name that was meant but got lost.
    if (value.empty() && (flag == "script" || flag == "player-state" || flag == "assets" || flag == "save-path")) {
      error = "option --" + flag + " needs a non-empty value";
      return false;
    }
    if (flag == "script") {
      out.script = value;
    } else if (flag == "input-mode") {
      if (value != "touch" && value != "mouse" && value != "web") {
        error = "bad value '" + value + "' for --input-mode (touch, mouse or web)";
        return false;
      }
      out.inputMode = value;
    } else if (flag == "player-state") {
      out.playerState = value;
    } else if (flag == "assets") {
      out.assets = value;
    } else if (flag == "fps") {
      double v;
      // Read as a double and then checked for being whole, so "60" and "6e1" pass and "59.5" does
      // not. The range is tested before the cast to int.
      if (!ParseNumber(value, v) || v < 1 || v > kMaxFps || v != std::floor(v)) {
        error = "bad value '" + value + "' for --fps (a whole number from 1 to 1000)";
        return false;
      }
      out.fps = static_cast<int>(v);
    } else if (flag == "seed") {
      uint64_t s = 0;
      // Parsed as an integer because a double cannot hold every 64-bit value exactly. A minus
      // sign, trailing text or a number over the range is refused.
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), s);
      if (ec != std::errc() || p != value.data() + value.size()) {
        error = "bad value '" + value + "' for --seed (a whole number from 0 to 18446744073709551615)";
        return false;
      }
      out.seed = s;
    } else if (game::NetSetting::HasOption(flag)) {
      // The network settings are asked first. Any flag they do not know goes to the game settings,
      // whose SetOption supplies the error when it refuses it.
      if (!game::NetSetting::SetOption(flag, value, error)) return false;
      webServerGiven = webServerGiven || flag == "web-server";
    } else if (!game::GameSetting::SetOption(flag, value, error)) {
      return false;
    }
  }
  // The production environment reads its own hosts: a web server named for it would go unused.
  if (webServerGiven && game::GameSetting::socketEnvironment != game::SocketEnvironment::testingEnvironment) {
    error = "--web-server names the test environment's web server: give --server HOST:PORT (or --socket-environment 0) "
            "beside it";
    return false;
  }
  return true;
}

Console::Console(std::ostream& out, std::ostream& err, int fps) : out_(out), err_(err), fps_(fps) {}

void Console::Help() {
  out_ << "commands:\n"
          "  screens           open panels and the tutorial overlays that take taps, topmost first\n"
          "  controls          what a tap would press now: shown, enabled controls of the topmost\n"
          "                    screens and the park objects a touch reaches (also outside the view),\n"
          "                    with their short paths\n"
          "  dump [PATH]       an object's subtree (paths, active flags, texts, buttons, images);\n"
          "                    without PATH the scene's root objects\n"
          "  tap PATH          press the shown object at PATH as a finger would: a control at its centre,\n"
          "                    a park object through the main camera (that takes a few frames)\n"
          "  press PATH... S   a finger down on the first PATH, moved through the others for S seconds, lifted\n"
          "  advance SECONDS   run game time (frames of 1/fps, physics at its fixed step); 0 to "
       << kMaxAdvanceSeconds
       << " s;\n"
          "                    on a terminal it shows its progress and Ctrl-C stops it\n"
          "  state             music, sound and clipboard, then the player data as JSON\n"
          "  status            one line: banknotes, diamonds, score, map, tourists, crossings, fps, queues\n"
          "  guide             the tutorials' states; the running tutorial, its step, the shown control its hand\n"
          "                    lies over and the path to tap to follow it\n"
          "  help              this text\n"
          "  quit              leave\n"
          "PATH: from a root (GameController/Canvas/MainPanel/DeviceBtn), from the canvas\n"
          "(MainPanel/DeviceBtn) or any unique tail (DeviceBtn); Name[k] picks the k-th of the\n"
          "siblings called Name, counted from 0 (dump shows the index where names repeat).\n"
          "Numbers must be finite and within the ranges above.\n";
}

void Console::Dump(const std::string& path) {
  if (path.empty()) {
    out_ << "scene roots:\n";
    for (auto& r : eng::Scene::Get().roots()) {
      // Objects marked for destruction can still stand in the root list, so they are left out.
      if (r->destroyPending()) continue;
      DumpLine(out_, r.get(), 1);
      out_ << " (" << r->transform()->childCount() << " children)\n";
    }
    return;
  }
  Resolved r = Resolve(path, false);
  if (!r.object) {
    if (r.candidates.empty()) {
      Error("no object at '" + path + "'");
    } else {
      Error("'" + path + "' fits " + std::to_string(r.candidates.size()) + " objects:");
      for (auto& c : r.candidates) err_ << "  " << Escaped(c) << "\n";
    }
    return;
  }
  out_ << r.object->transform()->IndexedPath() << "\n";
  std::ostringstream tree;
  DumpTree(tree, r.object, 1);
  out_ << tree.str();
}

void Console::Controls() {
  auto all = ListControls();
  if (all.empty()) out_ << "(nothing to tap)\n";
  for (auto& c : all) {
    out_ << c.path << "  " << c.kind;
    if (!c.label.empty()) out_ << " " << c.label;
    if (!c.where.empty()) out_ << " (" << c.where << ")";
    out_ << "\n";
  }
}

// The text is escaped here, in one place, so callers pass raw input in their messages. Dump's list
// of candidates bypasses this and escapes each path itself.
void Console::Error(const std::string& message) { err_ << "error: " << Escaped(message) << "\n"; }

void Console::Tap(const std::string& path) {
  std::string receiver, error;
  if (TapAt(path, 1.0f / static_cast<float>(fps_), receiver, error)) {
    out_ << "tapped " << receiver << "\n";
  } else {
    Error(error);
  }
}

void Console::Advance(double seconds) {
  const float dt = 1.0f / static_cast<float>(fps_);
  // A login, its download and the uploads take the game time they would take.
  const bool paced = ServerPaced();
  // A script in local play needs no pacing, progress or Ctrl-C, so the engine runs the whole span
  // in one call. The loop below serves a terminal, a server login mode, or both.
  if (!interactive_ && !paced) {
    eng::Application::Get().Advance(seconds, dt);
    return;
  }
  // Frames are counted as Application::Advance counts them, so a terminal runs the same frames.
  const auto frames = static_cast<int64_t>(seconds / dt + 0.5);
  using clock = SteadyClock;
  const auto start = clock::now();
  auto nextShow = start + std::chrono::milliseconds(250);
  bool shown = false;
  // Ctrl-C is caught only on a terminal. In a paced script the optional stays empty, stopped() is
  // false throughout, and the signal keeps its usual effect.
  std::optional<InterruptScope> interrupt;
  if (interactive_) interrupt.emplace();
  auto stopped = [&] { return interrupt && interrupt->fired(); };
  int64_t done = 0;
  for (; done < frames && !stopped(); ++done) {
    eng::Application::Get().Step(dt);
    if (paced) PaceFrame(start, done, dt);
    // The clock is looked at only on every 64th frame (0, 64, 128 ...), and a line is shown at
    // most every 250 ms, so progress costs little in a fast run. A paced script turns back here on
    // each frame and prints nothing.
    if (!interactive_ || (done & 63) != 0) continue;
    const auto now = clock::now();
    if (now < nextShow) continue;
    nextShow = now + std::chrono::milliseconds(250);
    const double wall = std::chrono::duration<double>(now - start).count();
    const double game = static_cast<double>(done + 1) * dt;
    // The carriage return writes over the previous progress line, and the escape sequence behind
    // the text erases what a longer one left.
    out_ << "\radvance: " << Seconds(game) << " of " << Seconds(seconds) << " s game time, "
         << Seconds(wall > 0 ? game / wall : 0) << "x real time (Ctrl-C stops)\033[K" << std::flush;
    shown = true;
  }
  if (shown) out_ << "\r\033[K";
  // On a terminal the answer says where the game's clock stands now.
  const std::string now = Seconds(eng::Time::unscaledTime());
  if (stopped())
    out_ << "stopped after " << Seconds(static_cast<double>(done) * dt) << " of " << Seconds(seconds)
         << " s game time (game time " << now << " s)\n";
  else if (interactive_)
    out_ << "advanced " << Seconds(seconds) << " s (game time " << now << " s)\n";
  out_ << std::flush;
}

std::vector<std::string> Console::Complete(const std::string& before, const std::string& word) const {
  std::vector<std::string> out;
  // What stands before the word decides: nothing means a command name is being typed, and an empty
  // word then offers them all.
  const std::string head = Trim(before);
  if (head.empty()) {
    for (const char* c : kCommands)
      if (std::string(c).rfind(word, 0) == 0) out.emplace_back(c);
    return out;
  }
  // press takes several paths (its seconds last): any word after it may be one.
  const std::string cmd = head.substr(0, head.find_first_of(" \t"));
  // For tap and dump the whole text before the word must be the command, so a second argument gets
  // no offers. For press the first word is enough, because more paths may follow.
  if (cmd != "press" && head != "tap" && head != "dump") return out;
  // Paths complete one segment at a time, from the shown objects' paths and the controls' short ones.
  std::vector<std::string> paths = ShownPaths();
  for (auto& c : ListControls()) paths.push_back(c.path);
  std::set<std::string> seen;
  for (auto& p : paths) {
    if (p.rfind(word, 0) != 0) continue;
    // Cuts each match after the next slash beyond what is typed. With the path
    // MainPanel/DeviceBtn, "Main" offers "MainPanel/" and "MainPanel/De" offers the full path. The
    // set merges the many paths that share a segment.
    const size_t slash = p.find('/', word.size());
    seen.insert(slash == std::string::npos ? p : p.substr(0, slash + 1));
  }
  // "X/" stands for X and what lies below it.
  for (auto it = seen.begin(); it != seen.end();) it = seen.count(*it + "/") ? seen.erase(it) : std::next(it);
  return {seen.begin(), seen.end()};
}

// False means quit and nothing else: blank lines, comments and failed commands return true, so a
// script runs on past its errors, and they do not change the exit code either.
bool Console::Execute(const std::string& raw) {
  std::string line = Trim(raw);
  if (line.empty() || line[0] == '#') return true;
  std::string cmd = line, arg;
  if (auto sp = line.find_first_of(" \t"); sp != std::string::npos) {
    cmd = line.substr(0, sp);
    // The rest of the line stays one string with its inner blanks, so "press A B 2" hands "A B 2"
    // to PressCommand, which splits it.
    arg = Trim(line.substr(sp + 1));
  }
  // A word after a command that takes none is a mistyped line, not something to ignore.
  static const std::set<std::string> kBare = {"controls", "exit", "guide", "help", "quit", "screens", "state", "status"};
  if (!arg.empty() && kBare.count(cmd)) {
    Error(cmd + " takes no arguments (got '" + arg + "')");
    return true;
  }
  if (cmd == "quit" || cmd == "exit") {
    quit_ = true;
    return false;
  }
  if (cmd == "help") {
    Help();
  } else if (cmd == "screens") {
    auto names = ScreenNames();
    if (names.empty()) out_ << "(no open screens)\n";
    for (auto& n : names) out_ << n << "\n";
  } else if (cmd == "controls") {
    Controls();
  } else if (cmd == "dump") {
    Dump(arg);
  } else if (cmd == "tap") {
    if (arg.empty()) {
      Error("tap needs a PATH");
    } else {
      Tap(arg);
    }
  } else if (cmd == "advance") {
    double s;
    // The parse comes first, as s has no value until it succeeds. A bare "advance" fails there
    // too, since an empty text is no number.
    if (!ParseNumber(arg, s) || s < 0 || s > kMaxAdvanceSeconds) {
      std::ostringstream e;
      e << "advance needs SECONDS (a finite number from 0 to " << kMaxAdvanceSeconds << ")";
      Error(e.str());
    } else {
      Advance(s);
    }
  } else if (cmd == "press") {
    std::string report, error;
    if (PressCommand(arg, fps_, report, error))
      out_ << report << "\n";
    else
      Error(error);
  } else if (cmd == "state") {
    out_ << game::DeviceStateLine() << "\n" << game::PlayerStateJson() << "\n";
  } else if (cmd == "status") {
    out_ << game::StatusLine() << "\n";
  } else if (cmd == "guide") {
    out_ << GuideLines();
  } else {
    Error("unknown command '" + cmd + "' (try help)");
  }
  // Flushed after each command, so a program reading through a pipe gets the answer before it
  // sends the next line.
  out_.flush();
  return true;
}

void Console::RunScript(std::istream& in) {
  // Local play has no connection to keep alive, so the lines are read directly, without a second
  // thread.
  if (!ServerPaced()) {
    std::string line;
    while (!quit_ && std::getline(in, line)) Execute(line);
    return;
  }
  LineReader reader(in);
  while (!quit_) {
    std::optional<std::string> line = reader.Next(PollConnection);
    if (!line) break;
    Execute(*line);
  }
}

void Console::RunInteractive() {
  using clock = std::chrono::steady_clock;
  const auto frame = std::chrono::duration<double>(1.0 / fps_);
  auto next = clock::now();
  interactive_ = true;
  out_ << "idlepark console; type help\n" << std::flush;
  LineEditor editor("> ", [this](const std::string& before, const std::string& word) { return Complete(before, word); });
  while (!quit_) {
    eng::Application::Get().Step(1.0f / static_cast<float>(fps_));
    next += std::chrono::duration_cast<clock::duration>(frame);
    // Wait for the next frame, reading whatever the terminal sends meanwhile.
    for (;;) {
      auto now = clock::now();
      // A frame that is already late waits 0 ms but still polls, so typed input is read even when
      // frames take longer than their time.
      int timeoutMs = now >= next ? 0 : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count());
      pollfd pfd{STDIN_FILENO, POLLIN, 0};
      int r = ::poll(&pfd, 1, timeoutMs);
      if (r <= 0) break;
      // A closed terminal ends the loop only when no input is left; with data still to read, it is
      // fed to the editor first.
      if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL) && !(pfd.revents & POLLIN)) {
        quit_ = true;
        break;
      }
      std::optional<std::string> line = editor.Feed();
      if (editor.eof()) {
        quit_ = true;
        break;
      }
      // An unfinished line goes back to polling for what remains of this frame's time.
      if (!line) continue;
      editor.Suspend();
      Execute(*line);
      // Leaves the waiting loop without resuming the editor; the outer loop then ends on the same
      // flag.
      if (quit_) break;
      editor.Resume();
      next = clock::now();  // a long command does not make the loop race to catch up
    }
    // A delay of up to a second is made up by running frames without waiting. Beyond that the lost
    // time is dropped and the schedule starts again from now.
    if (clock::now() > next + std::chrono::seconds(1)) next = clock::now();  // fell behind: do not race
  }
  interactive_ = false;
}

namespace {
// The uploads of the last frames are still being written when the script ends: let them go out
// and close the connection cleanly (no game frame runs meanwhile, so nothing changes), for at
// most two seconds.
void FinishServerSession() {
  auto& base = game::NetSystem::Instance().socketBase;
  if (!base || !base->socket) return;
  using clock = std::chrono::steady_clock;
  // One deadline covers both loops, so slow uploads leave less time for the closing handshake.
  // Each loop has to call Poll itself, as no frame runs here to do the network work.
  const auto end = clock::now() + std::chrono::seconds(2);
  while (base->SendsPending() && clock::now() < end) {
    base->socket->Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Close is asked for only on an open socket. The loop after it polls until the socket reports
  // Closed or the time is up.
  if (base->socket->state() == eng::WebSocketState::Open) base->socket->Close();
  while (base->socket && base->socket->state() != eng::WebSocketState::Closed && clock::now() < end) {
    base->socket->Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
}  // namespace

int Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  game::GameSetting::Reset();
  // Set before ParseOptions, so that a --login-type among the options overrides it.
  game::GameSetting::loginType = game::LoginType::local;  // a game server is named by the options
  Options opt;
  std::string error;
  if (!ParseOptions(args, opt, error)) {
    err << "error: " << error << "\n" << "try --help\n";
    // Exit codes: 2 for bad options or an input file that cannot be used, 1 when start-up fails, 0
    // otherwise.
    return 2;
  }
  if (opt.help) {
    out << Usage();
    return 0;
  }
  if (opt.assets.empty()) opt.assets = IDLEPARK_ASSET_DIR;
  std::ifstream scriptFile;
  std::error_code ec;
  if (!opt.script.empty() && opt.script != "-") {
    // Opening a folder as a file can succeed on Linux and fail only on reading, which would look
    // like an empty script. With the error code given, a missing path does not throw; it comes out
    // as false and is reported by the open below.
    if (std::filesystem::is_directory(opt.script, ec)) {
      err << "error: --script '" << opt.script << "' is a folder, not a file\n";
      return 2;
    }
    scriptFile.open(opt.script);
    if (!scriptFile) {
      err << "error: cannot open script '" << opt.script << "'\n";
      return 2;
    }
  }

  std::vector<PlayerRecord> records;
  if (!opt.playerState.empty()) {
    if (game::GameSetting::loginType != game::LoginType::local) {
      err << "error: --player-state is for local play (--login-type 0)\n";
      return 2;
    }
    // Loaded before the engine starts, so a bad file is reported at once. The records are held
    // until start-up is done and applied then.
    if (!LoadPlayerState(opt.playerState, records, error)) {
      err << "error: " << error << "\n";
      return 2;
    }
  }

  eng::InitEngine();
  eng::ResetEngine(opt.seed);
  eng::Log::SetMinimumLevel(eng::LogLevel::Warning);
  eng::Input::SetMode(opt.inputMode == "mouse" ? eng::InputMode::Mouse
                      : opt.inputMode == "web" ? eng::InputMode::Web
                                               : eng::InputMode::Touch);
  eng::Application::Get().targetFrameRate = opt.fps;
  game::CreateStartScene(opt.assets);

  // Start-up runs on the first frames; give it up to a minute of game time. In a server login mode
  // they keep pace with the clock: the version check's web server answers in real time.
  const float dt = 1.0f / static_cast<float>(opt.fps);
  const bool paced = ServerPaced();
  const auto start = SteadyClock::now();
  // Counts the frames of both loops below, since PaceFrame measures from the one start. Counting
  // the second loop from 0 would give deadlines already past, and its frames would run unpaced.
  int64_t frames = 0;
  for (int i = 0; i < opt.fps * 60 && game::GetStartupState() == game::StartupState::Running; ++i) {
    eng::Application::Get().Step(dt);
    if (paced) PaceFrame(start, frames, dt);
    ++frames;
  }
  // The login screen opens on the frames after the start-up: let it show before the first command.
  for (int i = 0; i < opt.fps * 5 && game::GetStartupState() == game::StartupState::Done &&
                  game::OpenScreenNames().empty();
       ++i) {
    eng::Application::Get().Step(dt);
    if (paced) PaceFrame(start, frames, dt);
    ++frames;
  }
  // Running out of frames leaves the state at Running, which is reported as "it did not finish".
  // The scene exists by now, so the game is shut down on this path too.
  if (game::GetStartupState() != game::StartupState::Done) {
    err << "error: start-up failed: "
        << (game::GetStartupState() == game::StartupState::Failed ? game::StartupError() : "it did not finish")
        << "\n";
    game::ShutdownGame();
    return 1;
  }

  // The stored records replace the new player's, as a download would, before the game is entered.
  ApplyPlayerState(records);

  Console console(out, err, opt.fps);
  // A named script comes first, even on a terminal, and "-" reads the given stream. Without one, a
  // terminal gets the interactive loop and piped input is run as a script.
  if (!opt.script.empty()) {
    console.RunScript(opt.script == "-" ? in : scriptFile);
  } else if (::isatty(STDIN_FILENO)) {
    console.RunInteractive();
  } else {
    console.RunScript(in);
  }
  // Must come before ShutdownGame, as it still needs the network system and its socket. In local
  // play without a connection it returns at once.
  FinishServerSession();
  game::ShutdownGame();
  return 0;
}

}  // namespace host
