#include "host/console.h"

#include <poll.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "app/game_setting.h"
#include "app/host_api.h"
#include "engine/engine.h"
#include "host/tap.h"
#include "net/net_setting.h"

namespace host {

namespace {
std::string Trim(std::string s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  size_t e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool ParseNumber(const std::string& s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

void DumpTree(std::ostream& out, eng::GameObject* go, int depth) {
  out << std::string(static_cast<size_t>(depth) * 2, ' ') << go->name();
  if (!go->activeSelf()) out << " (inactive)";
  bool first = true;
  for (auto& c : go->components()) {
    out << (first ? " : " : ", ") << c->TypeName();
    first = false;
    std::string d = c->Describe();
    if (!d.empty()) out << "[" << d << "]";
  }
  out << "\n";
  for (int i = 0; i < go->transform()->childCount(); ++i)
    DumpTree(out, go->transform()->GetChild(i)->gameObject(), depth + 1);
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
       "  --help            this text\n"
       "build settings (each takes a value):\n";
  for (auto& o : game::GameSetting::Options()) u << "  --" << o.flag << " V  " << o.help << "\n";
  for (auto& o : game::NetSetting::Options()) u << "  --" << o.flag << " V  " << o.help << "\n";
  u << "The console starts in local mode (--login-type 0) unless told otherwise.\n";
  return u.str();
}

bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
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
    if (auto eq = flag.find('='); eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = "option --" + flag + " needs a value";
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
    } else if (flag == "assets") {
      out.assets = value;
    } else if (flag == "fps") {
      double v;
      if (!ParseNumber(value, v) || v < 1 || v > 1000 || v != static_cast<int>(v)) {
        error = "bad value '" + value + "' for --fps (a whole number from 1 to 1000)";
        return false;
      }
      out.fps = static_cast<int>(v);
    } else if (flag == "seed") {
      uint64_t s = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), s);
      if (ec != std::errc() || p != value.data() + value.size()) {
        error = "bad value '" + value + "' for --seed";
        return false;
      }
      out.seed = s;
    } else if (game::NetSetting::HasOption(flag)) {
      if (!game::NetSetting::SetOption(flag, value, error)) return false;
    } else if (!game::GameSetting::SetOption(flag, value, error)) {
      return false;
    }
  }
  return true;
}

Console::Console(std::ostream& out, std::ostream& err, int fps) : out_(out), err_(err), fps_(fps) {}

void Console::Help() {
  out_ << "commands:\n"
          "  screens           open panels, topmost first\n"
          "  dump PATH         an object's subtree (paths, active flags, texts, buttons, images)\n"
          "  tap PATH          press the control at PATH as a finger would\n"
          "  advance SECONDS   run game time (frames of 1/fps, physics at its fixed step)\n"
          "  state             the player data as JSON\n"
          "  status            one line: banknotes, diamonds, score, map, tourists, crossings, fps, queues\n"
          "  help              this text\n"
          "  quit              leave\n";
}

void Console::Dump(const std::string& path) {
  eng::GameObject* go = eng::GameObject::FindAny(path);
  if (!go) {
    err_ << "error: no object at '" << path << "'\n";
    return;
  }
  out_ << go->transform()->Path() << "\n";
  std::ostringstream tree;
  DumpTree(tree, go, 1);
  out_ << tree.str();
}

void Console::Tap(const std::string& path) {
  std::string receiver, error;
  if (TapAt(path, receiver, error)) {
    out_ << "tapped " << receiver << "\n";
  } else {
    err_ << "error: " << error << "\n";
  }
}

void Console::Advance(double seconds) {
  eng::Application::Get().Advance(seconds, 1.0f / static_cast<float>(fps_));
}

