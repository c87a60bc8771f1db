/*
 * Answers, for one map, whether something in one of its lists can be acted on right now. A
 * function walks its list, skips entries whose status rules them out and returns true at the first
 * one that qualifies, so list order changes the cost but not the result. Score thresholds and most
 * prices come from a config table row found by the entry's id, while a device carries its own
 * price. Nothing is kept between calls.
 */
#include "park/map_red_dots.h"

#include <cstdint>
#include <vector>

#include "config/config_service.h"

namespace game::red_dot {

namespace {

constexpr int32_t kAmbienceTopLevel = 5;
constexpr int32_t kStallTopLevel = 6;

const ConfigService* Config() { return ConfigService::Exists() ? &ConfigService::Instance() : nullptr; }

// The entry at the index, or the last one past the end; false for an empty list or a negative index.
bool EntryOrLast(const std::vector<int32_t>& list, int32_t index, int32_t& out) {
  // The negative test has to come before the cast below, which would turn -1 into a huge index and
  // select the last entry. With {10, 20, 30}, index 1 gives 20 and index 3 gives 30.
  if (list.empty() || index < 0) return false;
  out = static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)] : list.back();
  return true;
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
  const auto* table = cs ? cs->advertisingConfig.get() : nullptr;
  for (const auto& b : map.advertisingDatas) {
    if (!b || b->status == 0) continue;
    // Status 2 needs no table row, so it is answered before the table test; a missing table
    // silences only the status 1 boards.
    if (b->status == 2 && !b->IsContract) return true;
    if (b->status != 1 || !table) continue;
    const auto* row = table->GetDataByID(b->id);
    if (row && res.scoreNum >= row->unlockScore) return true;
  }
  return false;
}

bool AmbienceOnMap(const MapData& map, const BaseResourceData& res) {
  const ConfigService* cs = Config();
  const auto* table = cs ? cs->ambienceConfig.get() : nullptr;
  if (!table) return false;
  for (const auto& a : map.ambienceDatas) {
    if (!a || a->status == 0 || a->level >= kAmbienceTopLevel) continue;
    const auto* row = table->GetDataByID(a->id);
    if (!row) continue;
    if (a->status == 1 && res.scoreNum >= row->unlockScore) return true;
    // The next level's price: the entry at the level (the last one from the top level on).
    int32_t price = 0;
    // EntryOrLast must succeed before the comparison: for an empty price list the price is still
    // 0, which a balance of 0 would already cover.
    if (a->status == 2 && EntryOrLast(row->unlockNeedBankNoteNum, a->level, price) && res.bankNoteNum >= price)
      return true;
  }
  return false;
}

bool StallOnMap(const MapData& map, const BaseResourceData& res) {
  const ConfigService* cs = Config();
  const auto* table = cs ? cs->stallConfig.get() : nullptr;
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
  const auto* table = cs ? cs->hospitalityConfig.get() : nullptr;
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
  const auto* table = cs ? cs->employeeConfig.get() : nullptr;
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
    // Both lists must have an entry at this level, with no fallback to the last price as in
    // EntryOrLast. With 5 speed entries and 4 prices, level 3 is compared with entry 3 and level 4
    // is skipped.
    if (level < 0 || level >= static_cast<int64_t>(row->crossSpeedGain.size()) ||
        level >= static_cast<int64_t>(row->upgradePrice.size()))
      continue;
    if (res.diamondNum >= row->upgradePrice[static_cast<size_t>(level)]) return true;
  }
  return false;
}

}  // namespace game::red_dot
