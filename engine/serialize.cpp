/*
 * Turns text into JSON trees and failures into one-line AssetErrors that begin with the file name.
 * ReadJsonFile loads the bytes and hands them to ParseJson, which parses under a depth limit and
 * passes library errors through ErrorText to shorten them. PointerOf goes the other way, from a
 * node in a parsed tree back to its path.
 */
#include "engine/serialize.h"

#include <fstream>
#include <sstream>

namespace eng {
namespace {
struct TooDeep {};
}  // namespace

nlohmann::json ParseJson(std::string_view text, std::string_view file) {
  const std::string name(file);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) throw AssetError(name + ": the file is empty");
  // The parser itself does not recurse; refusing deep input here keeps every later reader safe.
  const nlohmann::json::parser_callback_t depthCheck = [](int depth, nlohmann::json::parse_event_t event,
                                                         nlohmann::json&) {
    // The root container arrives with depth 0, so 128 nested levels pass and the 129th is refused.
    if ((event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth)
      throw TooDeep{};
    return true;
  };
  try {
    return nlohmann::json::parse(text, depthCheck);
  } catch (const TooDeep&) {
    throw AssetError(name + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  } catch (const nlohmann::json::exception& e) {
    throw AssetError(name + ": malformed JSON: " + ErrorText(e));
  }
}

nlohmann::json ReadJsonFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(file + ": cannot be read");
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) throw AssetError(file + ": cannot be read");
  return ParseJson(std::move(ss).str(), file);
}

namespace {
// Depth-first search by address, not value, so a copy of the node is not found. A failed branch
// trims path back to its old length; a hit leaves the full path in it.
bool FindPointer(const nlohmann::json& at, const nlohmann::json* node, std::string& path) {
  if (&at == node) return true;
  const size_t keep = path.size();
  if (at.is_object()) {
    for (auto it = at.begin(); it != at.end(); ++it) {
      path += '/';
      // JSON pointer escapes: the key "a/b~c" becomes "a~1b~0c".
      for (char c : it.key()) path += c == '~' ? std::string("~0") : c == '/' ? std::string("~1") : std::string(1, c);
      if (FindPointer(it.value(), node, path)) return true;
      path.resize(keep);
    }
  } else if (at.is_array()) {
    for (size_t i = 0; i < at.size(); ++i) {
      path += '/' + std::to_string(i);
      if (FindPointer(at[i], node, path)) return true;
      path.resize(keep);
    }
  }
  return false;
}
}  // namespace

std::string PointerOf(const nlohmann::json& root, const nlohmann::json* node) {
  std::string path;
  if (!node || !FindPointer(root, node, path)) return {};
  return path;
}

std::string ErrorText(const std::exception& e) {
  std::string s = e.what();
  if (s.rfind("[json.exception.", 0) == 0)
    if (auto close = s.find("] "); close != std::string::npos) s.erase(0, close + 2);
  // A parse error repeats "parse error at line L, column C: syntax error while parsing value - ".
  if (auto p = s.find("syntax error while parsing "); p != std::string::npos)
    if (auto dash = s.find(" - ", p); dash != std::string::npos) s.erase(p, dash + 3 - p);
  return s;
}

}  // namespace eng
