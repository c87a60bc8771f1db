/*
 * Leads the player through three steps: open the welfare screen, press its boost button, tap to
 * finish. The first two steps lay their tap area over the real button and then do what that button
 * does. Step 1 waits on welfareGuide2Flag, step 2 raises welfareGuideFlag, and step 3 ends the
 * tutorial, whose EndGuide sends the welfare change event.
 */
#include "tutorial/welfare_guide.h"

#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/events.h"
#include "app/ui_system.h"
#include "economy/welfare_popup.h"
#include "engine/registry.h"
#include "ui/main_panel.h"

namespace game {

void WelfareGuide::StartGuide() {
  eng::FireAndForget(SpawnGuideStep(GuideStepPath("WelfareGuide", "WelfareGuide1")), "WelfareGuide.StartGuide");
}

void WelfareGuide::EndGuide() { EventService::Instance().CallEvent(Events::onWelfareInfoChange); }

void WelfareGuide1::OnInit() {
  BindTapArea();
  if (auto* main = dynamic_cast<MainPanel*>(ShownPanel(PanelType::MainPanel)); main && main->welfareBtn)
    LayOver(main->welfareBtn->transform(), true);
}

void WelfareGuide1::OnButtonClick() {
  HideVisuals();
  AudioService::Instance().PlayDetached("UIButtonClick");
  // The wait is set before the screen is asked for. The sound and the opened panel are the same as
  // in MainPanel::OnWelfareBtnBeClick.
  WaitForScreen(GuideSystem::Instance().welfareGuide2Flag);
  UISystem::Instance().OpenPanelDetached(PanelType::WelfarePopup, nullptr);
}

void WelfareGuide2::OnInit() {
  BindTapArea();
  if (auto* popup = dynamic_cast<WelfarePopup*>(ShownPanel(PanelType::WelfarePopup)); popup && popup->gateAccelerateAdsBtn)
    LayOver(popup->gateAccelerateAdsBtn->transform(), false);
  CloseGuideMaskPopup();
}

void WelfareGuide2::OnButtonClick() {
  auto* popup = UISystem::Panel<WelfarePopup>(PanelType::WelfarePopup);
  if (!popup) {
    GiveUp("no welfare screen");
    return;
  }
  // The flag is up before the handler runs, so the handler already finds it set. Without a welfare
  // screen it is left untouched.
  GuideSystem::Instance().welfareGuideFlag = true;
  SpawnGuideMask();
  popup->OnGateAccelerateAdsBtnBeClick();
  Leave();
}

void WelfareGuide3::OnInit() { BindTapArea("ClickButton"); }

void WelfareGuide3::OnButtonClick() {
  GuideSystem::Instance().EndGuide(GuideType::WelfareSystemGuide);
  Leave();
}

void RegisterWelfareGuideSteps() {
  eng::ComponentRegistry::Register<WelfareGuide1>("WelfareGuide1");
  eng::ComponentRegistry::Register<WelfareGuide2>("WelfareGuide2");
  eng::ComponentRegistry::Register<WelfareGuide3>("WelfareGuide3");
}

}  // namespace game
