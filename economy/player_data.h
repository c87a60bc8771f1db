#pragma once
// The player's whole state and every record it holds. Records are plain data; a few properties
// notify the record's listeners when set. Records are shared objects: a screen or scene object
// that keeps one keeps that object even after a newer one has replaced it in the player data.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/listeners.h"

namespace game {

// Listeners of one record.
template <class... Args>
using RecordListeners = eng::Listeners<Args...>;

// ------------------------------------------------------------------ currencies

struct BaseResourceData {
  int32_t bankNoteNum = 0;  // item "1000"
  int32_t diamondNum = 0;   // item "1001"
  int32_t scoreNum = 0;     // item "1002"
};

// ------------------------------------------------------------------ gates and devices

struct DeviceItemData {
  int32_t status = 0;  // 0 not bought, 1 bought
  std::string itemName;
  std::string itemImage;
  int32_t upgradePrice = 0;
  int32_t mapIndex = 0;
  int32_t gatePosition = 0;
  int32_t gateLv = 0;  // the gate level this device buys
};

struct GateData {
  RecordListeners<int32_t> levelChanged;  // told the new level on every set
  int32_t mapIndex = 0;
  int32_t positionIndex = 0;
  std::string name;
  int32_t status = 0;  // 0 locked, 1 opened
  int32_t level = 0;   // devices bought
  std::vector<std::shared_ptr<DeviceItemData>> deviceItemDatas;

  int32_t Level() const { return level; }
  void SetLevel(int32_t v) {
    level = v;
    levelChanged.Invoke(v);
  }
  int AddEvent(std::function<void(int32_t)> fn) { return levelChanged.Add(std::move(fn)); }
  void RemoveEvent(int handle) { levelChanged.Remove(handle); }
};

// ------------------------------------------------------------------ facilities

struct EntryData {
  std::string id;
  int32_t entryLevel = 0;  // 0 grade B, 1 grade A, 2 grade S
};

struct EmployeeData {
  RecordListeners<> onUnlockChange;  // not stored or sent
  std::string id;
  int32_t typeIndex = 0;  // never set or read
  int32_t mapIndex = 0;   // 1 to 4
  bool isUnlock = false;  // hired
  int32_t passagewayIndex = 0;  // the gate it serves, 1 to 8
  int32_t level = 1;            // 1 to the length of the row's gains
  int32_t crossSpeedGain = 0;   // percent, the row's gain at level - 1
  int32_t cultivateStatus = 0;  // 0 never trained, 1 trained, 2 every entry at grade S
  std::vector<EntryData> entryList;

  bool IsUnlock() const { return isUnlock; }
  // Runs every unlock listener, whatever the value.
  void SetIsUnlock(bool v) {
    isUnlock = v;
    onUnlockChange.Invoke();
  }
  int32_t Level() const { return level; }
  void SetLevel(int32_t v) { level = v; }
  int32_t CrossSpeedGain() const { return crossSpeedGain; }
  void SetCrossSpeedGain(int32_t v) { crossSpeedGain = v; }
  int AddUnlockEvent(std::function<void()> fn) { return onUnlockChange.Add(std::move(fn)); }
  void RemoveUnlockEvent(int handle) { onUnlockChange.Remove(handle); }
};

struct AmbienceData {
  RecordListeners<int32_t> levelChanged;  // told the new level on every set
  std::string id;
  int32_t mapIndex = 0;       // 1 to 4
  int32_t positionIndex = 0;  // 1 to 8
  std::string name;
  std::string spriteImage;
  std::string spriteBigImage;
  bool isUnlock = false;
  int32_t level = 0;         // 0 until unlocked, then 1 to 5
  int32_t status = 0;        // 0 locked and hidden, 1 available, 2 unlocked (no notification)
  float crossSpeedGain = 0;  // nothing gives it a value

