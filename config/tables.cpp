#include "config/tables.h"

namespace game::config {

// The member pointer and the header name come from one token, so they cannot drift apart.
#define IDLE_FIELD(member) FieldDesc<R>{#member, &R::member}

std::span<const FieldDesc<AchievementConfigData>> AchievementConfigData::Fields() {
  using R = AchievementConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(type),
      IDLE_FIELD(rewardTime),
      IDLE_FIELD(targetNum),
  };
  return kFields;
}

std::span<const FieldDesc<AdvertisingConfigData>> AdvertisingConfigData::Fields() {
  using R = AdvertisingConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(mapIndex),
      IDLE_FIELD(positionIndex),
      IDLE_FIELD(unlockScore),
      IDLE_FIELD(disableBgImage),
      IDLE_FIELD(availableBgImage),
  };
  return kFields;
}

std::span<const FieldDesc<AdvertisingContractConfigData>> AdvertisingContractConfigData::Fields() {
  using R = AdvertisingContractConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(mapIndex),
      IDLE_FIELD(grade),
      IDLE_FIELD(name),
      IDLE_FIELD(minute),
      IDLE_FIELD(income),
      IDLE_FIELD(ad),
      IDLE_FIELD(probability),
      IDLE_FIELD(spriteImage),
      IDLE_FIELD(sceneSpriteImage),
  };
  return kFields;
}

std::span<const FieldDesc<AmbienceConfigData>> AmbienceConfigData::Fields() {
  using R = AmbienceConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(mapIndex),
      IDLE_FIELD(positionIndex),
      IDLE_FIELD(unlockScore),
      IDLE_FIELD(unlockNeedBankNoteNum),
      IDLE_FIELD(addCrossSpeed),
      IDLE_FIELD(addFlow),
      IDLE_FIELD(spriteImage),
      IDLE_FIELD(spriteBigImage),
  };
  return kFields;
}

std::span<const FieldDesc<AudioConfigData>> AudioConfigData::Fields() {
  using R = AudioConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(comment),
      IDLE_FIELD(id),
      IDLE_FIELD(volume),
      IDLE_FIELD(path),
      IDLE_FIELD(type),
      IDLE_FIELD(isLoop),
      IDLE_FIELD(MaxNum),
      IDLE_FIELD(Interval),
  };
  return kFields;
}

std::span<const FieldDesc<AwardConfigData>> AwardConfigData::Fields() {
  using R = AwardConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(title),
      IDLE_FIELD(getNum),
      IDLE_FIELD(countDown),
      IDLE_FIELD(firstFullNum),
      IDLE_FIELD(firstRewardNum),
      IDLE_FIELD(secondFullNum),
      IDLE_FIELD(secondRewardNum),
      IDLE_FIELD(thirdFullNum),
      IDLE_FIELD(thirdRewardNum),
  };
  return kFields;
}

std::span<const FieldDesc<EmployeeConfigData>> EmployeeConfigData::Fields() {
  using R = EmployeeConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(sprite),
      IDLE_FIELD(bigSprite),
      IDLE_FIELD(mapIndex),
      IDLE_FIELD(passagewayIndex),
      IDLE_FIELD(unlockNeedScore),
      IDLE_FIELD(crossSpeedGain),
      IDLE_FIELD(upgradePrice),
  };
  return kFields;
}

std::span<const FieldDesc<EntryConfigData>> EntryConfigData::Fields() {
  using R = EntryConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(EntryProbability),
      IDLE_FIELD(EntryGain),
  };
  return kFields;
}

std::span<const FieldDesc<GameEventConfigData>> GameEventConfigData::Fields() {
  using R = GameEventConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(eventType),
      IDLE_FIELD(unlockScore),
  };
  return kFields;
}

std::span<const FieldDesc<GameGainConfigData>> GameGainConfigData::Fields() {
  using R = GameGainConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(describe),
      IDLE_FIELD(unlockScore),
      IDLE_FIELD(touristType),
      IDLE_FIELD(touristNum),
  };
  return kFields;
}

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

std::span<const FieldDesc<GateUnlockConfigData>> GateUnlockConfigData::Fields() {
  using R = GateUnlockConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(MapUnlockPrice),
      IDLE_FIELD(MapUnlockAddScore),
  };
  return kFields;
}

std::span<const FieldDesc<GateUpLevelConfigData>> GateUpLevelConfigData::Fields() {
  using R = GateUpLevelConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(GataName),
      IDLE_FIELD(Map1UpLevelPrice),
      IDLE_FIELD(Map2UpLevelPrice),
      IDLE_FIELD(Map3UpLevelPrice),
      IDLE_FIELD(Map4UpLevelPrice),
  };
  return kFields;
}

