/*
 * Lists, for each table's row type, the columns to load and the limits on their values. Each
 * Fields() returns a span over its own static array of descriptors, and a descriptor joins a
 * header name, a member pointer and, where given, a Bounds. The alias R has to come first in each
 * method, because IDLE_FIELD builds FieldDesc<R> and &R::member from it. Bounds are set per
 * column; whether needed rows exist and references resolve is checked in table_rules.cpp, which
 * repeats some of the counts below.
 */
#include "config/tables.h"

namespace game::config {

// The member pointer and the header name come from one token, so they cannot drift apart. The optional
// second argument is the column's bounds: the values the game's rules allow, checked at load. This is
// the one place those bounds are written; a column without them takes any value its type converts.
#define IDLE_FIELD(member, ...) FieldDesc<R>{#member, &R::member __VA_OPT__(, ) __VA_ARGS__}

namespace {
// table_rules.cpp holds the same number as an int and asks for rows on each map up to it, so the
// two must change together: with 5 there and 4 here, a row for map 5 would be demanded but out of
// bounds.
constexpr double kMaps = 4;            // the park's maps; a map index selects one of them (1-based)
constexpr double kGatesPerMap = 8;     // gate positions, and the employee that serves each
// This and the next constant have counterparts in table_rules.cpp, kPlacesPerMap and
// kEnvironmentPerMap, which must stay equal to them.
constexpr double kSlotsPerMap = 4;     // boards, stalls and greeting posts of one map
constexpr double kAmbiencePerMap = 8;  // environment items of one map, one per lane
constexpr double kMiniGameTarget = 10; // a tourist mission's mark of a mini-game tourist
constexpr std::size_t kAmbienceLevels = 5;
constexpr std::size_t kAdBoards = 4;   // a contract's income is chosen by the unlocked boards, 1 to 4
constexpr Bounds kCount = AtLeast(0);  // amounts, prices, earnings, times, scores: never negative
// Both ends are valid maps: 1 and 4 pass, 0 and 5 are outside.
constexpr Bounds kMap = InRange(1, kMaps);
constexpr Bounds kPercent = InRange(0, 100);
}  // namespace

std::span<const FieldDesc<AchievementConfigData>> AchievementConfigData::Fields() {
  using R = AchievementConfigData;
  // Static because the returned span only points at the array, which must outlive the call. It is
  // built on the first call and shared by later ones.
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(type),
      IDLE_FIELD(rewardTime, kCount),
      IDLE_FIELD(targetNum, kCount),
  };
  return kFields;
}

// mapIndex and positionIndex together name a board's place. The bounds limit each number alone;
// that the 16 pairs of map 1 to 4 and position 1 to 4 are present is checked by Places() in
// table_rules.cpp.
std::span<const FieldDesc<AdvertisingConfigData>> AdvertisingConfigData::Fields() {
  using R = AdvertisingConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(mapIndex, kMap),
      IDLE_FIELD(positionIndex, InRange(1, kSlotsPerMap)),
      IDLE_FIELD(unlockScore, kCount),
      IDLE_FIELD(disableBgImage),
      IDLE_FIELD(availableBgImage),
  };
  return kFields;
}

// income is a list tied to the four boards, for example "10|20|30|40". probability is limited
// within its own row; no sum over the contracts of a map or grade is checked here.
std::span<const FieldDesc<AdvertisingContractConfigData>> AdvertisingContractConfigData::Fields() {
  using R = AdvertisingContractConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(mapIndex, kMap),
      IDLE_FIELD(grade),
      IDLE_FIELD(name),
      IDLE_FIELD(minute, kCount),
      IDLE_FIELD(income, kCount.Elements(kAdBoards)),
      IDLE_FIELD(ad),
      IDLE_FIELD(probability, kPercent),
      IDLE_FIELD(spriteImage),
      IDLE_FIELD(sceneSpriteImage),
  };
  return kFields;
}

