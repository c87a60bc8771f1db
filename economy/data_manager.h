#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/singleton.h"
#include "economy/player_data.h"

namespace game {

// Owns the one player record of the run. In local mode it is filled at once with a new player;
// in server mode the network layer fills it, calling the creators below (or the owning system's
// default) for empty messages.
class DataManager : public Singleton<DataManager> {
 public:
  // Creates the empty record; in local mode fills it with a new player.
  void OnInit();
  void InitPlayerDataOnLocal();
  // The player's resources, or null before a player record exists.
  BaseResourceData* Resources() const { return playerData ? playerData->ResouceData.get() : nullptr; }

  // ---- creators (the network layer calls them for empty login messages)
  void CreateBaseResources();
  static std::shared_ptr<BaseResourceData> CreateLocalBaseResourceData();
  // Every map's gates; the start map's first gate at level 1. Raises nothing.
  void CreateGateData();
  // The map list and its gates, then onGateChangeToNet for every map number in order.
  void CreateMapDataAndGateData();
  static std::shared_ptr<DiamondGainPopupData> CreateLocalDiamondGainPopupData();
  static std::shared_ptr<WelfarePopupData> CreateLocalWelfarePopupData();
  static std::shared_ptr<AwardPopupData> CreateLocalAwardPopupData();
  static std::shared_ptr<SponsorData> CreateSponsorData();
  static std::shared_ptr<SupervisionPopupData> CreateLocalSupervisionPopupData();
  static std::shared_ptr<SettingData> CreateLocalSettingData();
  // The ranking summary and the mini-game levels of a new player.
  static std::shared_ptr<RankingData> CreateLocalRankingData();
  static std::vector<std::shared_ptr<QuickSpotLevelData>> CreateLocalLevelData();

  // Banknotes as the ranking rows show them: plain below 10000, whole ten-thousands with two
  // (always zero) decimals and "万" up to 99,999,999, nothing above.
  static std::optional<std::string> ConvertPaperData(int32_t paperNum);

  // The start map's record; a start map outside the list is a start-up fault.
  MapData& StartMap() const;

  std::shared_ptr<PlayerData> playerData;  // null until OnInit
};

// The player record, or null before one exists.
PlayerData* Player();
// The player's score, 0 before a player record exists.
int32_t Score();

}  // namespace game