std::span<const FieldDesc<HospitalityConfigData>> HospitalityConfigData::Fields() {
  using R = HospitalityConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(mapIndex),
      IDLE_FIELD(positionIndex),
      IDLE_FIELD(unlockScore),
      IDLE_FIELD(arrangeTimes),
      IDLE_FIELD(accelerate),
      IDLE_FIELD(adReduceTime),
      IDLE_FIELD(spriteImage),
  };
  return kFields;
}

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

std::span<const FieldDesc<MapConfigData>> MapConfigData::Fields() {
  using R = MapConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(SceneName),
      IDLE_FIELD(unlockScore),
      IDLE_FIELD(SceneImagePath),
  };
  return kFields;
}

std::span<const FieldDesc<MapIncomeConfigData>> MapIncomeConfigData::Fields() {
  using R = MapIncomeConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(touristBaseValue),
      IDLE_FIELD(employeeBaseValue),
  };
  return kFields;
}

std::span<const FieldDesc<MissionConfigData>> MissionConfigData::Fields() {
  using R = MissionConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(type),
      IDLE_FIELD(rewardID),
      IDLE_FIELD(rewardNum),
      IDLE_FIELD(targetNum),
      IDLE_FIELD(targetMapIndex),
      IDLE_FIELD(targetIndex),
  };
  return kFields;
}

std::span<const FieldDesc<OfflineRevenueConfigData>> OfflineRevenueConfigData::Fields() {
  using R = OfflineRevenueConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(addNum),
  };
  return kFields;
}

std::span<const FieldDesc<QuickspotConfigData>> QuickspotConfigData::Fields() {
  using R = QuickspotConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(LevelsName),
      IDLE_FIELD(PropsIDs),
      IDLE_FIELD(sprite),
      IDLE_FIELD(needScore),
      IDLE_FIELD(tipSprite),
  };
  return kFields;
}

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

std::span<const FieldDesc<ScoreUnlockConfigData>> ScoreUnlockConfigData::Fields() {
  using R = ScoreUnlockConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(needScore),
      IDLE_FIELD(unlockType),
  };
  return kFields;
}

std::span<const FieldDesc<SponsorConfigData>> SponsorConfigData::Fields() {
  using R = SponsorConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(addNum),
  };
  return kFields;
}

std::span<const FieldDesc<StallConfigData>> StallConfigData::Fields() {
  using R = StallConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(mapIndex),
      IDLE_FIELD(positionIndex),
      IDLE_FIELD(unlockScore),
      IDLE_FIELD(unlockDiamond),
      IDLE_FIELD(earnings),
      IDLE_FIELD(spriteImage),
  };
  return kFields;
}

std::span<const FieldDesc<SupervisionConfigData>> SupervisionConfigData::Fields() {
  using R = SupervisionConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(coolingTime),
      IDLE_FIELD(accelerateTime),
      IDLE_FIELD(accelerateBuff),
  };
  return kFields;
}

std::span<const FieldDesc<TestConfigData>> TestConfigData::Fields() {
  using R = TestConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(itemId),
      IDLE_FIELD(itemNum),
  };
  return kFields;
}

std::span<const FieldDesc<TouristConfigData>> TouristConfigData::Fields() {
  using R = TouristConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(name),
      IDLE_FIELD(sprite),
      IDLE_FIELD(type),
      IDLE_FIELD(skin),
      IDLE_FIELD(unlockNeedScore),
      IDLE_FIELD(crossTime),
      IDLE_FIELD(upgradePrice),
      IDLE_FIELD(crossEarning),
      IDLE_FIELD(notShowInList),
      IDLE_FIELD(face),
      IDLE_FIELD(hair),
      IDLE_FIELD(eye),
  };
  return kFields;
}

std::span<const FieldDesc<WelfareConfigData>> WelfareConfigData::Fields() {
  using R = WelfareConfigData;
  static const FieldDesc<R> kFields[] = {
      IDLE_FIELD(id),
      IDLE_FIELD(incomeBuff),
      IDLE_FIELD(accelerateBuff),
      IDLE_FIELD(firstFullNum),
      IDLE_FIELD(firstRewardNum),
      IDLE_FIELD(secondFullNum),
      IDLE_FIELD(secondRewardNum),
      IDLE_FIELD(thirdFullNum),
      IDLE_FIELD(thirdRewardNum),
  };
  return kFields;
}

#undef IDLE_FIELD

}  // namespace game::config
