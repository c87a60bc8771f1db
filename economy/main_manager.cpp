/*
 * Carries out currency changes, the gate-device purchase and hiring, and works out crossing times
 * and fees. A currency change writes the balance first and raises its events afterwards, so
 * listeners read the new value. The purchase goes through the same banknote and score methods,
 * then updates the gate and raises the gate events, which set off the mission and achievement
 * checks. The crossing formulas change nothing: they add up shares from employees, ambience items,
 * hospitality posts and running welfare timers. Before a player record exists, currency changes do
 * nothing or return false.
 */
#include "economy/main_manager.h"

#include <cmath>
#include <limits>

#include "app/event_service.h"
#include "app/game_setting.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/log.h"
#include "facilities/employee_system.h"
#include "park/gate_system.h"
#include "park/map_system.h"

namespace game {

namespace {
int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}
void Raise(const char* name) { EventService::Instance().CallEvent(name); }
void Raise(const char* name, int32_t arg) { EventService::Instance().CallEvent(name, arg); }

// Payment test and subtraction shared by the three currencies.
bool Pay(int32_t& balance, int32_t num) {
  // Subtracting in 64 bits keeps a large num from wrapping past the test. Paying the exact balance
  // passes: 100 - 100 leaves 0. A negative num raises the balance, the one case where Saturate has
  // something to clamp.
  const int64_t rest = static_cast<int64_t>(balance) - num;
  if (rest < 0) return false;
  balance = Saturate(rest);
  return true;
}
}  // namespace

void MainManager::OpenLoginPanel() { UISystem::Instance().OpenPanelDetached(PanelType::LoginPanel, nullptr); }

BaseResourceData* MainManager::Resources() const { return DataManager::Instance().Resources(); }

void MainManager::AddBankNoteNum(int32_t num) {
  BaseResourceData* r = Resources();
  if (!r) return;
  r->bankNoteNum = Saturate(static_cast<int64_t>(r->bankNoteNum) + num);
  Raise(Events::onBaseResourceBankNoteNumChange);
  // Carries the amount, which the banknote mission adds to its count; ReduceBankNoteNum does not
  // raise it, so spending takes no progress back. The amount is num as asked for, even when the
  // balance stopped at the int32 limit.
  Raise(Events::mOnBaseResourceBankNoteNumChangeAdded, num);
  Raise(Events::CallDeviceRedDotUpdate);
  Raise(Events::CallAmbienceRedDotUpdate);
  Raise(Events::onMainPanelPaperNumChange, num);
  Raise(Events::CallCommonMapRedDotUpdate);
}

bool MainManager::ReduceBankNoteNum(int32_t num) {
  BaseResourceData* r = Resources();
  // The null test must come first, as Pay takes the balance by reference. A refused payment
  // returns before the events, so nothing is refreshed.
  if (!r || !Pay(r->bankNoteNum, num)) return false;
  Raise(Events::onBaseResourceBankNoteNumChange);
  Raise(Events::CallDeviceRedDotUpdate);
  Raise(Events::CallAmbienceRedDotUpdate);
  Raise(Events::CallCommonMapRedDotUpdate);
  return true;
}

void MainManager::AddDiamondNum(int32_t num) {
  BaseResourceData* r = Resources();
  if (!r) return;
  r->diamondNum = Saturate(static_cast<int64_t>(r->diamondNum) + num);
  Raise(Events::onBaseResourceDiamondNumChange);
  Raise(Events::CallTouristRedDotUpdate);
  Raise(Events::CallStallRedDotUpdate);
  Raise(Events::CallEmployeeRedDotUpdate);
  Raise(Events::onMainPanelDiamondNumChange, num);
  Raise(Events::CallCommonMapRedDotUpdate);
}

bool MainManager::ReduceDiamondNum(int32_t num) {
  BaseResourceData* r = Resources();
  if (!r || !Pay(r->diamondNum, num)) return false;
  Raise(Events::onBaseResourceDiamondNumChange);
  Raise(Events::CallTouristRedDotUpdate);
  Raise(Events::CallStallRedDotUpdate);
  Raise(Events::CallEmployeeRedDotUpdate);
  Raise(Events::CallCommonMapRedDotUpdate);
  return true;
}