// The three list columns share kAmbienceLevels, so a change of the level count affects them
// together. The rows are found in two ways: Places() looks them up by id, while missions of type 7
// are matched by mapIndex and positionIndex, so both must stay right when a row moves.
std::span<const FieldDesc<AmbienceConfigData>> AmbienceConfigData::Fields() {
  using R = AmbienceConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(mapIndex, kMap),
      IDLE_FIELD(positionIndex, InRange(1, kAmbiencePerMap)),
      IDLE_FIELD(unlockScore, kCount),
      IDLE_FIELD(unlockNeedBankNoteNum, kCount.Elements(kAmbienceLevels)),
      IDLE_FIELD(addCrossSpeed, kPercent.Elements(kAmbienceLevels)),
      IDLE_FIELD(addFlow, kPercent.Elements(kAmbienceLevels)),
      IDLE_FIELD(spriteImage),
      IDLE_FIELD(spriteBigImage),
  };
  return kFields;
}

// The id is a name here, not a number: Ids() in table_rules.cpp asks for rows such as
// "UIButtonClick". Renaming a sound means changing that list as well.
std::span<const FieldDesc<AudioConfigData>> AudioConfigData::Fields() {
  using R = AudioConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(comment),
      IDLE_FIELD(id),
      IDLE_FIELD(volume, kPercent),
      IDLE_FIELD(path),
      IDLE_FIELD(type),
      IDLE_FIELD(isLoop),
      IDLE_FIELD(MaxNum, InRange(0, 100)),  // sound sources made at start-up, per row
      IDLE_FIELD(Interval, kCount),
  };
  return kFields;
}

// The first, second and third pairs are bounded column by column. Nothing here compares them, so
// an order such as first below second below third is not enforced by this list.
std::span<const FieldDesc<AwardConfigData>> AwardConfigData::Fields() {
  using R = AwardConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(title),
      IDLE_FIELD(getNum, kCount),
      IDLE_FIELD(countDown, kCount),
      IDLE_FIELD(firstFullNum, kCount),
      IDLE_FIELD(firstRewardNum, kCount),
      IDLE_FIELD(secondFullNum, kCount),
      IDLE_FIELD(secondRewardNum, kCount),
      IDLE_FIELD(thirdFullNum, kCount),
      IDLE_FIELD(thirdRewardNum, kCount),
  };
  return kFields;
}

// A mission of type 4 finds its employee by mapIndex and passagewayIndex, matched against its
// targetMapIndex and targetIndex. Places() asks for one row per pair, 4 times 8 or 32 in total.
std::span<const FieldDesc<EmployeeConfigData>> EmployeeConfigData::Fields() {
  using R = EmployeeConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(sprite),
      IDLE_FIELD(bigSprite),
      IDLE_FIELD(mapIndex, kMap),
      IDLE_FIELD(passagewayIndex, InRange(1, kGatesPerMap)),
      IDLE_FIELD(unlockNeedScore, kCount),
      IDLE_FIELD(crossSpeedGain, kPercent),
      IDLE_FIELD(upgradePrice, kCount),
  };
  return kFields;
}

// The element counts 2 and 3 belong to these columns alone, so they are written in place. The
// percent range applies to the elements, as in "20|50" for EntryProbability.
std::span<const FieldDesc<EntryConfigData>> EntryConfigData::Fields() {
  using R = EntryConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(EntryProbability, kPercent.Elements(2)),
      IDLE_FIELD(EntryGain, kPercent.Elements(3)),
  };
  return kFields;
}

// eventType carries no bounds, so a new kind loads without a change here. Ids() needs the rows
// 1001 to 1006.
std::span<const FieldDesc<GameEventConfigData>> GameEventConfigData::Fields() {
  using R = GameEventConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(eventType),
      IDLE_FIELD(unlockScore, kCount),
  };
  return kFields;
}

