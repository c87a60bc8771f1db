#pragma once
// The records of the timed prizes, the ad boosts and the sponsor offer.
#include <cstdint>
#include <string>

namespace game {

struct DiamondGainPopupData {
  int32_t currentNum = 0;  // ads watched for diamonds
  int32_t maxNum = 0;      // ads a day
  int32_t GetNum = 0;      // diamonds an ad
};

struct WelfarePopupData {
  int32_t incomeDoubleSecond = 0;
  int32_t gateAccelerateSecond = 0;
  int32_t adsRewardCount = 0;
  int32_t firstRewardReceiveStatus = 0;
  int32_t secondRewardReceiveStatus = 0;
  int32_t thirdRewardReceiveStatus = 0;
};

struct AwardPopupData {
  int32_t receiveCount = 0;
  int32_t currentStatus = 0;  // 0 counting down, 1 can be taken
  std::string startTime;      // local date-time text
  int32_t firstRewardReceiveStatus = 0;
  int32_t secondRewardReceiveStatus = 0;
  int32_t thirdRewardReceiveStatus = 0;
};

struct SponsorData {
  std::string coolingStartTime;  // Unix milliseconds as decimal text; "0" or empty: never
  int32_t status = 0;            // 1 available, 0 cooling down
};

struct SupervisionPopupData {
  std::string coolingStartTime;  // local date-time text
  int32_t accelerationSecond = 0;
};

}  // namespace game
