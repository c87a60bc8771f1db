/*
 * Runs the environment tutorial in five steps, each laid over a real button and passing the tap on
 * to the handler behind it. Steps 1 to 3 raise their successor's flag before that call, so the
 * screen that opens or refreshes can bring the next step, while step 4 spawns step 5 itself after
 * a delay. Rows are looked up anew at each tap. Steps 2 to 4 give up when their target is missing,
 * and step 5 ends the tutorial in any case.
 */
#include "tutorial/ambience_guide.h"

#include "app/events.h"
#include "app/ui_system.h"
#include "engine/invoke.h"
#include "engine/registry.h"
#include "facilities/ambience_popup.h"
#include "ui/main_panel.h"

namespace game {

namespace {

std::string StepPath(int step) { return GuideStepPath("AmbienceGuide", "AmbienceGuide" + std::to_string(step)); }

AmbiencePopup* Screen() { return UISystem::Panel<AmbiencePopup>(PanelType::AmbiencePopup); }

// Row `row` of the environment screen when it is cached and has that row.
AmbienceItem* Row(AmbiencePopup* screen, size_t row) {
  // An index past the end gives null just as a missing screen does: with a single row, asking for
  // row 1 yields null.
  if (!screen) return nullptr;
  const auto rows = screen->Rows();
  return row < rows.size() ? rows[row] : nullptr;
}

}  // namespace

void AmbienceGuide::StartGuide() { eng::FireAndForget(SpawnGuideStep(StepPath(1)), "AmbienceGuide.StartGuide"); }

void AmbienceGuide::EndGuide() { ReleaseHeldBackMaps(Events::onAmbienceInfoChange); }

AmbienceGuide1::AmbienceGuide1()
    : MainButtonStep({&MainPanel::environmentBtn, &GuideSystem::ambienceGuide2Flag, PanelType::AmbiencePopup, true, true,
                      true}) {}

void AmbienceGuide2::OnInit() {
  BindTapArea();
  if (ShownPanel(PanelType::AmbiencePopup))
    if (AmbienceItem* row = Row(Screen(), 0)) LayOver(GuideTarget(row->unlockButton), true);
  CloseGuideMaskPopup();
}

void AmbienceGuide2::OnButtonClick() {
  AmbienceItem* row = Row(Screen(), 0);
  if (!row) {
    GiveUp("no environment row to unlock");
    return;
  }
  HideVisuals();
  WaitForScreen(GuideSystem::Instance().ambienceGuide3Flag);
  row->OnUnlockButtonBeClick();
}

void AmbienceGuide3::OnInit() {
  BindTapArea();
  if (auto* popup = dynamic_cast<AmbienceUnlockPopup*>(ShownPanel(PanelType::AmbienceUnlockPopup)))
    LayOver(GuideTarget(popup->confirmButton), false);
  CloseGuideMaskPopup();
}

void AmbienceGuide3::OnButtonClick() {
  auto* popup = UISystem::Panel<AmbienceUnlockPopup>(PanelType::AmbienceUnlockPopup);
  // The environment screen is needed as well as the confirmation, because its refresh is what
  // takes the hand-off. Without it the step could only wait for the timeout.
  if (!popup || !Screen()) {
    GiveUp("no unlock confirmation over the environment screen");
    return;
  }
  HideVisuals();
  // Raised before the confirm handler, which may refresh the screen within the call.
  WaitForRefresh(*this, GuideSystem::Instance().ambienceGuide4Flag);
  popup->OnConfirmButtonBeClick();
}

void AmbienceGuide4::OnInit() {
  BindTapArea();
  mask = Lookup<eng::Image>("Mask");
  if (ShownPanel(PanelType::AmbiencePopup))
    if (AmbienceItem* row = Row(Screen(), 1)) LayOver(GuideTarget(row->upgradeButton), true);
}

void AmbienceGuide4::OnButtonClick() {
  AmbienceItem* row = isCan ? Row(Screen(), 1) : nullptr;
  if (!row) {
    // Nothing to point at: the step would cover the screen with a tap that does nothing.
    GiveUp("no second environment row to upgrade");
    return;
  }
  HideVisuals();
  // Made fully transparent, not removed, since the step itself stays alive through the delay.
  if (mask) mask->color = {0, 0, 0, 0};
  row->OnUpgradeButtonBeClick();
  SpawnGuideMask();
  // Scheduled whatever the upgrade handler did, so the chain does not depend on the upgrade
  // succeeding. Leaving before the delay is over would cancel it.
  eng::Invoke(this, "OpenAmbienceGuide5", kStepFiveDelay, [this] { OpenAmbienceGuide5(); });
}

void AmbienceGuide4::OpenAmbienceGuide5() {
  eng::FireAndForget(SpawnGuideStep(StepPath(5), true), "AmbienceGuide4.OpenAmbienceGuide5");
  Leave();
}

void AmbienceGuide5::OnInit() {
  BindTapArea();
  if (auto* screen = dynamic_cast<AmbiencePopup*>(ShownPanel(PanelType::AmbiencePopup)))
    LayOver(GuideTarget(screen->closeButton), false);
}

void AmbienceGuide5::OnButtonClick() {
  // Ended first, so the screen closes with the tutorial already over. Without a screen only the
  // close is skipped.
  GuideSystem::Instance().EndGuide(GuideType::AmbienceSystemGuide);
  if (AmbiencePopup* screen = Screen()) screen->OnCloseButtonBeClick();
  Leave();
}

void RegisterAmbienceGuideSteps() {
  using eng::ComponentRegistry;
  // The names must equal those StepPath builds, such as AmbienceGuide4 for step 4.
  ComponentRegistry::Register<AmbienceGuide1>("AmbienceGuide1");
  ComponentRegistry::Register<AmbienceGuide2>("AmbienceGuide2");
  ComponentRegistry::Register<AmbienceGuide3>("AmbienceGuide3");
  ComponentRegistry::Register<AmbienceGuide4>("AmbienceGuide4");
  ComponentRegistry::Register<AmbienceGuide5>("AmbienceGuide5");
}

}  // namespace game