// touristType lists tourist ids. Bounds cannot tell whether such an id exists, so References() in
// table_rules.cpp looks up each one in the tourist table.
std::span<const FieldDesc<GameGainConfigData>> GameGainConfigData::Fields() {
  using R = GameGainConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(describe),
      IDLE_FIELD(unlockScore, kCount),
      IDLE_FIELD(touristType),
      IDLE_FIELD(touristNum, kCount),
  };
  return kFields;
}

// The macro turns the member's spelling into the header name, so "Postion" is part of the file
// format: correcting it in the struct means correcting the table header too.
std::span<const FieldDesc<GateConfigData>> GateConfigData::Fields() {
  using R = GateConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(GateOnePostion),
      IDLE_FIELD(GateTwoPostion),
      IDLE_FIELD(GateThreePostion),
      IDLE_FIELD(GateFourPostion),
      IDLE_FIELD(GateFivePostion),
      IDLE_FIELD(GateSixPostion),
      IDLE_FIELD(GateSevenPostion),
      IDLE_FIELD(GateEightPostion),
  };
  return kFields;
}

// The maps are columns here and the devices are rows, with ids 1 to 8 required by Ids(). Another
// map therefore needs new members and new entries in this list, not new rows.
std::span<const FieldDesc<GateDeviceConfigData>> GateDeviceConfigData::Fields() {
  using R = GateDeviceConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(Map1GatePartName),
      IDLE_FIELD(Map2GatePartName),
      IDLE_FIELD(Map3GatePartName),
      IDLE_FIELD(Map4GatePartName),
      IDLE_FIELD(Map1GatePartImage),
      IDLE_FIELD(Map2GatePartImage),
      IDLE_FIELD(Map3GatePartImage),
      IDLE_FIELD(Map4GatePartImage),
  };
  return kFields;
}

// The columns run to Map6 and do not follow kMaps; changing that constant leaves this list as it
// is.
std::span<const FieldDesc<GateLevelPartConfigData>> GateLevelPartConfigData::Fields() {
  using R = GateLevelPartConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(Map1GatePartImagePath),
      IDLE_FIELD(Map2GatePartImagePath),
      IDLE_FIELD(Map3GatePartImagePath),
      IDLE_FIELD(Map4GatePartImagePath),
      IDLE_FIELD(Map5GatePartImagePath),
      IDLE_FIELD(Map6GatePartImagePath),
  };
  return kFields;
}

// Some of these names also occur in GateDeviceConfigData. R keeps them apart, as each pointer
// refers to the member of its own struct.
std::span<const FieldDesc<GateNameConfigData>> GateNameConfigData::Fields() {
  using R = GateNameConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(Map1GatePartName),
      IDLE_FIELD(Map2GatePartName),
      IDLE_FIELD(Map3GatePartName),
      IDLE_FIELD(Map4GatePartName),
  };
  return kFields;
}

// The names follow no single pattern (MapOneGatePosition, MapTwoGatePostion, MapThreePostion), so
// headers cannot be derived from a map number and have to match letter for letter.
std::span<const FieldDesc<GatePositionConfigData>> GatePositionConfigData::Fields() {
  using R = GatePositionConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(MapOneGatePosition),
      IDLE_FIELD(MapTwoGatePostion),
      IDLE_FIELD(MapThreePostion),
      IDLE_FIELD(MapFourPostion),
      IDLE_FIELD(MapFivePostion),
      IDLE_FIELD(MapSixPostion),
  };
  return kFields;
}

// With no bounds given, a cell is limited here only by what its member's type can convert.
std::span<const FieldDesc<GateUnlockConfigData>> GateUnlockConfigData::Fields() {
  using R = GateUnlockConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(MapUnlockPrice),
      IDLE_FIELD(MapUnlockAddScore),
  };
  return kFields;
}

