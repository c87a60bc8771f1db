/*
 * Draws the four achievement lines and pays out finished steps. OnInit finds the widgets and wires
 * the buttons, ShowPanel redraws everything, and a click runs Claim, which raises the offline cap,
 * advances the record and redraws from it. Records stay in the player data and are fetched by
 * position on each use, so a replaced record shows at the next redraw.
 */
#include "economy/achievement_popup.h"

#include <string>

#include "app/audio_service.h"
#include "app/common_manager.h"
#include "app/event_service.h"
#include "economy/achievement_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/progress_ui.h"
#include "engine/alive.h"

namespace game {

namespace {
constexpr const char* kLineNames[4] = {"Tourist", "Environment", "Gate", "Employee"};
}  // namespace

std::string AchievementPopup::RewardText(int32_t minutes) { return "离线收益上限 +" + std::to_string(minutes) + "分钟"; }

// Returns null without a player, for a line outside the list or for an empty slot. The pointer is
// borrowed from the player data, so do not keep it after the list changes.
AchievementData* AchievementPopup::Record(int line) {
  PlayerData* pd = Player();
  if (!pd || line < 0 || static_cast<size_t>(line) >= pd->achievementDatas.size()) return nullptr;
  return pd->achievementDatas[static_cast<size_t>(line)].get();
}

void AchievementPopup::OnInit() {
  BasePanel::OnInit();
  tipText = Lookup<eng::Text>("TipBg/TipText");
  for (int i = 0; i < 4; ++i) {
    const std::string n = kLineNames[i];
    const std::string bg = n + "Bg/";
    Line& l = lines[static_cast<size_t>(i)];
    l.profitDes = Lookup<eng::Text>(bg + n + "ProfitDes");
    l.pogressText = Lookup<eng::Text>(bg + n + "PogressText");
    l.reachBtn = Lookup<eng::Button>(bg + n + "ReachBtn");
    l.reachGrey = Lookup<eng::GameObject>(bg + n + "ReachGrey");
    if (l.reachBtn) l.reachBtn->onClick.AddListener(eng::WhileAlive(this, &AchievementPopup::Claim, i));
  }
  closeBtn = Lookup<eng::Button>("CloseBtn");
  if (closeBtn) closeBtn->onClick.AddListener(eng::WhileAlive(this, &AchievementPopup::OnCloseBtnBeClick));
}

void AchievementPopup::ShowPanel(const PanelParameterPtr& param) {
  BasePanel::ShowPanel(param);
  UpdateShow();
}

void AchievementPopup::UpdateShow() {
  UpdateTipShow();
  for (int i = 0; i < 4; ++i) UpdateLineShow(i);
}

void AchievementPopup::UpdateTipShow() {
  PlayerData* pd = Player();
  if (tipText && pd) tipText->text = "已累计" + std::to_string(pd->offlineMaxTime) + "分钟离线收益时长";
}

void AchievementPopup::UpdateLineShow(int line) {
  const AchievementData* a = Record(line);
  if (!a) return;
  Line& l = lines[static_cast<size_t>(line)];
  if (l.profitDes) l.profitDes->text = RewardText(a->rewardTime);
  const char* color;
  // A finished record with type 0 is a used-up chain and its line is hidden; with another type it
  // is a step waiting to be claimed.
  if (a->isFinish) {
    const bool running = a->type != 0;
    eng::Activate(l.profitDes, running);
    eng::Activate(l.reachBtn, running);
    eng::Activate(l.pogressText, running);
    eng::Activate(l.reachGrey, false);
    color = kDoneColor;
  } else {
    // A record replaced by the server may follow an exhausted one: its texts come back.
    eng::Activate(l.profitDes, true);
    eng::Activate(l.pogressText, true);
    eng::Activate(l.reachBtn, false);
    eng::Activate(l.reachGrey, true);
    color = kOpenColor;
  }
  // Uses the stored texts, not finishedNum and targetNum, so a redraw alone does not refresh the
  // counts.
  if (l.pogressText) l.pogressText->text = color + a->finishedStr + "</color>/" + a->targetStr;
}

void AchievementPopup::Claim(int line) {
  AudioService::Instance().PlayDetached("UIButtonClick");
  PlayerData* pd = Player();
  AchievementData* a = Record(line);
  // The button hides for anything else, but a click must not pay an open or exhausted step.
  if (!pd || !a || !a->isFinish || a->type == 0) return;
  // Built before SetNextAchievement, which can overwrite rewardTime with the next step's minutes;
  // the payment below precedes it for the same reason.
  const std::string claimed = RewardText(a->rewardTime);
  pd->offlineMaxTime = progress::SaturatingAdd(pd->offlineMaxTime, a->rewardTime);
  AchievementSystem::Instance().SetNextAchievement(*a);
  auto& mm = MainManager::Instance();
  // Switches on the line and not on a->type, which is already 0 when the last step has just been
  // claimed.
  switch (line) {
    case 0:
      mm.CheckIfAchievementIsTypeOne();
      break;
    case 1:
      mm.CheckIfAchievementIsTypeTwo();
      break;
    case 2:
      mm.CheckIfAchievementIsTypeThree();
      break;
    default:
      mm.CheckIfAchievementIsTypeFour();
      break;
  }
  const Line& l = lines[static_cast<size_t>(line)];
  CommonManager::Instance().ShowBgTips(claimed, progress::WorldOf(l.reachBtn, this, {-3.5f, 2, 0}));
  UpdateTipShow();
  UpdateLineShow(line);
  EventService::Instance().CallEvent(Events::onAchieveInfoChange);
}

void AchievementPopup::OnCloseBtnBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  HidePanel();
}

}  // namespace game
