#pragma once
// The player's whole state, which aggregates every record family, and its JSON form. Records are
// plain data; a few properties notify the record's listeners when set. Records are shared objects:
// a screen or scene object that keeps one keeps that object even after a newer one has replaced it
// in the player data.
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "economy/account_records.h"
#include "economy/map_records.h"
#include "economy/progress_records.h"
#include "economy/resource_records.h"
#include "economy/reward_records.h"

namespace game {

// ------------------------------------------------------------------ the player

// Everything starts empty; the local new player or the server's download fills it.
struct PlayerData {
  int32_t userId = 0;
  std::string userName;
  std::string avatarUrl;
  bool isInsideAccount = false;
  std::shared_ptr<BaseResourceData> ResouceData;
  std::vector<std::shared_ptr<MapData>> mapDatas;  // map i is entry i - 1
  std::vector<std::shared_ptr<TourisData>> tourisDatas;
  std::shared_ptr<MissionData> missionData;
  std::vector<std::shared_ptr<GameEventData>> gameEventDatas;
  std::vector<std::shared_ptr<GameGainEventData>> gameGainEventDatas;
  std::vector<std::shared_ptr<QuickSpotLevelData>> quickSpotLevelDatas;
  std::shared_ptr<DiamondGainPopupData> diamondGainPopupData;
  std::shared_ptr<WelfarePopupData> welfarePopupData;
  std::shared_ptr<AwardPopupData> awardPopupData;
  std::shared_ptr<SponsorData> sponsorData;
  std::shared_ptr<SupervisionPopupData> supervisionPopupData;
  std::vector<std::shared_ptr<AchievementData>> achievementDatas;  // position = type - 1
  int32_t offlineMaxTime = 0;                                      // minutes
  std::string offlineStartTime;
  std::shared_ptr<SettingData> settingData;
  std::shared_ptr<RankingData> rankingData;
  std::vector<std::shared_ptr<RankingItemData>> rankingDatas;
  int32_t totalAdNum = 0;
  std::shared_ptr<GuideData> guideData;
};

// JSON with each record's own field names (listeners are not data and are left out).
void to_json(nlohmann::json& j, const BaseResourceData& r);
void to_json(nlohmann::json& j, const DeviceItemData& r);
void to_json(nlohmann::json& j, const GateData& r);
void to_json(nlohmann::json& j, const EntryData& r);
void to_json(nlohmann::json& j, const EmployeeData& r);
void to_json(nlohmann::json& j, const AmbienceData& r);
void to_json(nlohmann::json& j, const AdvertisingData& r);
void to_json(nlohmann::json& j, const StallData& r);
void to_json(nlohmann::json& j, const HospitalityData& r);
void to_json(nlohmann::json& j, const MapData& r);
void to_json(nlohmann::json& j, const TourisData& r);
void to_json(nlohmann::json& j, const MissionData& r);
void to_json(nlohmann::json& j, const AchievementData& r);
void to_json(nlohmann::json& j, const GameEventData& r);
void to_json(nlohmann::json& j, const GameGainEventData& r);
void to_json(nlohmann::json& j, const QuickSpotPropData& r);
void to_json(nlohmann::json& j, const QuickSpotLevelData& r);
void to_json(nlohmann::json& j, const DiamondGainPopupData& r);
void to_json(nlohmann::json& j, const WelfarePopupData& r);
void to_json(nlohmann::json& j, const AwardPopupData& r);
void to_json(nlohmann::json& j, const SponsorData& r);
void to_json(nlohmann::json& j, const SupervisionPopupData& r);
void to_json(nlohmann::json& j, const SettingData& r);
void to_json(nlohmann::json& j, const RankingData& r);
void to_json(nlohmann::json& j, const RankingItemData& r);
void to_json(nlohmann::json& j, const GuideData& r);
void to_json(nlohmann::json& j, const PlayerData& r);

// An absent record is null.
template <class T>
void to_json(nlohmann::json& j, const std::shared_ptr<T>& p) {
  if (p)
    to_json(j, *p);
  else
    j = nullptr;
}

}  // namespace game
