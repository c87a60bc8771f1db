#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "app/base_panel.h"
#include "config/tables.h"
#include "economy/progress_ui.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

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
  // The popup once created (shown or not), or null.
  static AwardPopup* Created();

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
