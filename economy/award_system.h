#pragma once
#include <cstdint>
#include <string_view>

#include "app/singleton.h"
#include "config/tables.h"
#include "engine/clock.h"

namespace game {

struct AwardPopupData;

// The timed prize: a ladder of diamond rungs from AwardConfig. Rung 0 is free at once; each later
// rung becomes available its row's countDown minutes (device clock) after the previous one was
// taken, and is taken by ad. Three milestones (table row 0) pay for the number of rungs taken.
class AwardSystem : public Singleton<AwardSystem> {
 public:
  static constexpr const char* kReceiveSprite = "Assets/HotUpdate/Arts/Popup/AwardPopup/Receive.png";
  static constexpr const char* kAdsReceiveSprite = "Assets/HotUpdate/Arts/Popup/AwardPopup/AdsReceive.png";
  static constexpr const char* kDetailPrefab = "Assets/HotUpdate/Prefabs/Popup/AwardPopup/AwardDetail.prefab";

  // Takes the table and starts the two button images' and the row template's loads.
  void InitSystem();
  void PreloadAssetsData();
  // Each frame: while the next rung counts down, the time left; once it is due the rung becomes
  // available, the popup (created, shown or not) redraws, and the change is announced.
  void OnUpdate();

  // The text parsed leniently as a local date-time; now when it does not parse.
  static eng::DateTime ConvertStringToDateTime(std::string_view text);
  // Whether the main screen's timed-prize red dot is on.
  bool RedDotShown() const;

  const config::AwardConfig* Table() const;
  int32_t RowCount() const;
  // The table's first row (the milestones), or null.
  const config::AwardConfigData* FirstRow() const;
  // The player's timed-prize record, or null.
  static AwardPopupData* Record();

  bool initialised = false;
  const config::AwardConfig* awardConfig = nullptr;
  eng::DateTime startTime;
  eng::DateTime fuctureTime;
  int64_t OnCountDownTime = 0;  // milliseconds left of the countdown

 private:
  bool warnedPastTable_ = false;
};

}  // namespace game