// One row per gate, ids 1 to 8, with a price column for each map: the price for gate 3 on map 2
// stands in row "3", column Map2UpLevelPrice.
std::span<const FieldDesc<GateUpLevelConfigData>> GateUpLevelConfigData::Fields() {
  using R = GateUpLevelConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(GataName),
      IDLE_FIELD(Map1UpLevelPrice, kCount),
      IDLE_FIELD(Map2UpLevelPrice, kCount),
      IDLE_FIELD(Map3UpLevelPrice, kCount),
      IDLE_FIELD(Map4UpLevelPrice, kCount),
  };
  return kFields;
}

// The place is limited as for the advertising boards, and 16 rows are needed likewise.
// arrangeTimes and adReduceTime are bounded separately and not compared with each other.
std::span<const FieldDesc<HospitalityConfigData>> HospitalityConfigData::Fields() {
  using R = HospitalityConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(mapIndex, kMap),
      IDLE_FIELD(positionIndex, InRange(1, kSlotsPerMap)),
      IDLE_FIELD(unlockScore, kCount),
      IDLE_FIELD(arrangeTimes, kCount),
      IDLE_FIELD(accelerate, kPercent),
      IDLE_FIELD(adReduceTime, kCount),
      IDLE_FIELD(spriteImage),
  };
  return kFields;
}

// The rewardID of a mission is looked up among these ids, so removing an item breaks the missions
// that give it. The ids 1000, 1001 and 1002 are needed in any case.
std::span<const FieldDesc<ItemConfigData>> ItemConfigData::Fields() {
  using R = ItemConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(itemName),
      IDLE_FIELD(describe),
      IDLE_FIELD(sprite),
      IDLE_FIELD(bigSprite),
  };
  return kFields;
}

// The id is the map number as text, "1" to "4", which other tables write as a numeric mapIndex. It
// has no bounds here; Ids() looks for the four rows.
std::span<const FieldDesc<MapConfigData>> MapConfigData::Fields() {
  using R = MapConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(SceneName),
      IDLE_FIELD(unlockScore, kCount),
      IDLE_FIELD(SceneImagePath),
  };
  return kFields;
}

// The id is a count of tourist types and starts at "0", so adding a counted tourist calls for one
// more row at the end.
std::span<const FieldDesc<MapIncomeConfigData>> MapIncomeConfigData::Fields() {
  using R = MapIncomeConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(touristBaseValue, kCount),
      IDLE_FIELD(employeeBaseValue, kCount),
  };
  return kFields;
}

// Both target ranges start at 0, unlike kMap, and targetIndex reaches 10 because one column serves
// different mission types. The range is thus wider than a single type allows: type 4 with
// targetIndex 9 passes here, but References() finds no employee at gate 9 and reports it.
std::span<const FieldDesc<MissionConfigData>> MissionConfigData::Fields() {
  using R = MissionConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(type),
      IDLE_FIELD(rewardID),
      IDLE_FIELD(rewardNum, kCount),
      IDLE_FIELD(targetNum, kCount),
      IDLE_FIELD(targetMapIndex, InRange(0, kMaps)),
      IDLE_FIELD(targetIndex, InRange(0, kMiniGameTarget)),
  };
  return kFields;
}

std::span<const FieldDesc<OfflineRevenueConfigData>> OfflineRevenueConfigData::Fields() {
  using R = OfflineRevenueConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(addNum, kCount),
  };
  return kFields;
}

// PropsIDs is a list of ids from the prop table, checked by References() and not by bounds. The
// levels 1001 to 1004 must be present.
std::span<const FieldDesc<QuickspotConfigData>> QuickspotConfigData::Fields() {
  using R = QuickspotConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(LevelsName),
      IDLE_FIELD(PropsIDs),
      IDLE_FIELD(sprite),
      IDLE_FIELD(needScore, kCount),
      IDLE_FIELD(tipSprite),
  };
  return kFields;
}