void MainManager::AddScoreNum(int32_t num) {
  BaseResourceData* r = Resources();
  if (!r) return;
  r->scoreNum = Saturate(static_cast<int64_t>(r->scoreNum) + num);
  Raise(Events::onBaseResourceScoreNumChange);
  Raise(Events::CallTouristRedDotUpdate);
  Raise(Events::CallLevelRedDotUpdate);
  Raise(Events::CallAdvertisingRedDotUpdate);
  Raise(Events::CallAmbienceRedDotUpdate);
  Raise(Events::CallStallRedDotUpdate);
  Raise(Events::CallEmployeeRedDotUpdate);
  Raise(Events::CallCommonMapRedDotUpdate);
  Raise(Events::CallHospitalityRedDotUpdate);
  Raise(Events::CallMapIconRedDotUpdate);
}

bool MainManager::ReduceScoreNum(int32_t num) {
  BaseResourceData* r = Resources();
  if (!r || !Pay(r->scoreNum, num)) return false;
  Raise(Events::onBaseResourceScoreNumChange);
  Raise(Events::CallTouristRedDotUpdate);
  Raise(Events::CallLevelRedDotUpdate);
  Raise(Events::CallEmployeeRedDotUpdate);
  Raise(Events::CallCommonMapRedDotUpdate);
  return true;
}

void MainManager::AddItem(const std::string& id, int32_t num) {
  if (id == "1000")
    AddBankNoteNum(num);
  else if (id == "1001")
    AddDiamondNum(num);
  else if (id == "1002")
    AddScoreNum(num);
}

bool MainManager::ReduceItem(const std::string& id, int32_t num) {
  if (id == "1000") return ReduceBankNoteNum(num);
  if (id == "1001") return ReduceDiamondNum(num);
  if (id == "1002") return ReduceScoreNum(num);
  return false;
}

bool MainManager::UpgradeGateDevice(DeviceItemData& itemData) {
  BaseResourceData* r = Resources();
  // A non-null r also proves that playerData exists, so it can be dereferenced below. With the
  // balance tested here, ReduceBankNoteNum cannot refuse the same price further down, and its
  // result needs no test.
  if (!r || r->bankNoteNum < itemData.upgradePrice) return false;
  // The gate is looked up before anything is paid, so a device of an unknown map or gate
  // costs nothing and changes nothing.
  auto map = MapSystem::GetMapData(itemData.mapIndex, DataManager::Instance().playerData->mapDatas);
  auto gate = map ? GateSystem::GetGateData(itemData.gatePosition, map->gateDatas) : nullptr;
  if (!gate) {
    eng::Log::Error("device of gate " + std::to_string(itemData.gatePosition) + " on map " +
                    std::to_string(itemData.mapIndex) + " has no gate in the player's maps");
    return false;
  }
  GateSystem::Instance().virtualCameraMove = true;
  ReduceBankNoteNum(itemData.upgradePrice);
  AddScoreNum(GateSystem::GetGateUpLevelScore());
  gate->SetLevel(itemData.gateLv);  // the device's number, not the old level + 1
  // Level and status must be set before the gate events: the check on mOnGateChange reads the
  // gate's level, the one on aOnGateChange the first device's status. The currency events above
  // went out while the gate still had its old level.
  itemData.status = 1;
  Raise(Events::onGateChange);
  Raise(Events::mOnGateChange);
  Raise(Events::aOnGateChange);
  Raise(Events::onGateChangeToNet, map->mapIndex);
  return true;
}

void MainManager::UnlockEmployee(int32_t mapIndex, int32_t employeeIndex, int32_t /*selectedMapIndex*/) {
  auto& pd = DataManager::Instance().playerData;
  if (!pd || mapIndex < 1 || mapIndex > static_cast<int32_t>(pd->mapDatas.size())) {
    eng::Log::Error("no map " + std::to_string(mapIndex) + " to hire on");
    return;
  }
  // Both numbers are 1-based list positions; the map's own mapIndex is not compared.
  auto& employees = pd->mapDatas[static_cast<size_t>(mapIndex - 1)]->employeeDatas;
  if (employeeIndex < 1 || employeeIndex > static_cast<int32_t>(employees.size())) {
    eng::Log::Error("map " + std::to_string(mapIndex) + " has no employee " + std::to_string(employeeIndex));
    return;
  }
  // Runs the unlock listeners even when the employee was hired already. No payment is taken here.
  employees[static_cast<size_t>(employeeIndex - 1)]->SetIsUnlock(true);
}

