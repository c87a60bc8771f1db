#pragma once
// The web server's JSON replies as records. Keys match the field names exactly; a missing key (or
// null) leaves its field at zero or none, a key a record lacks is skipped. A reply that is not
// JSON, or whose value has the wrong type or lies outside its field's range, does not fit: the
// reader says why and the record must not be used.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct LikedData {
  int32_t sid = 0;
  std::string userName;
  std::string avatarLink;
};

struct RankingResponseData {
  int32_t liftingType = 0;
  int32_t rankingIndex = 0;
  int32_t liftingNumber = 0;
  int32_t likeNumber = 0;
  std::vector<LikedData> likeUserList;
};

struct RankingList {
  int32_t sid = 0;
  std::string userName;
  std::string avatarLink;
  int32_t likeNumber = 0;
  int32_t bankNoteNum = 0;
};

struct RankingListData {
  std::optional<std::vector<RankingList>> rankingUserList;
};

struct CheckVersionData {
  int32_t isUpdate = 0;
  int32_t updateType = 0;
  std::string fileUrl;
  std::string version;
  std::string updateContent;
  std::string newFileUrl;
};

// The envelope every reply comes in.
template <class Data>
struct WebResponse {
  int32_t status = 0;
  std::string msg;
  std::string error;
  std::optional<Data> data;
};
using RankingResponse = WebResponse<RankingResponseData>;
using RankingListResponse = WebResponse<RankingListData>;
using CheckVersionResponse = WebResponse<CheckVersionData>;

// False with the reason in `why` when the text does not fit the record.
bool ReadWebResponse(std::string_view text, RankingResponse& out, std::string& why);
bool ReadWebResponse(std::string_view text, RankingListResponse& out, std::string& why);
bool ReadWebResponse(std::string_view text, CheckVersionResponse& out, std::string& why);

}  // namespace game
