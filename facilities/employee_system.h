#pragma once
// The employees of the gates: hiring (free), upgrading (diamonds) and training (graded trait
// entries), and the lookups the crossing formula and the missions make. The screens call the
// rules; the rules keep the records, prices and event order.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/common_manager.h"
#include "app/singleton.h"
#include "config/config_service.h"
#include "economy/facility_records.h"
#include "economy/map_records.h"
#include "engine/math.h"
#include "facilities/map_record_lists.h"

namespace game {

class EmployeeSystem : public Singleton<EmployeeSystem> {
 public:
  static constexpr int32_t kTrainingPrice = 2;  // diamonds per training

  void InitSystem();
  // Warms the asset cache with every row's two pictures; nothing waits for them.
  void PreloadAssetsData();

  const config::EmployeeConfig* employeeConfig = nullptr;          // taken by InitSystem
  const config::EmployeeConfigData* employeeConfigData = nullptr;  // the row of the last lookup
  const config::EntryConfig* entryConfig = nullptr;                // taken by InitSystem
  const config::EntryConfigData* entryConfigData = nullptr;        // the row of the last lookup
  int32_t employeeCount = 0;                                       // the last count
  // Every entry tip goes through this one parameter.
  std::shared_ptr<TipsPanelParam> tipsPanelParam = std::make_shared<TipsPanelParam>();
  bool initialised = false;

  const config::EmployeeConfig& EmployeeTable() const;
  const config::EntryConfig& EntryTable() const;
  const config::EmployeeConfigData* GetDataByID(const std::string& id) const;

  // One record per table row of the map, in table order: not hired, level 1, the row's first
  // gain, untrained, no entries.
  std::vector<std::shared_ptr<EmployeeData>> CreateEmployeeDataList(int32_t mapIndex) const;
  // Map entry: marks the map unlocked and builds a missing or empty list. Raises nothing.
  void HandleMapEmployeeData(MapData& mapData);
  // The server's employees, checked, a list for every map. Raises nothing.
  void ApplyRecords(facility::MapRecordLists<EmployeeData> lists);
  // Every map's default list, each built before any is stored, so a table fault leaves the old
  // lists; then onEmployeeInfoChange for every map in list order.
  void ApplyDefaultRecords();
  // A record of one row as CreateEmployeeDataList makes it, hired or not; null for an unknown id.
  std::shared_ptr<EmployeeData> UnlockEmployeeData(const std::string& id, bool isUnlock);
  // The first row's record, hired, alone in a list (empty without rows).
  std::vector<std::shared_ptr<EmployeeData>> CreateOriEmployeeData();
  // The number of rows of the map, also kept in employeeCount.
  int32_t GetEmployeeCount(int32_t mapIndex);
  // The id of the map's row number lockedCount + 1 in table order; nothing when lockedCount is
  // not below totalCount or the map has no such row.
  std::optional<std::string> GetFirstUnlockEmployeeId(int32_t lockedCount, int32_t totalCount, int32_t mapIndex) const;

  // The row's gain at a level (percent); 0 with a log line for an unknown id or a level outside
  // the row, so a level from outside never reads past the array.
  int32_t GetCrossSpeedGain(const std::string& id, int32_t level);
  // The trait's gain (percent) at a grade; 0 with a log line for an unknown id or grade.
  int32_t GetEntryAddition(const std::string& id, int32_t level);
  // "[B级]", "[A级]", "[S级]", or empty for any other grade.
  static std::string GetEntryLevel(int32_t grade);
  // The text in the grade's colour tag.
  static std::string SetTextColor(const std::string& text, int32_t grade);
  // An HTML colour text ("#RRGGBB", "#RGB", with alpha, or a colour name); opaque white when it
  // does not parse.
  static eng::Color HexToColor(const std::string& colour);
  // Employees of every map whose entries are all S; a map without a list counts nothing.
  int32_t GetFourSEmployeeNum() const;
  // The top level of the record's row (the length of its gains); 0 for an unknown id.
  int32_t TopLevel(const EmployeeData& e) const;

  // ---- rules; each returns whether it changed the record. The screen's own work (sound,
  // animation, redraw) runs at the given point, between the change and its events.
  // Hires an employee that is offered: not hired yet and the park score reaches the row's score.
  // afterUnlock runs once the gate knows, before the events.
  bool Hire(EmployeeData& e, int32_t selectedMapIndex = 0, const std::function<void()>& afterUnlock = {});
  // One level up for upgradePrice[level] diamonds. Refused without a change for an employee not
  // hired or at the top level; a shortfall opens the diamonds-for-ads popup. beforeEvents runs
  // after the new level and gain are in place.
  bool Upgrade(EmployeeData& e, const std::function<void()>& beforeEvents = {});
  // Draws a grade for every entry row for kTrainingPrice diamonds. Offered only for a hired
  // employee at the top level that is not fully trained; a shortfall opens the diamonds popup.
  // redraw runs between the record's upload event and mOnEmployeeChange.
  bool Cultivate(EmployeeData& e, const std::function<void()>& redraw = {});
  // Every entry at S for a rewarded ad; offered while not fully trained. A failed ad changes
  // nothing and runs failed; a rewarded one runs redraw between its two events.
  void CultivateFull(const std::shared_ptr<EmployeeData>& e, std::function<void()> failed = nullptr,
                     std::function<void()> redraw = nullptr);
  // The entry tip (EntryTipPopup) with a message at a world position, through tipsPanelParam.
  // Not awaited.
  void ShowTips(const std::string& message, eng::Vec3 position);

  // The grade of one draw r (1 to 100): r <= P0 gives B, r > P0 + P1 gives S, else A.
  static int32_t GetEntryLevle(const config::EntryConfigData& row, int32_t r);

 private:
  void RaiseChanged(const EmployeeData& e) const;  // the hire and upgrade events
  void SetAllEntries(EmployeeData& e, bool draw);
  // A record of the row as a new list holds it: level 1, the first gain, untrained.
  static std::shared_ptr<EmployeeData> NewRecord(const config::EmployeeConfigData& row, bool isUnlock);
};

}  // namespace game
