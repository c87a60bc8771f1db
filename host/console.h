#pragma once
// The console host: options, the command language, and the frame loop in real or script time.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Options {
  int fps = 60;
  uint64_t seed = 20261227;
  std::string assets;  // folder holding Assets/HotUpdate/...
  std::string script;  // file, "-" for standard input, empty for interactive
  std::string inputMode = "touch";  // touch | mouse | web
  std::string playerState;  // a stored player state for local play, empty for a new player
  bool help = false;
};

// Parses argv; settings options are applied to the game's build settings as they are read.
// Returns false with a one-line error.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
std::string Usage();

// A finite number, written whole (no trailing text); NaN and infinities are refused.
bool ParseNumber(const std::string& s, double& out);

// Text from the input as an error line shows it: control bytes (NUL, CR, escape ...) written as
// \t, \r or \xNN, so a line cannot rewrite the terminal or hide what was typed. Line feeds stay:
// input lines hold none, and a message's own lines (a path's candidates) end with them.
std::string Escaped(std::string_view s);

// The largest accepted numbers: a day of game time per advance, a thousand frames a second.
constexpr double kMaxAdvanceSeconds = 86400;
constexpr int kMaxFps = 1000;

class Console {
 public:
  Console(std::ostream& out, std::ostream& err, int fps);
  // Runs one command line; returns false when the line asks to quit.
  bool Execute(const std::string& line);
  // Runs every line of a stream as a script. In a server login mode the connection is polled
  // while the next line is awaited (no game time passes), so a slow pipe does not starve it.
  void RunScript(std::istream& in);
  // Reads commands from the terminal while frames run in real time.
  void RunInteractive();
  bool quit() const { return quit_; }

 private:
  void Dump(const std::string& path);
  void Controls();
  // Tab completion: command names first, then the shown object paths after tap and dump and
  // after each word of press.
  std::vector<std::string> Complete(const std::string& before, const std::string& word) const;
  void Tap(const std::string& path);
  void Advance(double seconds);
  void Help();
  // One error line about a command, its input shown escaped.
  void Error(const std::string& message);

  std::ostream& out_;
  std::ostream& err_;
  int fps_;
  bool quit_ = false;
  bool interactive_ = false;  // on a terminal: advance shows its progress and stops at Ctrl-C
};

// The whole program: returns the process exit code.
int Main(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace host
