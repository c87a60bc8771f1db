/*
 * Runs two short tutorials by laying tap steps over the real screens. Each StartGuide spawns the
 * first step of its tutorial. In the employee tutorial, step 2 arms a wait and then presses the
 * real hire button, and step 3 ends the tutorial and confirms; steps 1 and 2 share
 * GuideSystem::employeeGuideFlag. The training tutorial has a single step. The step classes have
 * to be registered by name through RegisterStaffGuideSteps.
 */
#include "tutorial/staff_guides.h"

#include "app/events.h"
#include "app/ui_system.h"
#include "engine/registry.h"
#include "facilities/employee_popup.h"
#include "ui/main_panel.h"

namespace game {

namespace {

std::string StepPath(int step) { return GuideStepPath("EmployeeGuide", "EmployeeGuide" + std::to_string(step)); }

EmployeeDetail* FirstRow() {
  auto* screen = UISystem::Panel<EmployeePopup>(PanelType::EmployeePopup);
  if (!screen) return nullptr;
  const auto rows = screen->Rows();
  return rows.empty() ? nullptr : rows.front();
}

}  // namespace

void EmployeeGuide::StartGuide() { eng::FireAndForget(SpawnGuideStep(StepPath(1)), "EmployeeGuide.StartGuide"); }

void EmployeeGuide::EndGuide() { ReleaseHeldBackMaps(Events::onEmployeeInfoChange); }

void CultivateGuide::StartGuide() {
  eng::FireAndForget(SpawnGuideStep(GuideStepPath("CultivateGuide", "CultivateGuide1")), "CultivateGuide.StartGuide");
}

EmployeeGuide1::EmployeeGuide1()
    : MainButtonStep({&MainPanel::employeeBtn, &GuideSystem::employeeGuideFlag, PanelType::EmployeePopup, true, true,
                      true}) {}

void EmployeeGuide2::OnInit() {
  BindTapArea();
  if (ShownPanel(PanelType::EmployeePopup))
    if (EmployeeDetail* row = FirstRow()) LayOver(GuideTarget(row->unlockBtn), true);
  CloseGuideMaskPopup();
}

void EmployeeGuide2::OnButtonClick() {
  EmployeeDetail* row = FirstRow();
  // The row is looked up again at the tap, not kept from OnInit, since the list may have changed
  // in between. Without a row the step gives up before it hides anything or starts to wait.
  if (!row) {
    GiveUp("no employee row to hire");
    return;
  }
  HideVisuals();
  WaitForScreen(GuideSystem::Instance().employeeGuideFlag);
  row->OnUnlockBtnBeClick();
}

void EmployeeGuide3::OnInit() {
  BindTapArea();
  if (auto* popup = dynamic_cast<EmployeeGetPopup*>(ShownPanel(PanelType::EmployeeGetPopup)))
    LayOver(GuideTarget(popup->confirmBtn), false);
  CloseGuideMaskPopup();
}

void EmployeeGuide3::OnButtonClick() {
  GuideSystem::Instance().EndGuide(GuideType::EmployeeSystemGuide);
  // A missing popup only skips the press: the tutorial has already ended and the step still
  // leaves.
  if (auto* popup = UISystem::Panel<EmployeeGetPopup>(PanelType::EmployeeGetPopup)) popup->OnConfirmBtnBeClick();
  Leave();
}

CultivateGuide1::CultivateGuide1()
    : MainButtonEndStep({&MainPanel::trainingBtn, GuideType::CultivateSystemGuide, PanelType::CultivatePopup, true}) {}

void RegisterStaffGuideSteps() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<EmployeeGuide1>("EmployeeGuide1");
  ComponentRegistry::Register<EmployeeGuide2>("EmployeeGuide2");
  ComponentRegistry::Register<EmployeeGuide3>("EmployeeGuide3");
  ComponentRegistry::Register<CultivateGuide1>("CultivateGuide1");
}

}  // namespace game
