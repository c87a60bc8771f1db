/*
 * Turns the web server's JSON replies into typed records. The public overloads share one template,
 * Read, which fills a local reply and moves it to the caller only when all of it has been read, so
 * a refused reply leaves the old value. A missing or null key keeps the field's default, while a
 * value of the wrong kind throws and comes back as false with the reason.
 */
#include "net/ranking_records.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/serialize.h"

namespace game {

namespace {
using json = nlohmann::json;

struct Misfit : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Treats null like a missing key. The pointer leads into j and is valid only as long as j is.
const json* Key(const json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() || it->is_null() ? nullptr : &*it;
}

// Accepts whole JSON numbers only: 5 passes, while 5.0 and "5" are refused.
void Field(const json& j, const char* key, int32_t& out) {
  const json* v = Key(j, key);
  if (!v) return;
  if (!v->is_number_integer()) throw Misfit(std::string(key) + " is not an integer");
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
  // Unsigned values are compared as unsigned, because one above the int64_t range would turn
  // negative if read as signed. So 2147483648 is refused and -2147483648 accepted.
  if (v->is_number_unsigned() ? v->get<uint64_t>() > static_cast<uint64_t>(kMax)
                              : (v->get<int64_t>() < kMin || v->get<int64_t>() > kMax))
    throw Misfit(std::string(key) + " is outside the 32-bit range");
  out = static_cast<int32_t>(v->get<int64_t>());
}

void Field(const json& j, const char* key, std::string& out) {
  const json* v = Key(j, key);
  if (!v) return;
  if (!v->is_string()) throw Misfit(std::string(key) + " is not a string");
  out = v->get<std::string>();
}

const json* Object(const json& j, const char* key) {
  const json* v = Key(j, key);
  if (v && !v->is_object()) throw Misfit(std::string(key) + " is not an object");
  return v;
}

// A missing list gives nullopt and [] gives an empty vector, so callers can tell them apart. One
// element that is not an object refuses the whole reply.
template <class T, class Read>
std::optional<std::vector<T>> List(const json& j, const char* key, Read read) {
  const json* v = Key(j, key);
  if (!v) return std::nullopt;
  if (!v->is_array()) throw Misfit(std::string(key) + " is not a list");
  std::vector<T> out;
  out.reserve(v->size());
  for (const json& e : *v) {
    if (!e.is_object()) throw Misfit(std::string(key) + " holds a value that is not an object");
    out.push_back(read(e));
  }
  return out;
}

LikedData ReadLiked(const json& j) {
  LikedData d;
  Field(j, "sid", d.sid);
  Field(j, "userName", d.userName);
  Field(j, "avatarLink", d.avatarLink);
  return d;
}

RankingList ReadRankingList(const json& j) {
  RankingList d;
  Field(j, "sid", d.sid);
  Field(j, "userName", d.userName);
  Field(j, "avatarLink", d.avatarLink);
  Field(j, "likeNumber", d.likeNumber);
  Field(j, "bankNoteNum", d.bankNoteNum);
  return d;
}

void ReadData(const json& j, RankingResponseData& d) {
  Field(j, "liftingType", d.liftingType);
  Field(j, "rankingIndex", d.rankingIndex);
  Field(j, "liftingNumber", d.liftingNumber);
  Field(j, "likeNumber", d.likeNumber);
  // A missing list leaves likeUserList as it is, whereas rankingUserList below stays optional and
  // keeps the difference.
  if (auto l = List<LikedData>(j, "likeUserList", ReadLiked)) d.likeUserList = std::move(*l);
}

void ReadData(const json& j, RankingListData& d) { d.rankingUserList = List<RankingList>(j, "rankingUserList", ReadRankingList); }

void ReadData(const json& j, CheckVersionData& d) {
  Field(j, "isUpdate", d.isUpdate);
  Field(j, "updateType", d.updateType);
  Field(j, "fileUrl", d.fileUrl);
  Field(j, "version", d.version);
  Field(j, "updateContent", d.updateContent);
  Field(j, "newFileUrl", d.newFileUrl);
}

// The type of Data selects the ReadData overload. Parse errors and misfits end in the same catch.
template <class Data>
bool Read(std::string_view text, WebResponse<Data>& out, std::string& why) {
  try {
    const json j = eng::ParseJson(text, "reply");
    if (!j.is_object()) throw Misfit("the reply is not a JSON object");
    WebResponse<Data> r;
    Field(j, "status", r.status);
    Field(j, "msg", r.msg);
    Field(j, "error", r.error);
    // A reply without data still succeeds with r.data unset, so callers must test it before use.
    if (const json* d = Object(j, "data")) {
      r.data.emplace();
      ReadData(*d, *r.data);
    }
    out = std::move(r);
    return true;
  } catch (const std::exception& e) {
    why = eng::ErrorText(e);
    return false;
  }
}
}  // namespace

bool ReadWebResponse(std::string_view text, RankingResponse& out, std::string& why) { return Read(text, out, why); }
bool ReadWebResponse(std::string_view text, RankingListResponse& out, std::string& why) { return Read(text, out, why); }
bool ReadWebResponse(std::string_view text, CheckVersionResponse& out, std::string& why) { return Read(text, out, why); }

}  // namespace game
