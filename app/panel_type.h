/*
 * Numbers the game's panels and declares lookups from a number to the panel's name, template path
 * and pop-in flag. The numbers double as table positions, so the enum, the count and the table
 * must change together.
 */
#pragma once
#include <cstdint>
#include <string>

namespace game {

// Values run from 0 without gaps, because lookups index by them and the component registration
// loops over them. Add new types at the end and give each a table row at the same position.
enum class PanelType : int32_t {
  TipsPanel = 0, MaskPopup = 1, LoginMaskPopup = 2, TipMaskPopup = 3, ExitMaskPopup = 4, FPSMaskPopup = 5,
  GameOverPopup = 6, LoginPanel = 7, AgreementPopup = 8, PrivacyPopup = 9, AgeAppropriateTipPopup = 10,
  MainPanel = 11, DevicePopup = 12, DeviceUnlockPopup = 13, AdvertisingPopup = 14, AdvertisingUnlockPopup = 15,
  AdvertisingInvestmentPopup = 16, AmbiencePopup = 17, AmbienceUnlockPopup = 18, StallPopup = 19,
  HospitalityPopup = 20, TouristChartPopup = 21, EmployeePopup = 22, CultivatePopup = 23, CultivateSubPopup = 24,
  EntryTipPopup = 25, MapPopup = 26, SponsorPopup = 27, DiamondGainPopup = 28, LevelPopup = 29,
  LevelTipPopup = 30, LevelGetItemPopup = 31, GameEventPopup = 32, ReconnectionPopup = 33, WelfarePopup = 34,
  AwardPopup = 35, SupervisionPopup = 36, AchievementPopup = 37, OfflineRevenuePopup = 38,
  LevelSelectPopup = 39, TouristGetPopup = 40, EmployeeGetPopup = 41, SettingPopup = 42, GateCrossPopup = 43,
  SettingTipPopup = 44, RankingPopup = 45, MissionPopup = 46, HugeDiamondsPopup = 47, GameGainPopup = 48,
  NoticePopup = 49, GameEventTempPopup = 50, GuideMaskPopup = 51,
};
// Must stay one above the highest value, now 51; it sizes the table and bounds that loop.
constexpr int kPanelTypeCount = 52;

struct PanelTypeInfo {
  PanelType type;
  const char* name;
  const char* folder;
  const char* directory;
  bool popIn;
};

// Every panel type with where its template lives and whether showing it plays the pop-in.
const PanelTypeInfo& PanelInfo(PanelType type);
// Also the name under which the panel's component is registered. Throws out_of_range for an
// unknown type.
const char* PanelName(PanelType type);
// "Assets/HotUpdate/Prefabs/" + folder + "/" + directory + "/" + name + ".prefab"
std::string PanelPrefabPath(PanelType type);

}  // namespace game