bool Console::Execute(const std::string& raw) {
  std::string line = Trim(raw);
  if (line.empty() || line[0] == '#') return true;
  std::string cmd = line, arg;
  if (auto sp = line.find_first_of(" \t"); sp != std::string::npos) {
    cmd = line.substr(0, sp);
    arg = Trim(line.substr(sp + 1));
  }
  if (cmd == "quit" || cmd == "exit") {
    quit_ = true;
    return false;
  }
  if (cmd == "help") {
    Help();
  } else if (cmd == "screens") {
    auto names = game::OpenScreenNames();
    if (names.empty()) out_ << "(no open screens)\n";
    for (auto& n : names) out_ << n << "\n";
  } else if (cmd == "dump" || cmd == "tap") {
    if (arg.empty()) {
      err_ << "error: " << cmd << " needs a PATH\n";
    } else if (cmd == "dump") {
      Dump(arg);
    } else {
      Tap(arg);
    }
  } else if (cmd == "advance") {
    double s;
    if (!ParseNumber(arg, s) || s < 0 || s > 1e7) {
      err_ << "error: advance needs SECONDS (a number from 0 up)\n";
    } else {
      Advance(s);
    }
  } else if (cmd == "state") {
    out_ << game::PlayerStateJson() << "\n";
  } else if (cmd == "status") {
    out_ << game::StatusLine() << "\n";
  } else {
    err_ << "error: unknown command '" << cmd << "' (try help)\n";
  }
  out_.flush();
  return true;
}

void Console::RunScript(std::istream& in) {
  std::string line;
  while (!quit_ && std::getline(in, line)) Execute(line);
}

void Console::RunInteractive() {
  using clock = std::chrono::steady_clock;
  const auto frame = std::chrono::duration<double>(1.0 / fps_);
  auto next = clock::now();
  std::string pending;
  out_ << "idlepark console; type help\n> " << std::flush;
  while (!quit_) {
    eng::Application::Get().Step(1.0f / static_cast<float>(fps_));
    next += std::chrono::duration_cast<clock::duration>(frame);
    // Wait for the next frame, reading whatever the terminal sends meanwhile.
    for (;;) {
      auto now = clock::now();
      int timeoutMs = now >= next ? 0 : static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count());
      pollfd pfd{STDIN_FILENO, POLLIN, 0};
      int r = ::poll(&pfd, 1, timeoutMs);
      if (r <= 0) break;
      char buf[512];
      ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) {
        quit_ = true;
        break;
      }
      pending.append(buf, static_cast<size_t>(n));
      size_t nl;
      while ((nl = pending.find('\n')) != std::string::npos) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (!Execute(line)) break;
        out_ << "> " << std::flush;
      }
      if (quit_) break;
    }
    if (clock::now() > next + std::chrono::seconds(1)) next = clock::now();  // fell behind: do not race
  }
}

int Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
  game::GameSetting::Reset();
  game::GameSetting::loginType = game::LoginType::local;  // no game server is bundled
  Options opt;
  std::string error;
  if (!ParseOptions(args, opt, error)) {
    err << "error: " << error << "\n" << "try --help\n";
    return 2;
  }
  if (opt.help) {
    out << Usage();
    return 0;
  }
  if (opt.assets.empty()) opt.assets = IDLEPARK_ASSET_DIR;
  std::ifstream scriptFile;
  if (!opt.script.empty() && opt.script != "-") {
    scriptFile.open(opt.script);
    if (!scriptFile) {
      err << "error: cannot open script '" << opt.script << "'\n";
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

  // Start-up runs on the first frames; give it up to a minute of game time.
  const float dt = 1.0f / static_cast<float>(opt.fps);
  for (int i = 0; i < opt.fps * 60 && game::GetStartupState() == game::StartupState::Running; ++i)
    eng::Application::Get().Step(dt);
  // The login screen opens on the frames after the start-up: let it show before the first command.
  for (int i = 0; i < opt.fps * 5 && game::GetStartupState() == game::StartupState::Done &&
                  game::OpenScreenNames().empty();
       ++i)
    eng::Application::Get().Step(dt);
  if (game::GetStartupState() != game::StartupState::Done) {
    err << "error: start-up failed: "
        << (game::GetStartupState() == game::StartupState::Failed ? game::StartupError() : "it did not finish")
        << "\n";
    game::ShutdownGame();
    return 1;
  }

  Console console(out, err, opt.fps);
  if (!opt.script.empty()) {
    console.RunScript(opt.script == "-" ? in : scriptFile);
  } else if (::isatty(STDIN_FILENO)) {
    console.RunInteractive();
  } else {
    console.RunScript(in);
  }
  game::ShutdownGame();
  return 0;
}

}  // namespace host
