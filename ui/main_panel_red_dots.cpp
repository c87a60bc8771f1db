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

constexpr int32_t kAmbienceTopLevel = 5;
constexpr int32_t kStallTopLevel = 6;

template <class Table>
const Table* TableOf(const std::unique_ptr<Table>& t) {
  return t.get();
}

const ConfigService* Config() { return ConfigService::Exists() ? &ConfigService::Instance() : nullptr; }

// The entry at the index, or the last one past the end; false for an empty list or a negative index.
bool EntryOrLast(const std::vector<int32_t>& list, int32_t index, int32_t& out) {
  if (list.empty() || index < 0) return false;
  out = static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : list.back();
  return true;
}

// The rule over every unlocked map, in list order.
template <class Rule>
bool AnyUnlockedMap(const PlayerData& pd, Rule rule) {
  if (!pd.ResouceData) return false;
  for (const auto& m : pd.mapDatas)
    if (m && m->isUnlock && rule(*m, *pd.ResouceData)) return true;
  return false;
}

}  // namespace

bool DeviceOnMap(const MapData& map, const BaseResourceData& res) {
  for (const auto& gate : map.gateDatas) {
    if (!gate || gate->status == 0) continue;
    for (const auto& d : gate->deviceItemDatas)
      if (d && d->status != 1 && res.bankNoteNum >= d->upgradePrice) return true;
  }
  return false;
}

bool AdvertisingOnMap(const MapData& map, const BaseResourceData& res) {
  const ConfigService* cs = Config();
  const auto* table = cs ? TableOf(cs->advertisingConfig) : nullptr;
  for (const auto& b : map.advertisingDatas) {
    if (!b || b->status == 0) continue;
    if (b->status == 2 && !b->IsContract) return true;
    if (b->status != 1 || !table) continue;
    const auto* row = table->GetDataByID(b->id);
    if (row && res.scoreNum >= row->unlockScore) return true;
  }
  return false;
}

bool AmbienceOnMap(const MapData& map, const BaseResourceData& res) {
  const ConfigService* cs = Config();
  const auto* table = cs ? TableOf(cs->ambienceConfig) : nullptr;
  if (!table) return false;
  for (const auto& a : map.ambienceDatas) {
    if (!a || a->status == 0 || a->level >= kAmbienceTopLevel) continue;
    const auto* row = table->GetDataByID(a->id);
    if (!row) continue;
    if (a->status == 1 && res.scoreNum >= row->unlockScore) return true;
    // The next level's price: the entry at the level (the last one from the top level on).
    int32_t price = 0;
    if (a->status == 2 && EntryOrLast(row->unlockNeedBankNoteNum, a->level, price) && res.bankNoteNum >= price)
      return true;
  }
  return false;
}

bool StallOnMap(const MapData& map, const BaseResourceData& res) {
  const ConfigService* cs = Config();
  const auto* table = cs ? TableOf(cs->stallConfig) : nullptr;
  if (!table) return false;
  for (const auto& s : map.stallDatas) {
    if (!s || s->status == 0 || s->level == kStallTopLevel) continue;
    const auto* row = table->GetDataByID(s->id);
    if (!row) continue;
    if (s->status == 1 && res.scoreNum >= row->unlockScore) return true;
    int32_t price = 0;
    if (s->status == 2 && EntryOrLast(row->unlockDiamond, s->level, price) && res.diamondNum >= price) return true;
  }
  return false;
}

bool HospitalityOnMap(const MapData& map, const BaseResourceData& res) {
  const ConfigService* cs = Config();
  const auto* table = cs ? TableOf(cs->hospitalityConfig) : nullptr;
  for (const auto& h : map.hospitalityDatas) {
    if (!h || h->status == 0 || h->status == 4) continue;
    if (h->status == 3) return true;
    if (h->status != 1 || !table) continue;
    const auto* row = table->GetDataByID(h->id);
    if (row && res.scoreNum >= row->unlockScore) return true;
  }
  return false;
}

