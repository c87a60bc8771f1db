#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/base_panel.h"
#include "app/singleton.h"
#include "config/tables.h"
#include "economy/player_data.h"
#include "economy/progress_ui.h"
#include "engine/clock.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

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

  bool initialised = false;
  const config::AwardConfig* awardConfig = nullptr;
  eng::DateTime startTime;
  eng::DateTime fuctureTime;
  int64_t OnCountDownTime = 0;  // milliseconds left of the countdown

 private:
  bool warnedPastTable_ = false;
};

// One rung row, pooled under the popup's scroll content.
class AwardDetail : public eng::Component {
 public:
  ENG_COMPONENT(AwardDetail)
  void Awake() override;
  void Update() override;
  // Stores the row, writes its texts, then (after the button image has loaded) its state.
  void SetData(const std::string& id, int32_t index);
  void UpdateButton();
  void OnReceiveBtnBeClick();
  void Finish();
  void Failed();

  eng::Text* title = nullptr;                 // "Title"
  eng::Text* awardText = nullptr;             // "AwardText"
  eng::Button* receiveBtn = nullptr;          // "ReceiveBtn"
  eng::GameObject* receivedAlready = nullptr;  // "ReceivedAlready"
  eng::GameObject* receiveCountDown = nullptr;  // "ReceiveCountDown"
  eng::Text* countDownText = nullptr;         // "ReceiveCountDown/CountDownText"
  std::string awardID;
  int32_t awardIndex = 0;

 private:
  static eng::Task<void> ApplyButtonImage(eng::Fresh<AwardDetail> self);
  const config::AwardConfigData* Row() const;
  eng::Staleness redraws_;  // an image arriving after a newer SetData is dropped
};

class AwardPopup : public BasePanel {
 public:
  ENG_COMPONENT(AwardPopup)
  void OnInit() override;
  void ShowPanel(const PanelParameterPtr& param) override;
  // UpdateShow, then UpdateRewardTextAndBtn.
  void UpdateAll();
  // Returns the rows to their pool (last to first) and builds one per table row anew.
  void UpdateShow();
  void UpdateRewardTextAndBtn();
  void OnReceiveOneBtnBeClick() { TakeMilestone(0); }
  void OnReceiveTwoBtnBeClick() { TakeMilestone(1); }
  void OnReceiveThreeBtnBeClick() { TakeMilestone(2); }
  void OnCloseBtnBeClick();

  eng::Transform* content = nullptr;  // "ScrollView/Viewport/Content"
  std::array<progress::MilestoneView, 3> milestones;
  eng::Button* closeBtn = nullptr;  // "CloseBtn"

 private:
  void CleanItems();
  static eng::Task<void> BuildRows(eng::Fresh<AwardPopup> self);
  void RefreshMilestone(int i);
  // Pays a reached, untaken milestone only.
  void TakeMilestone(int i);
  eng::Staleness builds_;  // a rebuild started later stops an earlier one
};

}  // namespace game
