/*
 * Bridges libedit's plain callbacks to one LineEditor object. Feed hands pending input to libedit,
 * which may call OnLine or Complete before it returns; they leave their results in shared static
 * state, and Feed takes the finished line from there. Creating or destroying an editor resets that
 * state, so two must not be alive at once.
 */
#include "host/line_editor.h"

#include <editline/readline.h>

#include <cstdlib>
#include <cstring>
#include <set>

namespace host {

namespace {

// libedit calls back through plain functions: the one editor's state lives here.
struct EditorState {
  LineEditor::Completer completer;
  std::optional<std::string> line;
  bool eof = false;
  std::vector<std::string> matches;
};
EditorState& St() {
  static EditorState s;
  return s;
}

// A null line means end of input. An empty line is still delivered, but stays out of the history.
void OnLine(char* line) {
  if (!line) {
    St().eof = true;
    return;
  }
  St().line = line;
  if (*line) add_history(line);
  std::free(line);
}

// State 0 starts a new listing, so the position rewinds. The caller frees each string, hence the
// strdup.
char* NextMatch(const char*, int state) {
  static size_t at = 0;
  if (state == 0) at = 0;
  auto& m = St().matches;
  return at < m.size() ? strdup(m[at++].c_str()) : nullptr;
}

char** Complete(const char* text, int start, int) {
  rl_attempted_completion_over = 1;  // never fall back to file names
  std::string before(rl_line_buffer ? rl_line_buffer : "", static_cast<size_t>(start));
  St().matches = St().completer ? St().completer(before, text) : std::vector<std::string>{};
  // A path completed up to a '/' goes on: no space after it.
  rl_completion_append_character = St().matches.size() == 1 && !St().matches[0].empty() && St().matches[0].back() == '/' ? '\0' : ' ';
  return rl_completion_matches(text, NextMatch);
}

char kBreaks[] = " \t";

}  // namespace

LineEditor::LineEditor(std::string prompt, Completer completer) : prompt_(std::move(prompt)) {
  St() = EditorState{};
  St().completer = std::move(completer);
  rl_attempted_completion_function = Complete;
  rl_completer_word_break_characters = kBreaks;
  Resume();
}

LineEditor::~LineEditor() {
  Suspend();
  St() = EditorState{};
}

std::optional<std::string> LineEditor::Feed() {
  if (!installed_) return std::nullopt;
  rl_callback_read_char();
  eof_ = eof_ || St().eof;
  std::optional<std::string> out = std::move(St().line);
  // A moved-from optional still holds a value, so without this the next Feed would return a line
  // nobody typed.
  St().line.reset();
  return out;
}

void LineEditor::Suspend() {
  if (!installed_) return;
  rl_callback_handler_remove();
  installed_ = false;
}

void LineEditor::Resume() {
  if (installed_ || eof_) return;
  rl_callback_handler_install(prompt_.c_str(), OnLine);
  installed_ = true;
}

}  // namespace host
