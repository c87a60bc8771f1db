/*
 * Runs the advertising tutorial as a chain of eight steps, each laid over a real button and
 * passing the tap on to that screen's own handler. Where the next step comes from a screen that
 * opens or refreshes, the current one raises a hand-off flag in GuideSystem before it calls the
 * handler. Step 7 instead spawns step 8 itself after a delay. Steps 3, 5 and 6 also set the shared
 * advertisingGuideFlag before their handler runs, as the screens' tutorial path depends on it.
 * Steps 2, 3, 5 and 6 give up when their target is missing, while 7 and 8 carry on to the end.
 */
#include "tutorial/advertising_guide.h"

#include "app/event_service.h"
#include "app/events.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/invoke.h"
#include "engine/registry.h"
#include "facilities/advertising_popups.h"
#include "ui/main_panel.h"

namespace game {

namespace {

std::string StepPath(int step) { return GuideStepPath("AdvertisingGuide", "AdvertisingGuide" + std::to_string(step)); }

// Steps 1 and 4 press the same button for the same screen and differ only in the flag they raise.
// Both pointers to members are resolved when the step runs, so no panel has to exist yet. The
// three trues hide the visuals on tap, open on map 1 and lay over with a frame.
constexpr MainButtonStep::Shape kAdvertisingButton(bool GuideSystem::*handOff) {
  return {&MainPanel::advertisingBtn, handOff, PanelType::AdvertisingPopup, true, true, true};
}

AdvertisingPopup* Screen() { return UISystem::Panel<AdvertisingPopup>(PanelType::AdvertisingPopup); }
AdvertisingInvestmentPopup* OfferPage() {
  return UISystem::Panel<AdvertisingInvestmentPopup>(PanelType::AdvertisingInvestmentPopup);
}

// Row 0 of the screen when the screen is cached and has a row.
AdvertisingItem* BoardRow(AdvertisingPopup* screen) {
  // A missing screen, missing content and an empty list all give null, so callers need a single
  // check.
  if (!screen || !screen->dataContent) return nullptr;
  const auto rows = eng::ComponentsOfChildren<AdvertisingItem>(screen->dataContent);
  return rows.empty() ? nullptr : rows.front();
}
// The same contract as BoardRow, for the first row of the offer page.
AdvertisingInvestmentItem* OfferRow(AdvertisingInvestmentPopup* page) {
  if (!page || !page->content) return nullptr;
  const auto rows = eng::ComponentsOfChildren<AdvertisingInvestmentItem>(page->content);
  return rows.empty() ? nullptr : rows.front();
}

}  // namespace

void AdvertisingGuide::StartGuide() { eng::FireAndForget(SpawnGuideStep(StepPath(1)), "AdvertisingGuide.StartGuide"); }

// The board event goes out once for each map that qualifies, then the contract count once, without
// an argument.
void AdvertisingGuide::EndGuide() {
  ReleaseHeldBackMaps(Events::onAdvertisingInfoChange);
  EventService::Instance().CallEvent(Events::onTotalAdNumChange);
}

AdvertisingGuide1::AdvertisingGuide1() : MainButtonStep(kAdvertisingButton(&GuideSystem::advertisingGuide2Flag)) {}
AdvertisingGuide4::AdvertisingGuide4() : MainButtonStep(kAdvertisingButton(&GuideSystem::advertisingGuide5Flag)) {}

void AdvertisingGuide2::OnInit() {
  BindTapArea();
  // The screen has to be showing, not just cached, before the step is laid over its row. The guide
  // mask is closed whether or not a row was found, so the player can always tap on.
  if (ShownPanel(PanelType::AdvertisingPopup))
    if (AdvertisingItem* row = BoardRow(Screen())) LayOver(GuideTarget(row->unlockButton), true);
  CloseGuideMaskPopup();
}

void AdvertisingGuide2::OnButtonClick() {
  // The row is looked up again at the tap, since the list may have changed since OnInit. A step
  // with isCan false is treated as having no row.
  AdvertisingItem* row = isCan ? BoardRow(Screen()) : nullptr;
  if (!row) {
    // Nothing to point at: the step would cover the screen with a tap that does nothing.
    GiveUp("no board row to unlock");
    return;
  }
  const auto& pd = DataManager::Instance().playerData;
  // Missing player data counts as a score of 0. With an unlock score of 50, a score of 49 ends the
  // tutorial below, and exactly 50 goes on to the confirmation.
  const int32_t score = pd && pd->ResouceData ? pd->ResouceData->scoreNum : 0;
  if (score < row->itemData.unlockScore) {
    // Too little score: the handler opens the gate devices instead of the confirmation, which no
    // step follows, so the tutorial ends before that screen shows.
    GiveUp("the score is below the board's unlock score");
    row->OnUnlockButtonBeClick();
    return;
  }
  HideVisuals();
  // The wait is set up before the handler, which may open the confirmation within the call; a flag
  // raised afterwards could come too late.
  WaitForScreen(GuideSystem::Instance().advertisingGuide3Flag);
  row->OnUnlockButtonBeClick();
}

void AdvertisingGuide3::OnInit() {
  BindTapArea();
  // The cast gives null both when nothing is showing and when the panel is of another type, so one
  // test covers both.
  if (auto* popup = dynamic_cast<AdvertisingUnlockPopup*>(ShownPanel(PanelType::AdvertisingUnlockPopup)))
    LayOver(GuideTarget(popup->confirmButton), false);
  CloseGuideMaskPopup();
}

void AdvertisingGuide3::OnButtonClick() {
  auto* popup = UISystem::Panel<AdvertisingUnlockPopup>(PanelType::AdvertisingUnlockPopup);
  if (!popup) {
    GiveUp("no unlock confirmation");
    return;
  }
  // Flag and guide mask are in place before the confirm handler runs. Unlike steps 2 and 5, this
  // step waits for no screen: the mask covers the pause and the step leaves at once.
  GuideSystem::Instance().advertisingGuideFlag = true;
  SpawnGuideMask();
  popup->OnConfirmButtonBeClick();
  Leave();
}

void AdvertisingGuide5::OnInit() {
  BindTapArea();
  if (auto* screen = dynamic_cast<AdvertisingPopup*>(ShownPanel(PanelType::AdvertisingPopup)))
    LayOver(GuideTarget(screen->viewButton), true);
  CloseGuideMaskPopup();
}

void AdvertisingGuide5::OnButtonClick() {
  AdvertisingPopup* screen = Screen();
  if (!screen) {
    GiveUp("no advertising screen");
    return;
  }
  HideVisuals();
  auto& guide = GuideSystem::Instance();
  WaitForScreen(guide.advertisingGuide6Flag);
  guide.advertisingGuideFlag = true;  // the page that opens shows the tutorial offers
  screen->OnViewButtonBeClick();
}

void AdvertisingGuide6::OnInit() {
  BindTapArea();
  if (auto* page = dynamic_cast<AdvertisingInvestmentPopup*>(ShownPanel(PanelType::AdvertisingInvestmentPopup)))
    LayOver(GuideTarget(page->adButton), true);
  CloseGuideMaskPopup();
}

void AdvertisingGuide6::OnButtonClick() {
  AdvertisingInvestmentPopup* page = OfferPage();
  if (!page) {
    GiveUp("no offer page");
    return;
  }
  HideVisuals();
  auto& guide = GuideSystem::Instance();
  guide.advertisingGuideFlag = true;  // the ad button's tutorial path: no ad
  // Set before the ad button's handler, so a refresh that happens inside the call already finds
  // the flag. If none takes it, the timeout aborts the tutorial.
  WaitForRefresh(*this, guide.advertisingGuide7Flag);
  page->OnAdButtonBeClick();
}

void AdvertisingGuide7::OnInit() {
  BindTapArea();
  auto* page = dynamic_cast<AdvertisingInvestmentPopup*>(ShownPanel(PanelType::AdvertisingInvestmentPopup));
  if (!page) return;
  // When there is no row, or the step cannot be laid over its button, the step falls back on the
  // pointer and frame of its own layout.
  if (AdvertisingInvestmentItem* row = OfferRow(page); row && LayOver(GuideTarget(row->button), true)) return;
  guideAni = Lookup<eng::Transform>("GuideAni");
  frame = Lookup<eng::Transform>("GuideAni/Frame");
}

void AdvertisingGuide7::OnButtonClick() {
  HideVisuals();
  // A missing row only skips the signing. Step 8 is scheduled all the same, so the tutorial still
  // reaches its end.
  if (AdvertisingInvestmentItem* row = OfferRow(OfferPage())) row->OnContractButtonBeClick();
  SpawnGuideMask();
  // The invocation belongs to this step, so the step only hides its visuals here and leaves once
  // step 8 has been requested.
  eng::Invoke(this, "OpenAdvertisingGuide8", kStepEightDelay, [this] { OpenAdvertisingGuide8(); });
}

void AdvertisingGuide7::OpenAdvertisingGuide8() {
  eng::FireAndForget(SpawnGuideStep(StepPath(8), true), "AdvertisingGuide7.OpenAdvertisingGuide8");
  Leave();
}

void AdvertisingGuide8::OnInit() {
  BindTapArea();
  // The close button is pointed at only when the screen also has a board row.
  if (auto* screen = dynamic_cast<AdvertisingPopup*>(ShownPanel(PanelType::AdvertisingPopup)); screen && BoardRow(screen))
    LayOver(GuideTarget(screen->closeButton), false);
}

void AdvertisingGuide8::OnButtonClick() {
  // The tutorial ends before the close handler runs, so that handler no longer works under a
  // running tutorial. A missing screen skips only the close.
  GuideSystem::Instance().EndGuide(GuideType::AdvertisingSystemGuide);
  if (AdvertisingPopup* screen = Screen()) screen->OnCloseButtonBeClick();
  Leave();
}

void RegisterAdvertisingGuideSteps() {
  using eng::ComponentRegistry;
  // These names have to match the ones StepPath builds: StepPath(3), for one, asks for
  // AdvertisingGuide3. A new step needs its own line here.
  ComponentRegistry::Register<AdvertisingGuide1>("AdvertisingGuide1");
  ComponentRegistry::Register<AdvertisingGuide2>("AdvertisingGuide2");
  ComponentRegistry::Register<AdvertisingGuide3>("AdvertisingGuide3");
  ComponentRegistry::Register<AdvertisingGuide4>("AdvertisingGuide4");
  ComponentRegistry::Register<AdvertisingGuide5>("AdvertisingGuide5");
  ComponentRegistry::Register<AdvertisingGuide6>("AdvertisingGuide6");
  ComponentRegistry::Register<AdvertisingGuide7>("AdvertisingGuide7");
  ComponentRegistry::Register<AdvertisingGuide8>("AdvertisingGuide8");
}

}  // namespace game
