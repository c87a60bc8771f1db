/*
 * Converts the player's records to JSON, with one to_json overload per record type. PlayerData is
 * the root: it passes its lists to List and its single records to Record, which call to_json for
 * the elements, so the conversion descends from maps to gates to device items. Keys repeat the
 * field names exactly, odd spellings such as ResouceData included, so changing one changes the
 * format for whatever reads it. A field added to a record appears in the output only once it has a
 * key here.
 */
#include "economy/player_data.h"

namespace game {

using nlohmann::json;

namespace {
// Gives one array entry per element, in the vector's order, so positions in the JSON match
// positions in the vector.
template <class T>
json List(const std::vector<std::shared_ptr<T>>& v) {
  // Made an array explicitly, because a default json is null and an empty vector would then be
  // written as null instead of [].
  json a = json::array();
  for (const auto& p : v) {
    // Declared inside the loop, so each element starts from a fresh null value and nothing carries
    // over from the one before. It is moved into the array to spare a deep copy of nested records.
    json e;
    to_json(e, p);
    a.push_back(std::move(e));
  }
  return a;
}
// The single-record counterpart of List. It returns a value, so PlayerData can assign each record
// to its key in one line. The pointer is handed on without being dereferenced here.
template <class T>
json Record(const std::shared_ptr<T>& p) {
  json e;
  to_json(e, p);
  return e;
}
}  // namespace

// The braces become an object only because each inner list is a pair that starts with a string.
// One entry of another shape would turn the whole value into an array. The order of the pairs does
// not set the order of the output, since nlohmann::json keeps object keys sorted.
void to_json(json& j, const BaseResourceData& r) {
  j = {{"bankNoteNum", r.bankNoteNum}, {"diamondNum", r.diamondNum}, {"scoreNum", r.scoreNum}};
}

void to_json(json& j, const DeviceItemData& r) {
  j = {{"status", r.status},       {"itemName", r.itemName},
       {"itemImage", r.itemImage}, {"upgradePrice", r.upgradePrice},
       {"mapIndex", r.mapIndex},   {"gatePosition", r.gatePosition},
       {"gateLv", r.gateLv}};
}

// The device items are nested whole, so a gate's JSON also holds the status and price of each of
// its items. MapIncomeTask counts a gate as earning when its status is 1.
void to_json(json& j, const GateData& r) {
  j = {{"mapIndex", r.mapIndex}, {"positionIndex", r.positionIndex},          {"name", r.name}, {"status", r.status},
       {"level", r.level},       {"deviceItemDatas", List(r.deviceItemDatas)}};
}

void to_json(json& j, const EntryData& r) { j = {{"id", r.id}, {"entryLevel", r.entryLevel}}; }

void to_json(json& j, const EmployeeData& r) {
  // Filled by push_back, which converts each entry implicitly. Starting from an array keeps an
  // employee without entries at [] rather than null.
  json entries = json::array();
  for (const auto& e : r.entryList) entries.push_back(e);
  j = {{"id", r.id},
       {"mapIndex", r.mapIndex},
       {"passagewayIndex", r.passagewayIndex},
       {"isUnlock", r.isUnlock},
       {"level", r.level},
       {"crossSpeedGain", r.crossSpeedGain},
       {"cultivateStatus", r.cultivateStatus},
       {"entryList", std::move(entries)}};
}

// Carries no mapIndex, unlike gates, employees and advertising. The record is written inside its
// map's ambienceDatas, and that nesting ties it to the map; stalls and hospitality records work
// the same way.
void to_json(json& j, const AmbienceData& r) {
  j = {{"id", r.id},
       {"positionIndex", r.positionIndex},
       {"isUnlock", r.isUnlock},
       {"level", r.level},
       {"status", r.status},
       {"crossSpeedGain", r.crossSpeedGain}};
}

void to_json(json& j, const AdvertisingData& r) {
  j = {{"id", r.id},
       {"mapIndex", r.mapIndex},
       {"positionIndex", r.positionIndex},
       {"status", r.status},
       {"contractId", r.contractId},
       {"IsContract", r.IsContract},
       {"bubbleStatus", r.bubbleStatus},
       {"contractImage", r.contractImage}};
}

void to_json(json& j, const StallData& r) {
  j = {{"id", r.id},
       {"positionIndex", r.positionIndex},
       {"isUnlock", r.isUnlock},
       {"level", r.level},
       {"status", r.status},
       {"bubbleStatus", r.bubbleStatus},
       {"countdown", r.countdown}};
}

void to_json(json& j, const HospitalityData& r) {
  j = {{"id", r.id},
       {"positionIndex", r.positionIndex},
       {"status", r.status},
       {"isUnlock", r.isUnlock},
       {"accelerate", r.accelerate},
       {"countdown", r.countdown}};
}

// Expands the whole map, with six nested lists, whether or not it is unlocked. The isCurrentMap
// and isUnlock flags are the ones MapIncomeTask reads to choose the maps that earn.
void to_json(json& j, const MapData& r) {
  j = {{"mapIndex", r.mapIndex},
       {"name", r.name},
       {"isCurrentMap", r.isCurrentMap},
       {"isUnlock", r.isUnlock},
       {"unlockScore", r.unlockScore},
       {"gateDatas", List(r.gateDatas)},
       {"employeeDatas", List(r.employeeDatas)},
       {"advertisingDatas", List(r.advertisingDatas)},
       {"ambienceDatas", List(r.ambienceDatas)},
       {"stallDatas", List(r.stallDatas)},
       {"hospitalityDatas", List(r.hospitalityDatas)}};
}

// notShowList is written as the number it holds. MapIncomeTask leaves out types where it is 1, so
// the value affects income as well as display.
void to_json(json& j, const TourisData& r) {
  j = {{"id", r.id},
       {"typeIndex", r.typeIndex},
       {"skin", r.skin},
       {"level", r.level},
       {"crossTime", r.crossTime},
       {"crossEarning", r.crossEarning},
       {"notShowList", r.notShowList},
       {"lvelUpNeedDiamond", r.lvelUpNeedDiamond}};
}

// currentID is text, read as a number by MissionSystem::ParseMissionId. After the last mission,
// say "57", the record holds "58", type 0 and isFinish true. finishedStr and targetStr may still
// be the previous mission's texts, because CopyRow does not reset them.
void to_json(json& j, const MissionData& r) {
  j = {{"isFinish", r.isFinish},
       {"currentID", r.currentID},
       {"name", r.name},
       {"type", r.type},
       {"rewardID", r.rewardID},
       {"rewardNum", r.rewardNum},
       {"targetNum", r.targetNum},
       {"finishedNum", r.finishedNum},
       {"targetMapIndex", r.targetMapIndex},
       {"targetIndex", r.targetIndex},
       {"finishedStr", r.finishedStr},
       {"targetStr", r.targetStr}};
}

void to_json(json& j, const AchievementData& r) {
  j = {{"isFinish", r.isFinish},       {"currentID", r.currentID}, {"type", r.type},
       {"rewardTime", r.rewardTime},   {"targetNum", r.targetNum}, {"finishedNum", r.finishedNum},
       {"finishedStr", r.finishedStr}, {"targetStr", r.targetStr}};
}

void to_json(json& j, const GameEventData& r) {
  j = {{"id", r.id},
       {"name", r.name},
       {"eventType", r.eventType},
       {"unlockScore", r.unlockScore},
       {"isUnlock", r.isUnlock}};
}

void to_json(json& j, const GameGainEventData& r) {
  j = {{"id", r.id},
       {"name", r.name},
       {"describe", r.describe},
       {"unlockScore", r.unlockScore},
       {"touristType", r.touristType},
       {"touristNum", r.touristNum},
       {"isUnlock", r.isUnlock}};
}

void to_json(json& j, const QuickSpotPropData& r) {
  j = {{"id", r.id}, {"propName", r.propName}, {"isCollected", r.isCollected}, {"imagePath", r.imagePath}, {"propTip", r.propTip}};
}

// What has been collected is told by isCollected in each nested prop; the level itself adds only
// its id, name and stateNum.
void to_json(json& j, const QuickSpotLevelData& r) {
  j = {{"id", r.id}, {"name", r.name}, {"stateNum", r.stateNum}, {"quickSpotPropDatas", List(r.quickSpotPropDatas)}};
}

void to_json(json& j, const DiamondGainPopupData& r) {
  j = {{"currentNum", r.currentNum}, {"maxNum", r.maxNum}, {"GetNum", r.GetNum}};
}

// The three reward states are separate keys, not an array, so a further reward needs its own field
// and its own key. AwardPopupData follows the same layout.
void to_json(json& j, const WelfarePopupData& r) {
  j = {{"incomeDoubleSecond", r.incomeDoubleSecond},
       {"gateAccelerateSecond", r.gateAccelerateSecond},
       {"adsRewardCount", r.adsRewardCount},
       {"firstRewardReceiveStatus", r.firstRewardReceiveStatus},
       {"secondRewardReceiveStatus", r.secondRewardReceiveStatus},
       {"thirdRewardReceiveStatus", r.thirdRewardReceiveStatus}};
}

void to_json(json& j, const AwardPopupData& r) {
  j = {{"receiveCount", r.receiveCount},
       {"currentStatus", r.currentStatus},
       {"startTime", r.startTime},
       {"firstRewardReceiveStatus", r.firstRewardReceiveStatus},
       {"secondRewardReceiveStatus", r.secondRewardReceiveStatus},
       {"thirdRewardReceiveStatus", r.thirdRewardReceiveStatus}};
}

void to_json(json& j, const SponsorData& r) { j = {{"coolingStartTime", r.coolingStartTime}, {"status", r.status}}; }

void to_json(json& j, const SupervisionPopupData& r) {
  j = {{"coolingStartTime", r.coolingStartTime}, {"accelerationSecond", r.accelerationSecond}};
}

void to_json(json& j, const SettingData& r) { j = {{"musicStatus", r.musicStatus}, {"soundStatus", r.soundStatus}}; }

void to_json(json& j, const RankingData& r) {
  j = {{"status", r.status}, {"rank", r.rank}, {"score", r.score}, {"likeNum", r.likeNum}};
}

void to_json(json& j, const RankingItemData& r) {
  j = {{"sid", r.sid},           {"rankIndex", r.rankIndex}, {"headImage", r.headImage},   {"nickName", r.nickName},
       {"paperNum", r.paperNum}, {"likeNum", r.likeNum},     {"likeStatus", r.likeStatus}};
}

// One key per guide: a new guide needs a line here, or its progress is absent from the JSON.
void to_json(json& j, const GuideData& r) {
  j = {{"firstEnterGameGuide", r.firstEnterGameGuide},       {"employeeSystemGuide", r.employeeSystemGuide},
       {"advertisingSystemGuide", r.advertisingSystemGuide}, {"welfareSystemGuide", r.welfareSystemGuide},
       {"ambienceSystemGuide", r.ambienceSystemGuide},       {"quickSpotSystemGuide", r.quickSpotSystemGuide},
       {"stallSystemGuide", r.stallSystemGuide},             {"cultivateSystemGuide", r.cultivateSystemGuide},
       {"mapSystemGuide", r.mapSystemGuide},                 {"hospitalitySystemGuide", r.hospitalitySystemGuide}};
}

void to_json(json& j, const PlayerData& r) {
  // Starts from an empty object, which drops whatever j held before. Indexing by key would throw
  // if j were an array or a plain value.
  j = json::object();
  j["userId"] = r.userId;
  j["userName"] = r.userName;
  j["avatarUrl"] = r.avatarUrl;
  j["isInsideAccount"] = r.isInsideAccount;
  // The assignments are unconditional, so the set of top-level keys is the same for each player.
  j["ResouceData"] = Record(r.ResouceData);
  j["mapDatas"] = List(r.mapDatas);
  j["tourisDatas"] = List(r.tourisDatas);
  j["missionData"] = Record(r.missionData);
  j["gameEventDatas"] = List(r.gameEventDatas);
  j["gameGainEventDatas"] = List(r.gameGainEventDatas);
  j["quickSpotLevelDatas"] = List(r.quickSpotLevelDatas);
  j["diamondGainPopupData"] = Record(r.diamondGainPopupData);
  j["welfarePopupData"] = Record(r.welfarePopupData);
  j["awardPopupData"] = Record(r.awardPopupData);
  j["sponsorData"] = Record(r.sponsorData);
  j["supervisionPopupData"] = Record(r.supervisionPopupData);
  j["achievementDatas"] = List(r.achievementDatas);
  // In minutes: OfflineRevenuePopup multiplies it by 60 to get the paid seconds.
  j["offlineMaxTime"] = r.offlineMaxTime;
  // Text, not a number. OfflineRevenuePopup writes it with eng::Clock::Format from local time and
  // reads it back with AwardSystem::ConvertStringToDateTime, so both have to agree on the format.
  j["offlineStartTime"] = r.offlineStartTime;
  j["settingData"] = Record(r.settingData);
  j["rankingData"] = Record(r.rankingData);
  j["rankingDatas"] = List(r.rankingDatas);
  j["totalAdNum"] = r.totalAdNum;
  j["guideData"] = Record(r.guideData);
}

}  // namespace game
