/*
 * Turns a text of numbered records into serialised protobuf messages and feeds them to the game's
 * message handlers. LoadPlayerState reads the file and passes its text to ParsePlayerState, where
 * a Reader cuts out each command number and brace block and protobuf's text parser fills the
 * message chosen by that number. ApplyPlayerState later replays the resulting bytes in order.
 * Parsing touches no game state, so a bad text is refused before anything is applied.
 */
#include "host/player_state.h"

#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/text_format.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string_view>

#include "net/handle_manager.h"
#include "pb_cs_account.pb.h"
#include "pb_cs_bag.pb.h"
#include "pb_cs_level.pb.h"
#include "pb_cs_setting.pb.h"
#include "pb_cs_task_daily.pb.h"

namespace host {

namespace {

// The message each record command carries (the handlers' own parse target).
const google::protobuf::Message* Prototype(int32_t command) {
  // Null marks a command that is no record; IsPlayerRecordCommand and the parser both rely on
  // that, so this table alone decides what a state may hold. The instances are static and must not
  // be freed.
  switch (command) {
    case 205: return &pb_cs_account::RepUserInfo::default_instance();
    case 220: return &pb_cs_account::RepPushFinishStatus::default_instance();
    case 223: return &pb_cs_account::RepPushLikeList::default_instance();
    case 310: return &pb_cs_setting::RepVoiceSettingInfo::default_instance();
    case 800: return &pb_cs_task_daily::RepTaskInfo::default_instance();
    case 1401: return &pb_cs_bag::RepBagInfo::default_instance();
    case 1402: return &pb_cs_bag::RepMapDataInfo::default_instance();
    case 1403: return &pb_cs_bag::RepTouristInfo::default_instance();
    case 1500: return &pb_cs_bag::RepAchieveInfo::default_instance();
    case 1501: return &pb_cs_bag::RepReceivePrizeInfo::default_instance();
    case 1502: return &pb_cs_bag::RepWelfareInfo::default_instance();
    case 1503: return &pb_cs_bag::RepDiamondAdvInfo::default_instance();
    case 1504: return &pb_cs_bag::RepSuperviseInfo::default_instance();
    case 1505: return &pb_cs_bag::RepStaffList::default_instance();
    case 1506: return &pb_cs_bag::RepSponsorInfo::default_instance();
    case 1507: return &pb_cs_bag::RepSignInfo::default_instance();
    case 1520: return &pb_cs_bag::RepAdvInvestment::default_instance();
    case 1521: return &pb_cs_bag::RepEnvModule::default_instance();
    case 1522: return &pb_cs_bag::RepBoothModule::default_instance();
    case 1523: return &pb_cs_bag::RepWelcomeGuestsModule::default_instance();
    case 1600: return &pb_cs_level::RepLevelInfo::default_instance();
    default: return nullptr;
  }
}

// Collects the text format's complaints instead of printing them.
class Collector final : public google::protobuf::io::ErrorCollector {
 public:
  void AddError(int line, google::protobuf::io::ColumnNumber, const std::string& message) override {
    // Only the first complaint is kept, since later ones often just follow from it. Its line
    // counts from 0.
    if (first.empty()) {
      first = message;
      at = line;
    }
  }
  std::string first;
  int at = 0;
};

// A cursor over the text that counts lines from 1 for the error messages. It keeps a reference, so
// the string must outlive it. Anything that may be a newline has to be passed with Step, or the
// count falls behind.
class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}
  // Skips blanks and comments; false at the end.
  bool More() {
    for (;;) {
      while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) Step();
      if (i_ < s_.size() && s_[i_] == '#') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
        // The newline itself is left for the next round, where Step counts it.
        continue;
      }
      return i_ < s_.size();
    }
  }
  bool Number(int32_t& out) {
    // At most 9 digits are taken, so stoi cannot overflow an int32_t. With 1234567890 the scan
    // stops before the 0, sees another digit and fails rather than splitting the number.
    size_t b = i_;
    while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])) && i_ - b < 9) ++i_;
    if (b == i_ || (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_])))) return false;
    out = std::stoi(s_.substr(b, i_ - b));
    return true;
  }
  bool Take(char c) {
    if (i_ >= s_.size() || s_[i_] != c) return false;
    Step();
    return true;
  }
  // The text up to the brace that closes the one just taken (braces in quotes and comments do
  // not count); false when it is never closed.
  bool Block(std::string& out) {
    const size_t b = i_;
    // The opening brace is already taken, so depth starts at 1. For "a { b: 1 } }" it goes 1, 2,
    // 1, 0, and the text before the last brace is returned.
    int depth = 1;
    char quote = 0;
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (quote) {
        // Steps onto the escaped character, and the Step at the end of the loop passes it, so \"
        // does not close the string.
        if (c == '\\') Step();
        else if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '#') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
        continue;
      } else if (c == '{') {
        ++depth;
      } else if (c == '}' && --depth == 0) {
        out = s_.substr(b, i_ - b);
        Step();
        return true;
      }
      Step();
    }
    // The text ran out with a brace or a quote still open.
    return false;
  }
  int line() const { return line_; }

 private:
  void Step() {
    if (i_ < s_.size() && s_[i_] == '\n') ++line_;
    ++i_;
  }
  const std::string& s_;
  size_t i_ = 0;
  int line_ = 1;
};

}  // namespace

