/*
 * Draws the timed prize's ladder and milestones and carries out their taking. AwardPopup builds
 * one AwardDetail row per table row from a pool, and each row decides its look by comparing its
 * index with receiveCount in the shared AwardPopupData. A tap on the current row pays through
 * Finish, at once for row 0 and after an ad for later ones; Finish advances the record, restarts
 * the wait and rebuilds the popup. AwardSystem's per-frame update ends that wait. Rows and images
 * may arrive after the calls that ask for them, so staleness tokens stop outdated work.
 */
#include "economy/award_popup.h"

#include <cstring>

#include "app/asset_service.h"
#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/ad_system.h"
#include "economy/award_system.h"
#include "economy/main_manager.h"
#include "economy/reward_records.h"
#include "engine/alive.h"
#include "engine/log.h"

namespace game {

// ------------------------------------------------------------------ AwardDetail

void AwardDetail::Awake() {
  title = Lookup<eng::Text>("Title");
  awardText = Lookup<eng::Text>("AwardText");
  receiveBtn = Lookup<eng::Button>("ReceiveBtn");
  receivedAlready = Lookup<eng::GameObject>("ReceivedAlready");
  receiveCountDown = Lookup<eng::GameObject>("ReceiveCountDown");
  countDownText = Lookup<eng::Text>("ReceiveCountDown/CountDownText");
  if (receiveBtn) receiveBtn->onClick.AddListener(eng::WhileAlive(this, &AwardDetail::OnReceiveBtnBeClick));
}

// Null when the table or the id is missing. The row is looked up on each use and not kept, so a
// reloaded table leaves no old row pointer here.
const config::AwardConfigData* AwardDetail::Row() const {
  const auto* t = AwardSystem::Instance().Table();
  return t ? t->GetDataByID(awardID) : nullptr;
}

void AwardDetail::SetData(const std::string& id, int32_t index) {
  awardID = id;
  awardIndex = index;
  if (const auto* row = Row()) {
    if (title) title->text = row->title;
    if (awardText) awardText->text = "x" + std::to_string(row->getNum);
  }
  // A pooled row may still show another rung's state until its image arrives.
  UpdateButton();
  eng::FireAndForget(ApplyButtonImage(redraws_.Renew(this)), "AwardDetail.SetData");
}

eng::Task<void> AwardDetail::ApplyButtonImage(eng::Fresh<AwardDetail> self) {
  const char* path = self->awardIndex == 0 ? AwardSystem::kReceiveSprite : AwardSystem::kAdsReceiveSprite;
  auto sprite = co_await AssetService::Instance().GetAsset<eng::Sprite>(path);
  // False once the row is gone or SetData has run again, in which case the image belongs to an
  // earlier rung and must not be drawn.
  if (!self) co_return;
  if (self->receiveBtn)
    if (auto* image = self->receiveBtn->gameObject()->GetComponent<eng::Image>()) image->SetSprite(sprite);
  self->UpdateButton();
}

// Turns on at most one of button, taken mark and countdown. With receiveCount 2 and currentStatus
// 0, rows 0 and 1 show as taken, row 2 counts down and rows from 3 on show none of the three; when
// the status turns 1, row 2 gets its button.
void AwardDetail::UpdateButton() {
  const AwardPopupData* r = AwardSystem::Record();
  if (!r) return;
  auto show = [this](bool button, bool taken, bool countdown) {
    eng::Activate(receiveBtn, button);
    eng::Activate(receivedAlready, taken);
    eng::Activate(receiveCountDown, countdown);
  };
  if (awardIndex < r->receiveCount) {
    show(false, true, false);
  } else if (awardIndex > r->receiveCount) {
    show(false, false, false);
  } else if (awardIndex == 0) {
    show(true, false, false);
  } else if (r->currentStatus == 0) {
    show(false, false, true);
  } else if (r->currentStatus == 1) {
    show(true, false, false);
    eng::Log::Info("第" + std::to_string(awardIndex) + "个");
  }
}

void AwardDetail::Update() {
  const AwardPopupData* r = AwardSystem::Record();
  // UpdateButton leaves the countdown visible on the waiting rung alone, so other rows stop here.
  if (!r || r->currentStatus != 0 || !countDownText || !eng::Shown(receiveCountDown)) return;
  char buf[16];
  progress::FormatMinutesSeconds(AwardSystem::Instance().OnCountDownTime, buf);
  // Written only when the shown text changes, not on every frame.
  if (countDownText->text != buf) countDownText->text.assign(buf, std::strlen(buf));
}

void AwardDetail::OnReceiveBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  const AwardPopupData* r = AwardSystem::Record();
  // Only the rung the ladder stands at, and a later one only once it is available.
  if (!r || awardIndex != r->receiveCount || (awardIndex != 0 && r->currentStatus != 1)) return;
  if (awardIndex == 0) {
    Finish();
    return;
  }
  AdSystem::Instance().PlayAdFor(AdType::Sponsor, this, &AwardDetail::Finish, &AwardDetail::Failed);
}

void AwardDetail::Finish() {
  AwardPopupData* r = AwardSystem::Record();
  if (!r) return;
  const auto* row = Row();
  MainManager::Instance().AddItem("1001", row ? row->getNum : 0);
  eng::Activate(receiveCountDown, false);
  r->receiveCount += 1;
  // After the last rung the status is left as it is: with 6 rows, taking row 5 makes receiveCount
  // 6, and a status of 0 would have AwardSystem wait for a row the table does not have.
  if (r->receiveCount < AwardSystem::Instance().RowCount()) r->currentStatus = 0;
  const eng::DateTime now = eng::Clock::LocalNow();
  AwardSystem::Instance().startTime = now;
  // AwardSystem::OnUpdate reads this text on every waiting frame, so it is the value that sets
  // when the next rung is due.
  r->startTime = eng::Clock::Format(now);
  EventService::Instance().CallEvent(Events::onReceivePrizeInfoChange);
  AwardPopup* popup = AwardPopup::Created();
  if (popup) {
    // This returns the row to the pool while its own method is still running, so nothing after it
    // may use the row's members.
    popup->UpdateShow();
    popup->UpdateRewardTextAndBtn();
  }
  EventService::Instance().CallEvent(Events::CallAwardRedDotUpdate);
  if (popup) popup->HidePanel();
  progress::FlyFromMainPanel(PropItemType::Diamond, {0, -3, 0});
}

