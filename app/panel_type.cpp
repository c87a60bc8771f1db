/*
 * Holds the fixed table that describes every panel and answers lookups by type. PanelInfo does the
 * range check and the indexing; PanelName and PanelPrefabPath go through it, so a bad type throws
 * out_of_range from all three. The table is constant, so lookups need no set-up and can run at any
 * time, from any thread.
 */
#include "app/panel_type.h"

#include <array>
#include <stdexcept>

namespace game {
namespace {
using P = PanelType;
// The row position is the lookup key: row i must describe the type with value i. The type column
// is not compared at lookup, so swapped rows would quietly hand out the wrong template. Too many
// rows fail to compile, but too few leave empty ones at the end with null names, which would break
// code that makes a string from them. Directory is not always the panel's own name, since related
// panels share one: AgreementPopup, PrivacyPopup and SettingTipPopup sit under SettingPopup.
constexpr std::array<PanelTypeInfo, kPanelTypeCount> kPanels = {{
    {P::TipsPanel, "TipsPanel", "Panel", "TipsPanel", false},
    {P::MaskPopup, "MaskPopup", "Popup", "CommonPopup", false},
    {P::LoginMaskPopup, "LoginMaskPopup", "Popup", "CommonPopup", false},
    {P::TipMaskPopup, "TipMaskPopup", "Popup", "CommonPopup", false},
    {P::ExitMaskPopup, "ExitMaskPopup", "Popup", "CommonPopup", false},
    {P::FPSMaskPopup, "FPSMaskPopup", "Popup", "CommonPopup", false},
    {P::GameOverPopup, "GameOverPopup", "Popup", "CommonPopup", false},
    {P::LoginPanel, "LoginPanel", "Panel", "LoginPanel", false},
    {P::AgreementPopup, "AgreementPopup", "Popup", "SettingPopup", true},
    {P::PrivacyPopup, "PrivacyPopup", "Popup", "SettingPopup", true},
    {P::AgeAppropriateTipPopup, "AgeAppropriateTipPopup", "Panel", "LoginPanel", true},
    {P::MainPanel, "MainPanel", "Panel", "MainPanel", false},
    {P::DevicePopup, "DevicePopup", "Popup", "DevicePopup", true},
    {P::DeviceUnlockPopup, "DeviceUnlockPopup", "Popup", "DevicePopup", true},
    {P::AdvertisingPopup, "AdvertisingPopup", "Popup", "AdvertisingPopup", true},
    {P::AdvertisingUnlockPopup, "AdvertisingUnlockPopup", "Popup", "AdvertisingPopup", true},
    {P::AdvertisingInvestmentPopup, "AdvertisingInvestmentPopup", "Popup", "AdvertisingPopup", true},
    {P::AmbiencePopup, "AmbiencePopup", "Popup", "AmbiencePopup", true},
    {P::AmbienceUnlockPopup, "AmbienceUnlockPopup", "Popup", "AmbiencePopup", true},
    {P::StallPopup, "StallPopup", "Popup", "StallPopup", true},
    {P::HospitalityPopup, "HospitalityPopup", "Popup", "HospitalityPopup", true},
    {P::TouristChartPopup, "TouristChartPopup", "Popup", "TouristChartPopup", true},
    {P::EmployeePopup, "EmployeePopup", "Popup", "EmployeePopup", true},
    {P::CultivatePopup, "CultivatePopup", "Popup", "CultivatePopup", true},
    {P::CultivateSubPopup, "CultivateSubPopup", "Popup", "CultivatePopup", true},
    {P::EntryTipPopup, "EntryTipPopup", "Popup", "CultivatePopup", true},
    {P::MapPopup, "MapPopup", "Popup", "MapPopup", true},
    {P::SponsorPopup, "SponsorPopup", "Popup", "SponsorPopup", true},
    {P::DiamondGainPopup, "DiamondGainPopup", "Popup", "DiamondGainPopup", true},
    {P::LevelPopup, "LevelPopup", "Popup", "LevelPopup", false},
    {P::LevelTipPopup, "LevelTipPopup", "Popup", "LevelPopup", true},
    {P::LevelGetItemPopup, "LevelGetItemPopup", "Popup", "LevelPopup", true},
    {P::GameEventPopup, "GameEventPopup", "Popup", "GameEventPopup", true},
    {P::ReconnectionPopup, "ReconnectionPopup", "Popup", "ReconnectionPopup", false},
    {P::WelfarePopup, "WelfarePopup", "Popup", "WelfarePopup", true},
    {P::AwardPopup, "AwardPopup", "Popup", "AwardPopup", true},
    {P::SupervisionPopup, "SupervisionPopup", "Popup", "SupervisionPopup", true},
    {P::AchievementPopup, "AchievementPopup", "Popup", "AchievementPopup", true},
    {P::OfflineRevenuePopup, "OfflineRevenuePopup", "Popup", "AchievementPopup", true},
    {P::LevelSelectPopup, "LevelSelectPopup", "Popup", "LevelPopup", true},
    {P::TouristGetPopup, "TouristGetPopup", "Popup", "TouristChartPopup", true},
    {P::EmployeeGetPopup, "EmployeeGetPopup", "Popup", "EmployeePopup", true},
    {P::SettingPopup, "SettingPopup", "Popup", "SettingPopup", true},
    {P::GateCrossPopup, "GateCrossPopup", "Popup", "GateCrossPopup", false},
    {P::SettingTipPopup, "SettingTipPopup", "Popup", "SettingPopup", true},
    {P::RankingPopup, "RankingPopup", "Popup", "RankingPopup", true},
    {P::MissionPopup, "MissionPopup", "Popup", "MissionPopup", true},
    {P::HugeDiamondsPopup, "HugeDiamondsPopup", "Popup", "HugeDiamondsPopup", true},
    {P::GameGainPopup, "GameGainPopup", "Popup", "GameGainPopup", true},
    {P::NoticePopup, "NoticePopup", "Popup", "NoticePopup", false},
    {P::GameEventTempPopup, "GameEventTempPopup", "Popup", "GameEventPopup", true},
    {P::GuideMaskPopup, "GuideMaskPopup", "Popup", "GuidPopups", false},
}};
}  // namespace

// Returns a reference into the constant table, so callers may keep it for the whole run.
const PanelTypeInfo& PanelInfo(PanelType type) {
  // The cast to an unsigned type lets one comparison catch both ends: -1 becomes a huge index and
  // fails the check like 52 does. The message prints the signed number, so it still shows -1.
  const auto i = static_cast<size_t>(type);
  if (i >= kPanels.size()) throw std::out_of_range("no panel type " + std::to_string(static_cast<int>(type)));
  return kPanels[i];
}
// The pointer is to a string literal and never needs freeing.
const char* PanelName(PanelType type) { return PanelInfo(type).name; }
std::string PanelPrefabPath(PanelType type) {
  const auto& p = PanelInfo(type);
  // The leading std::string makes each + join text, as two plain char pointers cannot be added.
  // AgreementPopup gives "Assets/HotUpdate/Prefabs/Popup/SettingPopup/AgreementPopup.prefab".
  return std::string("Assets/HotUpdate/Prefabs/") + p.folder + "/" + p.directory + "/" + p.name + ".prefab";
}

}  // namespace game