bool IsPlayerRecordCommand(int32_t command) { return Prototype(command) != nullptr; }

bool ParsePlayerState(const std::string& text, std::vector<PlayerRecord>& out, std::string& error) {
  // Records gather here and reach the caller only once the whole text has parsed, so a failure
  // leaves out untouched.
  std::vector<PlayerRecord> records;
  // An editor may save the file with a UTF-8 byte-order mark ahead of the first record.
  static constexpr std::string_view kBom = "\xEF\xBB\xBF";
  const std::string body = text.rfind(kBom, 0) == 0 ? text.substr(kBom.size()) : text;
  Reader r(body);
  while (r.More()) {
    const int at = r.line();
    const std::string where = "line " + std::to_string(at) + ": ";
    int32_t command = 0;
    if (!r.Number(command)) {
      error = where + "a record starts with its command number";
      return false;
    }
    const google::protobuf::Message* proto = Prototype(command);
    if (!proto) {
      error = where + "command " + std::to_string(command) + " carries no player record";
      return false;
    }
    // Lets blanks, comments and line breaks stand between the number and its brace. At the end of
    // the text the Take below fails, so the result is not needed.
    r.More();
    std::string fields;
    const bool opened = r.Take('{');
    // Read after the brace but before Block moves on: this is the line where the fields begin,
    // which may be later than the record's own.
    const int fieldsLine = r.line();
    if (!opened || !r.Block(fields)) {
      error = where + "record " + std::to_string(command) + " needs its fields in { }";
      return false;
    }
    // New makes an empty message of the prototype's concrete type, owned by this pointer.
    std::unique_ptr<google::protobuf::Message> msg(proto->New());
    google::protobuf::TextFormat::Parser parser;
    Collector complaints;
    parser.RecordErrorsTo(&complaints);
    if (!parser.ParseFromString(fields, msg.get())) {
      error = "line " + std::to_string(fieldsLine + complaints.at) + ": record " + std::to_string(command) + " (" +
              proto->GetDescriptor()->name() + "): " + (complaints.first.empty() ? "does not parse" : complaints.first);
      return false;
    }
    records.push_back({command, msg->SerializeAsString(), at});
  }
  out = std::move(records);
  return true;
}

bool LoadPlayerState(const std::string& path, std::vector<PlayerRecord>& out, std::string& error) {
  std::error_code ec;
  // Opening a folder as a stream can succeed on some platforms and then read as empty, so it is
  // refused first. A missing path is not a folder and falls through to the open error.
  if (std::filesystem::is_directory(path, ec)) {
    error = "--player-state '" + path + "' is a folder, not a file";
    return false;
  }
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open player state '" + path + "'";
    return false;
  }
  std::ostringstream text;
  text << f.rdbuf();
  if (!ParsePlayerState(text.str(), out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

void ApplyPlayerState(const std::vector<PlayerRecord>& records) {
  // With nothing to apply, no handlers are set up at all.
  if (records.empty()) return;
  game::HandleManager handlers;
  handlers.RegisterGameHandlers();
  handlers.loginFirst = false;  // local play: no server, so no login reply to wait for
  // The span only views the record's bytes, which stay owned by the caller's vector during the
  // call.
  for (const PlayerRecord& r : records)
    handlers.OnReceiveMessage(r.command, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(r.body.data()), r.body.size()));
}

}  // namespace host