void AwardDetail::Failed() {
  CommonManager::Instance().ShowTips("请先看完广告", progress::WorldOf(this, this, {0, 200, 0}));
}

// ------------------------------------------------------------------ AwardPopup

AwardPopup* AwardPopup::Created() { return UISystem::Panel<AwardPopup>(PanelType::AwardPopup); }

void AwardPopup::OnInit() {
  BasePanel::OnInit();
  if (eng::Transform* t = transform()->Find("ScrollView/Viewport/Content")) content = t;
  for (int i = 0; i < 3; ++i) milestones[static_cast<size_t>(i)].Find(this, progress::kMilestoneOrdinals[i]);
  for (int i = 0; i < 3; ++i)
    if (eng::Button* b = milestones[static_cast<size_t>(i)].receiveBtn) b->onClick.AddListener(
        eng::WhileAlive(this, &AwardPopup::TakeMilestone, i));
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (closeBtn) closeBtn->onClick.AddListener(eng::WhileAlive(this, &AwardPopup::OnCloseBtnBeClick));
}

void AwardPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  UpdateShow();
  UpdateRewardTextAndBtn();
}

void AwardPopup::UpdateAll() {
  UpdateShow();
  UpdateRewardTextAndBtn();
}

void AwardPopup::CleanItems() {
  if (!content) return;
  // Counting down keeps the indexes still to come valid if a despawned row leaves content.
  for (int i = content->childCount() - 1; i >= 0; --i) PoolService::Instance().Despawn(content->GetChild(i)->gameObject());
}

void AwardPopup::UpdateShow() {
  CleanItems();
  // Renewing the token makes a build still waiting for its template stop when it resumes, so rows
  // of two builds never mix.
  eng::FireAndForget(BuildRows(builds_.Renew(this)), "AwardPopup.UpdateShow");
}

eng::Task<void> AwardPopup::BuildRows(eng::Fresh<AwardPopup> self) {
  const auto* table = AwardSystem::Instance().Table();
  if (!table) co_return;
  const int32_t n = static_cast<int32_t>(table->GetDataList().size());
  for (int32_t i = 0; i < n; ++i) {
    auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(AwardSystem::kDetailPrefab);
    if (!self || !self->content) co_return;
    if (!prefab) {
      eng::Log::Error(std::string("timed prize row template not found: ") + AwardSystem::kDetailPrefab);
      co_return;
    }
    // The table may have been reloaded while the template loaded.
    if (i >= static_cast<int32_t>(table->GetDataList().size())) co_return;
    eng::GameObject* go = PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, self->content);
    AwardDetail* row = go ? go->GetComponent<AwardDetail>() : nullptr;
    if (!row) {
      PoolService::Instance().Despawn(go);
      co_return;
    }
    // The position in the table becomes the rung's index, the number compared with receiveCount.
    row->SetData(table->GetDataList()[static_cast<size_t>(i)].id, i);
  }
}

void AwardPopup::RefreshMilestone(int i) {
  const AwardPopupData* r = AwardSystem::Record();
  const auto* row = AwardSystem::Instance().FirstRow();
  if (!r || !row) return;
  milestones[static_cast<size_t>(i)].Refresh(r->receiveCount, progress::MilestoneThreshold(*row, i),
                                             progress::MilestoneStatus(*r, i));
}

void AwardPopup::UpdateRewardTextAndBtn() {
  for (int i = 0; i < 3; ++i) RefreshMilestone(i);
  const auto* row = AwardSystem::Instance().FirstRow();
  if (!row) return;
  for (int i = 0; i < 3; ++i)
    if (eng::Text* t = milestones[static_cast<size_t>(i)].rewardText)
      t->text = "x" + std::to_string(progress::MilestoneReward(*row, i));
}

// With a threshold of 3, a tap at receiveCount 2 does nothing, a tap at 3 pays, and later taps
// find the status at 1 and return.
void AwardPopup::TakeMilestone(int i) {
  AudioService::Instance().PlayDetached("UIButtonClick");
  AwardPopupData* r = AwardSystem::Record();
  const auto* row = AwardSystem::Instance().FirstRow();
  if (!r || !row) return;
  int32_t& status = progress::MilestoneStatus(*r, i);
  if (status != 0 || r->receiveCount < progress::MilestoneThreshold(*row, i)) return;
  // Marked through the reference into the record before the event and the payment, so listeners
  // already see it taken and a second tap cannot pay again.
  status = 1;
  EventService::Instance().CallEvent(Events::onReceivePrizeInfoChange);
  RefreshMilestone(i);
  MainManager::Instance().AddItem("1001", progress::MilestoneReward(*row, i));
  EventService::Instance().CallEvent(Events::CallAwardRedDotUpdate);
  HidePanel();
  // The first milestone's icons start below the centre, the others at the centre itself.
  progress::FlyFromMainPanel(PropItemType::Diamond, i == 0 ? eng::Vec3{0, -3, 0} : eng::Vec3{0, 0, 0});
}

void AwardPopup::OnCloseBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

}  // namespace game