  bool IsUnlock() const { return isUnlock; }
  void SetIsUnlock(bool v) { isUnlock = v; }
  int32_t Level() const { return level; }
  void SetLevel(int32_t v) {
    level = v;
    levelChanged.Invoke(v);
  }
  int32_t Status() const { return status; }
  void SetStatus(int32_t v) { status = v; }
  int AddEvent(std::function<void(int32_t)> fn) { return levelChanged.Add(std::move(fn)); }
  void RemoveEvent(int handle) { levelChanged.Remove(handle); }
};

// One advertising board of a map, in position order (list index = positionIndex - 1).
struct AdvertisingData {
  static constexpr const char* kDefaultImage = "Assets/HotUpdate/Arts/Popup/AdvertisingPopup/Items/Item00.png";

  RecordListeners<> onAdvertisingDataChange;  // Status and ContractImage
  RecordListeners<> onBubbleChanged;          // BubbleStatus
  std::string id;
  int32_t mapIndex = 0;       // 1-based
  int32_t positionIndex = 0;  // 1 to 4
  int32_t unlockScore = 0;
  std::string disableBgImage;
  std::string availableBgImage;
  std::string contractId;                   // "" when no contract runs on the map
  std::string contractImage = kDefaultImage;  // the contract's board picture, else the default
  bool IsContract = false;
  int32_t status = 0;  // 0 locked and hidden, 1 available, 2 unlocked
  // In memory only: the income bubble and the seconds counted towards it.
  int32_t bubbleStatus = 0;
  int32_t countdown = 0;
  float timer = 0;

  int32_t Status() const { return status; }
  void SetStatus(int32_t v) {
    status = v;
    onAdvertisingDataChange.Invoke();
  }
  int32_t BubbleStatus() const { return bubbleStatus; }
  void SetBubbleStatus(int32_t v) {
    bubbleStatus = v;
    onBubbleChanged.Invoke();
  }
  const std::string& ContractImage() const { return contractImage; }
  void SetContractImage(std::string v) {
    contractImage = std::move(v);
    onAdvertisingDataChange.Invoke();
  }
  int AddChangeEvent(std::function<void()> fn) { return onAdvertisingDataChange.Add(std::move(fn)); }
  void RemoveChangeEvent(int handle) { onAdvertisingDataChange.Remove(handle); }
};

struct StallData {
  RecordListeners<> onChanged;        // after Level or Status is set
  RecordListeners<> onBubbleChanged;  // after BubbleStatus is set
  std::string id;
  int32_t mapIndex = 0;       // 1 to 4
  int32_t positionIndex = 0;  // 1 to 4
  std::string name;
  bool isUnlock = false;  // exactly when status is 2; only such stalls count towards bubbles
  int32_t level = 1;      // 1 to 6
  int32_t status = 0;     // 0 hidden, 1 available, 2 unlocked
  int32_t bubbleStatus = 0;  // 1 while an income bubble waits
  int32_t countdown = 0;     // whole seconds counted towards the next bubble
  float timer = 0;           // frame time below one second

  int32_t Level() const { return level; }
  void SetLevel(int32_t v) {
    level = v;
    onChanged.Invoke();
  }
  int32_t Status() const { return status; }
  void SetStatus(int32_t v) {
    status = v;
    onChanged.Invoke();
  }
  int32_t BubbleStatus() const { return bubbleStatus; }
  void SetBubbleStatus(int32_t v) {
    bubbleStatus = v;
    onBubbleChanged.Invoke();
  }
  int AddEvent(std::function<void()> fn) { return onChanged.Add(std::move(fn)); }
  void RemoveEvent(int handle) { onChanged.Remove(handle); }
  int AddBubbleEvent(std::function<void()> fn) { return onBubbleChanged.Add(std::move(fn)); }
  void RemoveBubbleEvent(int handle) { onBubbleChanged.Remove(handle); }
};

struct HospitalityData {
  RecordListeners<> onStatusChange;  // after Status is set
  std::string id;
  int32_t mapIndex = 0;       // 1 to 4
  int32_t positionIndex = 0;  // 1 to 4
  std::string name;
  int32_t unlockScore = 0;
  int32_t arrangeTimes = 0;  // hours
  float accelerate = 0;      // crossing-time cut in percent
  int32_t adReduceTime = 0;  // hours one ad takes off
  std::string spriteImage;
  int32_t countdown = 0;  // seconds of arrangement left
  float timer = 0;        // frame time below one second
  bool isUnlock = false;  // set up: status 2, 3 or 4
  int32_t status = 0;     // 0 hidden, 1 available, 2 arranging, 3 ready, 4 completed