bool EmployeeOnMap(const MapData& map, const BaseResourceData& res) {
  const ConfigService* cs = Config();
  const auto* table = cs ? TableOf(cs->employeeConfig) : nullptr;
  if (!table) return false;
  for (const auto& e : map.employeeDatas) {
    if (!e) continue;
    const auto* row = table->GetDataByID(e->id);
    if (!row) continue;
    if (!e->isUnlock) {
      if (row->unlockNeedScore <= res.scoreNum) return true;
      continue;
    }
    // Below the top level, with a price for the level it is at.
    const int64_t level = e->level;
    if (level < 0 || level >= static_cast<int64_t>(row->crossSpeedGain.size()) ||
        level >= static_cast<int64_t>(row->upgradePrice.size()))
      continue;
    if (res.diamondNum >= row->upgradePrice[static_cast<size_t>(level)]) return true;
  }
  return false;
}

bool Tourist(const PlayerData& pd) {
  const ConfigService* cs = Config();
  const auto* table = cs ? TableOf(cs->touristConfig) : nullptr;
  // An empty list is a player with no type yet: the first normal type may be unlockable.
  if (!pd.ResouceData || !table) return false;
  const BaseResourceData& res = *pd.ResouceData;
  size_t listed = 0;
  for (const auto& t : pd.tourisDatas) {
    if (!t) continue;
    if (t->notShowList == 0) ++listed;
    const auto* row = table->GetDataByID(t->id);
    if (!row) continue;
    if (static_cast<int64_t>(t->level) < static_cast<int64_t>(row->crossTime.size()) - 1 &&
        res.diamondNum >= t->lvelUpNeedDiamond)
      return true;
  }
  if (pd.tourisDatas.size() >= table->GetDataList().size()) return false;
  const auto& normal = TourisSystem::Instance().normalTouristConfigDatas;
  return listed < normal.size() && res.scoreNum >= normal[listed]->unlockNeedScore;
}

bool Achievement(const PlayerData& pd) {
  for (const auto& a : pd.achievementDatas)
    if (a && a->isFinish && a->type != 0) return true;
  return false;
}

bool Device(const PlayerData& pd) { return AnyUnlockedMap(pd, DeviceOnMap); }
bool Advertising(const PlayerData& pd) { return AnyUnlockedMap(pd, AdvertisingOnMap); }
bool Ambience(const PlayerData& pd) { return AnyUnlockedMap(pd, AmbienceOnMap); }
bool Stall(const PlayerData& pd) { return AnyUnlockedMap(pd, StallOnMap); }
bool Hospitality(const PlayerData& pd) { return AnyUnlockedMap(pd, HospitalityOnMap); }
bool Employee(const PlayerData& pd) { return AnyUnlockedMap(pd, EmployeeOnMap); }

bool Award(const PlayerData& pd) { return pd.awardPopupData && AwardSystem::Instance().RedDotShown(); }
bool Welfare(const PlayerData& pd) { return pd.welfarePopupData && WelfareSystem::Instance().RedDotShown(); }

bool Level(const PlayerData& pd) {
  const ConfigService* cs = Config();
  const auto* table = cs ? TableOf(cs->quickspotConfig) : nullptr;
  if (!pd.ResouceData || !table) return false;
  for (const auto& l : pd.quickSpotLevelDatas) {
    if (!l || l->stateNum != 0) continue;
    const auto* row = table->GetDataByID(l->id);
    if (row && row->needScore <= pd.ResouceData->scoreNum) return true;
  }
  return false;
}

bool MapIcon(const PlayerData& pd) {
  if (!pd.ResouceData) return false;
  for (const auto& m : pd.mapDatas)
    if (m && !m->isUnlock && m->unlockScore <= pd.ResouceData->scoreNum) return true;
  return false;
}

bool Ranking(const PlayerData&) {
  const auto& rs = RankingSystem::Instance();
  if (!rs.rankingUserList) return false;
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
