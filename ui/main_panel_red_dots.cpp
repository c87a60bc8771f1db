/*
 * Decides which red dots the main screen shows and switches the dot objects on or off. The red_dot
 * rules answer yes or no from the player's data, some with the help of config tables or of the
 * award, welfare, tourist and ranking systems. Each RedDotShow method runs one rule through Rule,
 * which supplies the current player, and hands the answer to SetDot. No answer is cached here, so
 * a dot is as fresh as the last call of its method.
 */
#include "ui/main_panel_red_dots.h"

#include "config/config_service.h"
#include "economy/award_system.h"
#include "economy/data_manager.h"
#include "economy/progress_ui.h"
#include "economy/welfare_system.h"
#include "net/ranking_system.h"
#include "park/touris_system.h"
#include "ui/main_panel.h"

namespace game::red_dot {

namespace {

// The rule over every unlocked map, in list order.
template <class Rule>
bool AnyUnlockedMap(const PlayerData& pd, Rule rule) {
  // The rule takes the resources by reference, so a missing record has to end the search before
  // the loop.
  if (!pd.ResouceData) return false;
  for (const auto& m : pd.mapDatas)
    if (m && m->isUnlock && rule(*m, *pd.ResouceData)) return true;
  return false;
}

}  // namespace

bool Tourist(const PlayerData& pd) {
  // Exists is asked before Instance, so a call without the config service gets a null table and
  // ends in false.
  const auto* table = ConfigService::Exists() ? ConfigService::Instance().touristConfig.get() : nullptr;
  // An empty list is a player with no type yet: the first normal type may be unlockable.
  if (!pd.ResouceData || !table) return false;
  const BaseResourceData& res = *pd.ResouceData;
  // Counts the records with notShowList 0; after the loop it is the index of the next normal type
  // to unlock.
  size_t listed = 0;
  for (const auto& t : pd.tourisDatas) {
    if (!t) continue;
    // Counted before the table lookup, so a record without a row still moves the index on.
    if (t->notShowList == 0) ++listed;
    const auto* row = table->GetDataByID(t->id);
    if (!row) continue;
    // With 5 crossTime entries, level 3 can still rise (3 < 4) and level 4 cannot. The signed
    // casts matter for an empty list: it gives -1 and no level passes, where an unsigned size
    // would wrap to a huge limit.
    if (static_cast<int64_t>(t->level) < static_cast<int64_t>(row->crossTime.size()) - 1 &&
        res.diamondNum >= t->lvelUpNeedDiamond)
      return true;
  }
  // With as many records as table rows, no type is left to unlock. Records left out of the count
  // above are included here.
  if (pd.tourisDatas.size() >= table->GetDataList().size()) return false;
  const auto& normal = TourisSystem::Instance().normalTouristConfigDatas;
  // With two counted records the candidate is normal[2]. The size test comes first to keep that
  // index in range.
  return listed < normal.size() && res.scoreNum >= normal[listed]->unlockNeedScore;
}

bool Achievement(const PlayerData& pd) {
  for (const auto& a : pd.achievementDatas)
    if (a && a->isFinish && a->type != 0) return true;
  return false;
}

// For these six, one qualifying unlocked map is enough, and locked maps are never put to the rule.
bool Device(const PlayerData& pd) { return AnyUnlockedMap(pd, DeviceOnMap); }
bool Advertising(const PlayerData& pd) { return AnyUnlockedMap(pd, AdvertisingOnMap); }
bool Ambience(const PlayerData& pd) { return AnyUnlockedMap(pd, AmbienceOnMap); }
bool Stall(const PlayerData& pd) { return AnyUnlockedMap(pd, StallOnMap); }
bool Hospitality(const PlayerData& pd) { return AnyUnlockedMap(pd, HospitalityOnMap); }
bool Employee(const PlayerData& pd) { return AnyUnlockedMap(pd, EmployeeOnMap); }

bool Award(const PlayerData& pd) { return pd.awardPopupData && AwardSystem::Instance().RedDotShown(); }
bool Welfare(const PlayerData& pd) { return pd.welfarePopupData && WelfareSystem::Instance().RedDotShown(); }

bool Level(const PlayerData& pd) {
  const auto* table = ConfigService::Exists() ? ConfigService::Instance().quickspotConfig.get() : nullptr;
  if (!pd.ResouceData || !table) return false;
  for (const auto& l : pd.quickSpotLevelDatas) {
    if (!l || l->stateNum != 0) continue;
    const auto* row = table->GetDataByID(l->id);
    // Reaching the score exactly is enough: a needScore of 300 lights the dot at 300.
    if (row && row->needScore <= pd.ResouceData->scoreNum) return true;
  }
  return false;
}

bool MapIcon(const PlayerData& pd) {
  if (!pd.ResouceData) return false;
  // The reverse of AnyUnlockedMap: here only maps that are still locked count.
  for (const auto& m : pd.mapDatas)
    if (m && !m->isUnlock && m->unlockScore <= pd.ResouceData->scoreNum) return true;
  return false;
}

bool Ranking(const PlayerData&) {
  const auto& rs = RankingSystem::Instance();
  if (!rs.rankingUserList) return false;
  // A list of 10 keeps the dot on up to 8 likes and turns it off at 9. Signed arithmetic makes an
  // empty list compare with -1, which gives no dot.
  return static_cast<int64_t>(rs.likedSidList.size()) < static_cast<int64_t>(rs.rankingUserList->size()) - 1;
}

}  // namespace game::red_dot

