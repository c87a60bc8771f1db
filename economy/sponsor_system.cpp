#include "economy/sponsor_system.h"

#include <charconv>

#include "app/audio_service.h"
#include "app/event_service.h"
#include "config/config_service.h"
#include "economy/ad_system.h"
#include "economy/data_manager.h"
#include "economy/main_manager.h"
#include "economy/progress_ui.h"
#include "economy/prop_item_system.h"
#include "engine/alive.h"
#include "engine/clock.h"
#include "engine/log.h"

namespace game {

int64_t SponsorSystem::GetTimestamp() { return eng::Clock::UtcNowMs(); }

void SponsorSystem::HandleData(std::string_view timestamp) {
  if (timestamp.empty() || timestamp == "0") return;
  PlayerData* pd = Player();
  if (!pd || !pd->sponsorData) return;
  int64_t start = 0;
  const char* end = timestamp.data() + timestamp.size();
  auto [p, ec] = std::from_chars(timestamp.data(), end, start);
  if (ec != std::errc() || p != end) return;
  // Strictly more than 2 minutes: a start exactly 2 minutes ago still cools.
  pd->sponsorData->status = GetTimestamp() - start > kCoolingMs ? 1 : 0;
}

int32_t SponsorSystem::GetAddNum(int32_t score) {
  const auto* table = ConfigService::Instance().sponsorConfig.get();
  if (!table || table->GetDataList().empty()) {
    eng::Log::Error("SponsorConfig has no rows");
    return 0;
  }
  if (const auto* row = table->GetDataByID(std::to_string(score))) return row->addNum;
  return table->GetDataList().back().addNum;
}

void SponsorPopup::OnInit() {
  BasePanel::OnInit();
  numText = Lookup<eng::Text>("NumText");
  getButton = Lookup<eng::Button>("GetButton");
  closeButton = Lookup<eng::Button>("CloseButton");
  if (getButton) getButton->onClick.AddListener(eng::WhileAlive(this, &SponsorPopup::GetButtonBeClick));
  if (closeButton) closeButton->onClick.AddListener(eng::WhileAlive(this, &SponsorPopup::CloseButtonBeClick));
}

void SponsorPopup::ShowPanel(const PanelParameterPtr& param) {
  if (!param) return;
  if (auto* p = dynamic_cast<const SponsorPopupParameter*>(param.get())) isCoolingTime = p->isCoolingTime;
  BasePanel::ShowPanel(param);
  UpdateShow();
}

void SponsorPopup::UpdateShow() {
  PlayerData* pd = Player();
  const int32_t score = pd && pd->ResouceData ? pd->ResouceData->scoreNum : 0;
  addNum = SponsorSystem::GetAddNum(score);
  if (numText) numText->text = "+" + std::to_string(addNum);
}

void SponsorPopup::GetButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  AdSystem::Instance().PlayAdFor(AdType::Sponsor, this, &SponsorPopup::AddBankNoteNum, &SponsorPopup::TipFinishAD);
}

void SponsorPopup::AddBankNoteNum() {
  // The icons start from the button before the credit's events run.
  if (getButton) PropItemSystem::Instance().PlayFlyAnimation(getButton->transform(), PropItemType::Paper, 6);
  MainManager::Instance().AddBankNoteNum(addNum);
  UpdateCoolingTime();
  HidePanel();
}

void SponsorPopup::TipFinishAD() { HidePanel(); }

void SponsorPopup::CloseButtonBeClick() {
  AudioService::Instance().PlayDetached("UIButtonClick");
  UpdateCoolingTime();
  HidePanel();
}

void SponsorPopup::UpdateCoolingTime() {
  if (!isCoolingTime) return;
  PlayerData* pd = Player();
  if (!pd || !pd->sponsorData) return;
  pd->sponsorData->coolingStartTime = std::to_string(SponsorSystem::GetTimestamp());
  pd->sponsorData->status = 0;
  EventService::Instance().CallEvent(Events::onSponsorInfoChange);
}

}  // namespace game