// The id is what the PropsIDs of a level names, so a changed id has to be changed in those lists
// too.
std::span<const FieldDesc<QuickspotPropConfigData>> QuickspotPropConfigData::Fields() {
  using R = QuickspotPropConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(propName),
      IDLE_FIELD(imagePath),
      IDLE_FIELD(propTip),
  };
  return kFields;
}

// Ids() searches this table by unlockType and wants a row for each value in its kFeatureTypes. A
// value outside that list raises no finding, neither there nor here.
std::span<const FieldDesc<ScoreUnlockConfigData>> ScoreUnlockConfigData::Fields() {
  using R = ScoreUnlockConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(needScore, kCount),
      IDLE_FIELD(unlockType),
  };
  return kFields;
}

// The columns equal those of OfflineRevenueConfigData, but a descriptor is bound to its row type
// through R, so the two arrays cannot be shared.
std::span<const FieldDesc<SponsorConfigData>> SponsorConfigData::Fields() {
  using R = SponsorConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(addNum, kCount),
  };
  return kFields;
}

// unlockScore and unlockDiamond may both be 0 as far as the bounds go. The place needs one row for
// each of four positions on four maps.
std::span<const FieldDesc<StallConfigData>> StallConfigData::Fields() {
  using R = StallConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(mapIndex, kMap),
      IDLE_FIELD(positionIndex, InRange(1, kSlotsPerMap)),
      IDLE_FIELD(unlockScore, kCount),
      IDLE_FIELD(unlockDiamond, kCount),
      IDLE_FIELD(earnings, kCount),
      IDLE_FIELD(spriteImage),
  };
  return kFields;
}

// The two times may not be negative, while accelerateBuff is left to its type's conversion.
std::span<const FieldDesc<SupervisionConfigData>> SupervisionConfigData::Fields() {
  using R = SupervisionConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(coolingTime, kCount),
      IDLE_FIELD(accelerateTime, kCount),
      IDLE_FIELD(accelerateBuff),
  };
  return kFields;
}

// table_rules.cpp asks nothing of this table, so an absent row goes unreported there.
std::span<const FieldDesc<TestConfigData>> TestConfigData::Fields() {
  using R = TestConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(itemId),
      IDLE_FIELD(itemNum),
  };
  return kFields;
}

// Other tables name these ids in a mission's targetNum (type 6) and in touristType. notShowInList
// has a side effect: a row with any value but 1 is counted in Ids(), so switching one from 1 to 0
// raises the number of MapIncomeConfig rows needed by one.
std::span<const FieldDesc<TouristConfigData>> TouristConfigData::Fields() {
  using R = TouristConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(sprite),
      IDLE_FIELD(type),
      IDLE_FIELD(skin),
      IDLE_FIELD(unlockNeedScore, kCount),
      IDLE_FIELD(crossTime, kCount),
      IDLE_FIELD(upgradePrice, kCount),
      IDLE_FIELD(crossEarning, kCount),
      IDLE_FIELD(notShowInList),
      IDLE_FIELD(face),
      IDLE_FIELD(hair),
      IDLE_FIELD(eye),
  };
  return kFields;
}

// The three pairs are bounded as in AwardConfigData, each column for itself. The two buffs have no
// range, so a negative value is not refused by bounds.
std::span<const FieldDesc<WelfareConfigData>> WelfareConfigData::Fields() {
  using R = WelfareConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(incomeBuff),
      IDLE_FIELD(accelerateBuff),
      IDLE_FIELD(firstFullNum, kCount),
      IDLE_FIELD(firstRewardNum, kCount),
      IDLE_FIELD(secondFullNum, kCount),
      IDLE_FIELD(secondRewardNum, kCount),
      IDLE_FIELD(thirdFullNum, kCount),
      IDLE_FIELD(thirdRewardNum, kCount),
  };
  return kFields;
}

#undef IDLE_FIELD

}  // namespace game::config
