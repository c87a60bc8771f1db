#pragma once
#include <cstdint>
#include <string>

#include "app/singleton.h"
#include "economy/player_data.h"

namespace game {

// The only code that changes the three currencies, plus the gate-device purchase, hiring and the
// crossing economy's two formulas. Also holds run-time values several subsystems share.
//
// Balances are 32-bit. Sums are taken in 64 bits and saturate at the int32 limits, so a gain
// that would pass INT32_MAX leaves the balance at INT32_MAX instead of wrapping negative.
class MainManager : public Singleton<MainManager> {
 public:
  void OnUpdate() {}
  // Opens the login screen without waiting for it.
  void OpenLoginPanel();

  // ---- currencies; every change raises its fixed event series after the balance is set
  void AddBankNoteNum(int32_t num);
  bool ReduceBankNoteNum(int32_t num);
  void AddDiamondNum(int32_t num);
  bool ReduceDiamondNum(int32_t num);
  void AddScoreNum(int32_t num);
  bool ReduceScoreNum(int32_t num);
  // "1000" banknotes, "1001" diamonds, "1002" score; any other id does nothing / fails.
  void AddItem(const std::string& id, int32_t num);
  bool ReduceItem(const std::string& id, int32_t num);

  // Buys one gate device: false, with nothing changed, when the banknotes do not cover it or the
  // device's gate is not in the player's maps.
  bool UpgradeGateDevice(DeviceItemData& itemData);
  // Hires employee employeeIndex (1-based) of map mapIndex (1-based); out-of-range is logged.
  void UnlockEmployee(int32_t mapIndex, int32_t employeeIndex);

  // ---- crossing economy, in single precision
  // The fraction a crossing at the gate (1-based) is shortened by: employee + environment +
  // hospitality + welfare.
  float GetCrossTimeAddtion(const MapData& mapData, int32_t gateIndex) const;
  float GetEmployeeCrossTimeAddition(const MapData& mapData, int32_t gateIndex) const;
  float GetAmbienceCrossTimeAddition(const MapData& mapData, int32_t gateIndex) const;
  float GetHospitalityCrossTimeAddition(const MapData& mapData, int32_t gateIndex) const;
  float GetWelfareCrossTimeAddition(const MapData& mapData, int32_t gateIndex) const;
  // 1.0 while income doubling runs, else 0.0.
  float GetWelfareCrossCostAddition() const;
  // What the queue line uses: (1 - addition) x crossTime, or 1 s in review builds.
  float GetCrossTime(const MapData& mapData, int32_t gateIndex, int32_t crossTime) const;
  // The fee for a crossing earning: (1.0 or 1.2 for a wave tourist, + doubling) x earning,
  // truncated; a product beyond the int32 range saturates.
  int32_t GetCrossFee(int32_t crossEarning, bool isGameGainTouris) const;

  bool loginFlag = false;  // the login screen has shown
  float fps = 0;

 private:
  BaseResourceData* Resources() const;
};

}  // namespace game