namespace game {

namespace {
// Evaluates a rule for the current player (no player: no dot).
bool Rule(bool (*rule)(const PlayerData&)) {
  PlayerData* pd = Player();
  return pd && rule(*pd);
}
}  // namespace

void MainPanel::SetDot(eng::Component* dot, bool on) {
  if (dot) dot->gameObject()->SetActive(on);
}

void MainPanel::SetDot(eng::Transform* dot, bool on) {
  if (dot) dot->gameObject()->SetActive(on);
}

void MainPanel::TouristRedDotShow() { SetDot(touristRedDot, Rule(red_dot::Tourist)); }
void MainPanel::AchievementRedDotShow() { SetDot(achievementRedDot, Rule(red_dot::Achievement)); }
void MainPanel::DeviceRedDotShow() { SetDot(deviceRedDot, Rule(red_dot::Device)); }
void MainPanel::AdvertisingRedDotShow() { SetDot(advertisingRedDot, Rule(red_dot::Advertising)); }
// The field names differ from the rule names in places: Ambience drives environmentRedDot, Stall
// boothRedDot and Hospitality welcomeRedDot.
void MainPanel::AmbienceRedDotShow() { SetDot(environmentRedDot, Rule(red_dot::Ambience)); }
void MainPanel::StallRedDotShow() { SetDot(boothRedDot, Rule(red_dot::Stall)); }
void MainPanel::HospitalityRedDotShow() { SetDot(welcomeRedDot, Rule(red_dot::Hospitality)); }
void MainPanel::AwardRedDotShow() { SetDot(awardRedDot, Rule(red_dot::Award)); }
void MainPanel::WelfareRedDotShow() { SetDot(welfareRedDot, Rule(red_dot::Welfare)); }
void MainPanel::LevelRedDotShow() { SetDot(levelRedDot, Rule(red_dot::Level)); }
void MainPanel::EmployeeRedDotShow() { SetDot(employeeRedDot, Rule(red_dot::Employee)); }
void MainPanel::MapIconRedDotShow() { SetDot(mapIconRedDot, Rule(red_dot::MapIcon)); }
void MainPanel::RankingRedDotShow() { SetDot(rankingRedDot, Rule(red_dot::Ranking)); }

}  // namespace game
