#pragma once
// The records of the player's progress: the mission chain, achievements, the incidents and the
// mini-game levels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace game {

struct MissionData {
  bool isFinish = false;
  std::string currentID;
  std::string name;
  int32_t type = 0;  // 1 to 8; 0 once the chain is finished
  std::string rewardID;
  int32_t rewardNum = 0;
  int32_t targetNum = 0;
  int32_t finishedNum = 0;
  int32_t targetMapIndex = 0;
  int32_t targetIndex = 0;
  std::string finishedStr;
  std::string targetStr;
};

struct AchievementData {
  bool isFinish = false;
  std::string currentID;  // "10000" once the chain is exhausted
  int32_t type = 0;
  int32_t rewardTime = 0;  // minutes added to the offline cap
  int32_t targetNum = 0;
  int32_t finishedNum = 0;
  std::string finishedStr;
  std::string targetStr;
};

struct GameEventData {
  std::string id;
  std::string name;
  int32_t eventType = 0;
  int32_t unlockScore = 0;
  bool isUnlock = false;
};

struct GameGainEventData {
  std::string id;
  std::string name;
  std::string describe;
  int32_t unlockScore = 0;
  std::vector<std::string> touristType;
  int32_t touristNum = 0;
  bool isUnlock = false;
};

// One prop of a mini-game level; the strings are copies of its QuickspotPropConfig row.
struct QuickSpotPropData {
  std::string id;
  std::string propName;
  bool isCollected = false;
  std::string imagePath;
  std::string propTip;
};

// The player's record of one mini-game level: the props found so far, in find order.
struct QuickSpotLevelData {
  std::string id;
  std::string name;
  int32_t stateNum = 0;  // 0 not completed, 1 completed
  std::vector<std::shared_ptr<QuickSpotPropData>> quickSpotPropDatas;
};

}  // namespace game