float MainManager::GetCrossTimeAddtion(const MapData& mapData, int32_t gateIndex) const {
  // The four shares are fractions that add up, not factors: 0.35 + 0 + 0.15 + 0.3 gives 0.8.
  float a = GetEmployeeCrossTimeAddition(mapData, gateIndex);
  a += GetAmbienceCrossTimeAddition(mapData, gateIndex);
  a += GetHospitalityCrossTimeAddition(mapData, gateIndex);
  a += GetWelfareCrossTimeAddition(mapData, gateIndex);
  return a;
}

float MainManager::GetEmployeeCrossTimeAddition(const MapData& mapData, int32_t gateIndex) const {
  if (gateIndex < 1 || gateIndex > static_cast<int32_t>(mapData.employeeDatas.size()) ||
      !mapData.employeeDatas[static_cast<size_t>(gateIndex - 1)]) {
    eng::Log::Error("map " + std::to_string(mapData.mapIndex) + " has no employee for gate " +
                    std::to_string(gateIndex));
    return 0;
  }
  // The employee is found by list position, not by its passagewayIndex.
  const EmployeeData& e = *mapData.employeeDatas[static_cast<size_t>(gateIndex - 1)];
  if (!e.isUnlock) return 0;
  const float g = static_cast<float>(e.crossSpeedGain);
  float sum = g;
  for (const EntryData& entry : e.entryList)
    sum += static_cast<float>(EmployeeSystem::Instance().GetEntryAddition(entry.id, entry.entryLevel));
  auto& pd = DataManager::Instance().playerData;
  // Supervision adds half of the employee's own gain and leaves the entries out. A gain of 20 with
  // entries worth 5 gives 20 + 5 + 10 = 35, returned as 0.35.
  if (pd && pd->supervisionPopupData && pd->supervisionPopupData->accelerationSecond > 0) sum += 0.5f * g;
  return sum / 100.0f;
}

float MainManager::GetAmbienceCrossTimeAddition(const MapData& mapData, int32_t /*gateIndex*/) const {
  // No record gives the field a value, so this adds nothing; kept for when one does.
  float sum = 0;
  // Summed as it stands, without the division by 100 used for employees and hospitality posts.
  for (const auto& a : mapData.ambienceDatas)
    if (a) sum += a->crossSpeedGain;
  return sum;
}

float MainManager::GetHospitalityCrossTimeAddition(const MapData& mapData, int32_t /*gateIndex*/) const {
  float sum = 0;
  // Posts count for the whole map, so the gate does not matter. Posts of 10 and 5 percent give
  // 0.15.
  for (const auto& h : mapData.hospitalityDatas)
    if (h && h->isUnlock) sum += h->accelerate / 100.0f;
  return sum;
}

float MainManager::GetWelfareCrossTimeAddition(const MapData& /*mapData*/, int32_t /*gateIndex*/) const {
  auto& pd = DataManager::Instance().playerData;
  return pd && pd->welfarePopupData && pd->welfarePopupData->gateAccelerateSecond > 0 ? 0.3f : 0.0f;
}

float MainManager::GetWelfareCrossCostAddition() const {
  auto& pd = DataManager::Instance().playerData;
  return pd && pd->welfarePopupData && pd->welfarePopupData->incomeDoubleSecond > 0 ? 1.0f : 0.0f;
}

float MainManager::GetCrossTime(const MapData& mapData, int32_t gateIndex, int32_t crossTime) const {
  if (GameSetting::inReview) return 1.0f;
  // With an addition of 0.35, a crossing of 20 s takes 13 s.
  return (1.0f - GetCrossTimeAddtion(mapData, gateIndex)) * static_cast<float>(crossTime);
}

int32_t MainManager::GetCrossFee(int32_t crossEarning, bool isGameGainTouris) const {
  const float f = isGameGainTouris ? 1.2f : 1.0f;
  const float d = GetWelfareCrossCostAddition();
  // Doubling is added to the factor, not multiplied: a wave tourist with an earning of 100 pays
  // (1.2 + 1.0) x 100 = 220 while it runs, not 240.
  const float fee = (f + d) * static_cast<float>(crossEarning);
  // Converting a float beyond the int32 range is undefined; clamp first.
  if (std::isnan(fee)) return 0;
  // The bound is 2^31 because INT32_MAX has no exact float value, and 2^31 itself is already too
  // large to convert. NaN is handled first, since it fails both comparisons and would reach the
  // conversion.
  if (fee >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (fee <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(fee);
}

}  // namespace game
