#pragma once
// Line editing, history and tab completion on a terminal (libedit), fed one key at a time so the
// frame loop keeps running while a line is typed.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

class LineEditor {
 public:
  // Words that may complete `word`, given the whole line before it.
  using Completer = std::function<std::vector<std::string>(const std::string& before, const std::string& word)>;

  LineEditor(std::string prompt, Completer completer);
  ~LineEditor();
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  // Reads what the terminal has sent (call when standard input is readable). Returns a finished
  // line, or nothing; at the end of input (^D) eof() turns true.
  std::optional<std::string> Feed();
  bool eof() const { return eof_; }
  // Leaves the terminal as it was while a command runs (so ^C is a signal again), and back.
  void Suspend();
  void Resume();

 private:
  std::string prompt_;
  bool installed_ = false;
  bool eof_ = false;
};

}  // namespace host