  int32_t Status() const { return status; }
  void SetStatus(int32_t v) {
    status = v;
    onStatusChange.Invoke();
  }
  bool IsUnlock() const { return isUnlock; }
  void SetIsUnlock(bool v) { isUnlock = v; }
  int AddEvent(std::function<void()> fn) { return onStatusChange.Add(std::move(fn)); }
  void RemoveEvent(int handle) { onStatusChange.Remove(handle); }
};

// ------------------------------------------------------------------ maps

struct MapData {
  int32_t mapIndex = 0;  // 1 to 4
  std::string name;
  bool isCurrentMap = false;
  bool isUnlock = false;
  int32_t unlockScore = 0;
  std::vector<std::shared_ptr<GateData>> gateDatas;
  std::vector<std::shared_ptr<EmployeeData>> employeeDatas;
  std::vector<std::shared_ptr<AdvertisingData>> advertisingDatas;
  std::vector<std::shared_ptr<AmbienceData>> ambienceDatas;
  std::vector<std::shared_ptr<StallData>> stallDatas;
  std::vector<std::shared_ptr<HospitalityData>> hospitalityDatas;
};

// ------------------------------------------------------------------ tourists

struct TourisData {
  RecordListeners<> OnChanged;
  std::string id;
  int32_t typeIndex = 0;  // 1 ordinary figure, else special
  std::string skin;
  int32_t level = 0;
  int32_t crossTime = 0;  // whole seconds at the current level
  int32_t crossEarning = 0;
  int32_t notShowList = 0;  // 0 list type, else won in the mini-game
  int32_t lvelUpNeedDiamond = 0;

  int32_t Level() const { return level; }
  void SetLevel(int32_t v) {
    level = v;
    OnChanged.Invoke();
  }
  int32_t CrossTime() const { return crossTime; }
  void SetCrossTime(int32_t v) {
    crossTime = v;
    OnChanged.Invoke();
  }
  int AddEvent(std::function<void()> fn) { return OnChanged.Add(std::move(fn)); }
  void RemoveEvent(int handle) { OnChanged.Remove(handle); }
};

// ------------------------------------------------------------------ progression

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

// ------------------------------------------------------------------ prizes, boosts, sponsor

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

// ------------------------------------------------------------------ settings, ranking, tutorial

struct SettingData {
  int32_t musicStatus = 0;  // 1 on, 2 off, 0 read as on
  int32_t soundStatus = 0;
};

struct RankingData {
  int32_t status = 0;
  int32_t rank = 0;
  int32_t score = 0;
  int32_t likeNum = 0;
};

// One row of the ranking screen, built from the server's list.
struct RankingItemData {
  int32_t sid = 0;
  int32_t rankIndex = 0;  // the place, from 1, in the server's order
  std::string headImage;  // avatar address
  std::string nickName;
  int32_t paperNum = 0;   // banknotes
  int32_t likeNum = 0;
  int32_t likeStatus = 0;  // 0 the like button is offered; 1 liked today or the player's own row
};

// One state per guide: 1 not unlocked, 2 pending, 3 finished.
struct GuideData {
  int32_t firstEnterGameGuide = 0;
  int32_t employeeSystemGuide = 0;
  int32_t advertisingSystemGuide = 0;
  int32_t welfareSystemGuide = 0;
  int32_t ambienceSystemGuide = 0;
  int32_t quickSpotSystemGuide = 0;
  int32_t stallSystemGuide = 0;
  int32_t cultivateSystemGuide = 0;
  int32_t mapSystemGuide = 0;
  int32_t hospitalitySystemGuide = 0;
};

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
