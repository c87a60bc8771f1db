#pragma once
// The ranking and the likes, read from the web server: the place every 300 s with a notice, the
// likes received every 120 s (10 banknotes each), the list for the ranking screen, and the
// players liked today. Nothing runs in local mode.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/singleton.h"
#include "economy/account_records.h"
#include "engine/task.h"
#include "net/ranking_records.h"

namespace game {

class RankingSystem : public Singleton<RankingSystem> {
 public:
  static constexpr const char* kArtFolder = "Assets/HotUpdate/Arts/Popup/RankingPopup/";
  static constexpr const char* kItemPrefab = "Assets/HotUpdate/Prefabs/Popup/RankingPopup/RankingItem.prefab";
  static constexpr int32_t kRewardPerLike = 10;
  static constexpr const char* kNoData = "数据为空";

  RankingSystem();
  // Sets a missing ranking summary to the starting one, empties the liked list, sets the web
  // origin in the server modes and starts the art preloads.
  void InitSystem();
  static std::shared_ptr<RankingData> CreateRankingData();
  void PreloadAssetsData();
  // Each frame, outside local mode: the midnight clear, then the two polls when due.
  void OnUpdate();
  void ClearLikedData();
  void ShowRankingData();
  void ShowLikedData();

  // The queries. Each ends false only for a reply that does not fit its record (logged); every
  // other failure is logged and ends true.
  eng::Task<bool> HttpRankingData(bool isShowNotice);
  eng::Task<bool> HttpRankingLikedData();
  eng::Task<bool> HttpRankingListData();

  // The notice of a ranking summary; empty for a liftingType without one.
  static std::string RankNotice(const RankingData& d);
  // The notice of the likes received; `names` in the order received, at least one.
  static std::string LikedNotice(int32_t rank, const std::vector<LikedData>& likers, int32_t reward);
  static std::string ArtPath(const std::string& file) { return std::string(kArtFolder) + file; }

  bool initialised = false;
  std::optional<std::vector<RankingList>> rankingUserList;
  // The players liked today (the like button and the server's push; duplicates kept).
  std::vector<int32_t> likedSidList;
  float task1_intervalTime = 0;
  float task1_lastHandleTime = 0;
  float task2_intervalTime = 0;
  float task2_lastHandleTime = 0;
  // Polls and clears done so far.
  int32_t rankingPolls = 0;
  int32_t likedPolls = 0;

 private:
  static eng::Task<void> Poll(bool liked);
  static std::string Url(const char* pathAndQuery);
  // The local date (yyyymmdd) of the last midnight clear; the list is cleared once per day.
  int32_t clearedDay_ = 0;
};

}  // namespace game
