#pragma once
// The bodies of every request the game sends. Each operation builds its body from the records
// it is given and sends it at once; it decides nothing about when to send. Numbers travel with
// their 32 bits unchanged (-1 as 4294967295), flags as 1 or 0.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "economy/account_records.h"
#include "economy/facility_records.h"
#include "economy/map_records.h"
#include "economy/progress_records.h"
#include "economy/reward_records.h"

namespace game {

class NetSender {
 public:
  // Where frames go; unset: the session's socket (dropped unless its connection is open).
  std::function<void(int32_t cmd, std::span<const uint8_t> body)> sink;

  void ReqLogin(const std::string& username, int32_t plantform, const std::string& code,
                const std::string& anonymousCode, int32_t isReconnect);
  void ReqUpdateUserInfo(const std::string& nickName, const std::string& avatarUrl);
  void ReqFinishStatus(const GuideData& guide);
  void ReqUpdateLikeInfo(int32_t targetSid);
  void ReqVoiceSetting(int32_t musicStatus, int32_t soundStatus);
  void ReqMission(const MissionData& missionData);
  void ReqBaseResources(int32_t bankNoteName, int32_t diamondNum, int32_t scoreNum);
  void ReqMapData(const MapData& mapData);
  // Sends nothing for an empty list.
  void ReqTouristInfo(const std::vector<std::shared_ptr<TourisData>>& tourisDatas);
  void ReqAchieveInfo(int32_t offlineMaxTime, const std::vector<std::shared_ptr<AchievementData>>& achievementDatas);
  void ReqReceivePrizeInfo(const AwardPopupData& awardPopupData);
  void ReqWelfareInfo(const WelfarePopupData& welfarePopupData);
  void ReqDiamondAdvInfo(int32_t advTimes);
  void ReqSuperviseInfo(const SupervisionPopupData& supervisionPopupData);
  void ReqEmployeeInfo(const std::vector<std::shared_ptr<EmployeeData>>& employeeDatas);
  // Sends nothing while the cooling start is empty.
  void ReqSponsorInfo(const SponsorData& sponsorData);
  void ReqSignInfo(int32_t signNum);
  // The per-map lists take their map from their first record: an empty list sends nothing.
  void ReqAdvertisingInfo(const std::vector<std::shared_ptr<AdvertisingData>>& dataList);
  void ReqAmbienceInfo(const std::vector<std::shared_ptr<AmbienceData>>& dataList);
  void ReqStallInfo(const std::vector<std::shared_ptr<StallData>>& dataList);
  void ReqHospitalityInfo(const std::vector<std::shared_ptr<HospitalityData>>& dataList);
  void ReqLevelInfo(const std::vector<std::shared_ptr<QuickSpotLevelData>>& dataList);
  void ReqAdBegin(const std::string& randomID, int32_t adType);
  void ReqAdEnd(const std::string& randomID, int32_t adType, int32_t adStatus);

 private:
  void Send(int32_t cmd, const std::string& body);
};

}  // namespace game
