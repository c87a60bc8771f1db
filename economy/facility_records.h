#pragma once
// The records of a map's facilities: employees, ambience items, advertising boards, stalls and
// hospitality posts. Records are shared objects (see player_data.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "economy/record_listeners.h"

namespace game {

struct EntryData {
  std::string id;
  int32_t entryLevel = 0;  // 0 grade B, 1 grade A, 2 grade S
};

struct EmployeeData {
  RecordListeners<> onUnlockChange;  // not stored or sent
  std::string id;
  int32_t typeIndex = 0;  // never set or read
  int32_t mapIndex = 0;   // 1 to 4
  bool isUnlock = false;  // hired
  int32_t passagewayIndex = 0;  // the gate it serves, 1 to 8
  int32_t level = 1;            // 1 to the length of the row's gains
  int32_t crossSpeedGain = 0;   // percent, the row's gain at level - 1
  int32_t cultivateStatus = 0;  // 0 never trained, 1 trained, 2 every entry at grade S
  std::vector<EntryData> entryList;

  bool IsUnlock() const { return isUnlock; }
  // Runs every unlock listener, whatever the value.
  void SetIsUnlock(bool v) {
    isUnlock = v;
    onUnlockChange.Invoke();
  }
  int32_t Level() const { return level; }
  void SetLevel(int32_t v) { level = v; }
  int32_t CrossSpeedGain() const { return crossSpeedGain; }
  void SetCrossSpeedGain(int32_t v) { crossSpeedGain = v; }
  int AddUnlockEvent(std::function<void()> fn) { return onUnlockChange.Add(std::move(fn)); }
  void RemoveUnlockEvent(int handle) { onUnlockChange.Remove(handle); }
};

struct AmbienceData {
  RecordListeners<int32_t> levelChanged;  // told the new level on every set
  std::string id;
  int32_t mapIndex = 0;       // 1 to 4
  int32_t positionIndex = 0;  // 1 to 8
  std::string name;
  std::string spriteImage;
  std::string spriteBigImage;
  bool isUnlock = false;
  int32_t level = 0;         // 0 until unlocked, then 1 to 5
  int32_t status = 0;        // 0 locked and hidden, 1 available, 2 unlocked (no notification)
  float crossSpeedGain = 0;  // nothing gives it a value

  bool IsUnlock() const { return isUnlock; }
  void SetIsUnlock(bool v) { isUnlock = v; }
  int32_t Level() const { return level; }
  void SetLevel(int32_t v) {
    level = v;
    levelChanged.Invoke(v);
  }
  int32_t Status() const { return status; }
  void SetStatus(int32_t v) { status = v; }
  int AddEvent(std::function<void(int32_t)> fn) { return levelChanged.Add(std::move(fn)); }
  void RemoveEvent(int handle) { levelChanged.Remove(handle); }
};

// The item of this id in a map's ambience list; null when the list has none.
inline std::shared_ptr<AmbienceData> FindAmbience(const std::vector<std::shared_ptr<AmbienceData>>& list,
                                                  std::string_view id) {
  for (const auto& a : list)
    if (a && a->id == id) return a;
  return nullptr;
}

// One advertising board of a map, in position order (list index = positionIndex - 1).
struct AdvertisingData {
  static constexpr const char* kDefaultImage = "Assets/HotUpdate/Arts/Popup/AdvertisingPopup/Items/Item00.png";

  RecordListeners<> onAdvertisingDataChange;  // Status and ContractImage
  RecordListeners<> onBubbleChanged;          // BubbleStatus
  std::string id;
  int32_t mapIndex = 0;       // 1-based
  int32_t positionIndex = 0;  // 1 to 4
  int32_t unlockScore = 0;
  std::string disableBgImage;
  std::string availableBgImage;
  std::string contractId;                   // "" when no contract runs on the map
  std::string contractImage = kDefaultImage;  // the contract's board picture, else the default
  bool IsContract = false;
  int32_t status = 0;  // 0 locked and hidden, 1 available, 2 unlocked
  // In memory only: the income bubble and the seconds counted towards it.
  int32_t bubbleStatus = 0;
  int32_t countdown = 0;
  float timer = 0;

  int32_t Status() const { return status; }
  void SetStatus(int32_t v) {
    status = v;
    onAdvertisingDataChange.Invoke();
  }
  int32_t BubbleStatus() const { return bubbleStatus; }
  void SetBubbleStatus(int32_t v) {
    bubbleStatus = v;
    onBubbleChanged.Invoke();
  }
  const std::string& ContractImage() const { return contractImage; }
  void SetContractImage(std::string v) {
    contractImage = std::move(v);
    onAdvertisingDataChange.Invoke();
  }
  int AddChangeEvent(std::function<void()> fn) { return onAdvertisingDataChange.Add(std::move(fn)); }
  void RemoveChangeEvent(int handle) { onAdvertisingDataChange.Remove(handle); }
};

struct StallData {
  RecordListeners<> onChanged;        // after Level or Status is set
  RecordListeners<> onBubbleChanged;  // after BubbleStatus is set
  std::string id;
  int32_t mapIndex = 0;       // 1 to 4
  int32_t positionIndex = 0;  // 1 to 4
  std::string name;
  bool isUnlock = false;  // exactly when status is 2; only such stalls count towards bubbles
  int32_t level = 1;      // 1 to 6
  int32_t status = 0;     // 0 hidden, 1 available, 2 unlocked
  int32_t bubbleStatus = 0;  // 1 while an income bubble waits
  int32_t countdown = 0;     // whole seconds counted towards the next bubble
  float timer = 0;           // frame time below one second

  int32_t Level() const { return level; }
  void SetLevel(int32_t v) {
    level = v;
    onChanged.Invoke();
  }
  int32_t Status() const { return status; }
  void SetStatus(int32_t v) {
    status = v;
    onChanged.Invoke();
  }
  int32_t BubbleStatus() const { return bubbleStatus; }
  void SetBubbleStatus(int32_t v) {
    bubbleStatus = v;
    onBubbleChanged.Invoke();
  }
  int AddEvent(std::function<void()> fn) { return onChanged.Add(std::move(fn)); }
  void RemoveEvent(int handle) { onChanged.Remove(handle); }
  int AddBubbleEvent(std::function<void()> fn) { return onBubbleChanged.Add(std::move(fn)); }
  void RemoveBubbleEvent(int handle) { onBubbleChanged.Remove(handle); }
};

struct HospitalityData {
  RecordListeners<> onStatusChange;  // after Status is set
  std::string id;
  int32_t mapIndex = 0;       // 1 to 4
  int32_t positionIndex = 0;  // 1 to 4
  std::string name;
  int32_t unlockScore = 0;
  int32_t arrangeTimes = 0;  // hours
  float accelerate = 0;      // crossing-time cut in percent
  int32_t adReduceTime = 0;  // hours one ad takes off
  std::string spriteImage;
  int32_t countdown = 0;  // seconds of arrangement left
  float timer = 0;        // frame time below one second
  bool isUnlock = false;  // set up: status 2, 3 or 4
  int32_t status = 0;     // 0 hidden, 1 available, 2 arranging, 3 ready, 4 completed

  int32_t Status() const { return status; }
  void SetStatus(int32_t v) {
    status = v;
    onStatusChange.Invoke();
  }
  bool IsUnlock() const { return isUnlock; }
  void SetIsUnlock(bool v) { isUnlock = v; }
  int AddEvent(std::function<void()> fn) { return onStatusChange.Add(std::move(fn)); }
  void RemoveEvent(int handle) { onStatusChange.Remove(handle); }
};

}  // namespace game
