/*
 * Spawns the first step of four short tutorials and defines the steps they run. A first step
 * covers a main-screen button and, in the stall, map and hospitality tutorials, passes a
 * GuideSystem flag to the screen it opens; that screen's receiver spawns the second step. The
 * second step lies over a control of the opened screen, ends the tutorial when tapped and then
 * presses the real control. The quick-spot tutorial has one step, so it waits on no flag.
 */
#include "tutorial/feature_guides.h"

#include "app/ui_system.h"
#include "engine/registry.h"
#include "facilities/hospitality_popup.h"
#include "facilities/stall_popup.h"
#include "park/map_popup.h"
#include "ui/main_panel.h"

namespace game {

namespace {

// The step name is the folder name plus "1", so "StallGuide" spawns "StallGuide1" from the folder
// "StallGuide".
void SpawnFirst(const char* folder) {
  eng::FireAndForget(SpawnGuideStep(GuideStepPath(folder, std::string(folder) + "1")), folder);
}

// A missing screen and an empty list both give null, so callers need one check.
template <class Screen, class Row>
Row* FirstRow(PanelType type) {
  auto* screen = UISystem::Panel<Screen>(type);
  if (!screen) return nullptr;
  const std::vector<Row*> rows = screen->Rows();
  return rows.empty() ? nullptr : rows.front();
}

StallItem* FirstStall() { return FirstRow<StallPopup, StallItem>(PanelType::StallPopup); }
HospitalityItem* FirstPost() { return FirstRow<HospitalityPopup, HospitalityItem>(PanelType::HospitalityPopup); }

}  // namespace

void StallGuide::StartGuide() { SpawnFirst("StallGuide"); }
void QuickSpotGuide::StartGuide() { SpawnFirst("QuickSpotGuide"); }
void MapGuide::StartGuide() { SpawnFirst("MapGuide"); }
void HospitalityGuide::StartGuide() { SpawnFirst("HospitalityGuide"); }

// The three booleans are onMap1, hides and withFrame, in that order. Stall and hospitality open
// with the step's scene parameter, the map screen without one.
StallGuide1::StallGuide1()
    : MainButtonStep({&MainPanel::boothBtn, &GuideSystem::stallGuideFlag, PanelType::StallPopup, true, false, false}) {}
MapGuide1::MapGuide1()
    : MainButtonStep({&MainPanel::childrenPlaygroundBtn, &GuideSystem::mapGuideFlag, PanelType::MapPopup, false, false,
                      false}) {}
HospitalityGuide1::HospitalityGuide1()
    : MainButtonStep({&MainPanel::welcomeBtn, &GuideSystem::hospitalityGuideFlag, PanelType::HospitalityPopup, true,
                      false, false}) {}
QuickSpotGuide1::QuickSpotGuide1()
    : MainButtonEndStep({&MainPanel::levelBtn, GuideType::QuickSpotSystemGuide, PanelType::LevelSelectPopup, false}) {}

void StallGuide2::OnInit() {
  BindTapArea();
  // Without a screen or a row the step is not laid over anything, but the mask popup still closes.
  if (ShownPanel(PanelType::StallPopup))
    if (StallItem* row = FirstStall()) LayOver(GuideTarget(row->setupButton), false);
  CloseGuideMaskPopup();
}

void StallGuide2::OnButtonClick() {
  GuideSystem::Instance().EndGuide(GuideType::StallSystemGuide);
  // The row is looked up again at the tap, so no row pointer is held from OnInit.
  if (StallItem* row = FirstStall()) row->OnSetupButtonBeClick();
  Leave();
}

void MapGuide2::OnInit() {
  BindTapArea();
  if (auto* screen = dynamic_cast<MapPopup*>(ShownPanel(PanelType::MapPopup)))
    LayOver(GuideTarget(screen->scenes[1].button), false);
  CloseGuideMaskPopup();
}

void MapGuide2::OnButtonClick() {
  GuideSystem::Instance().EndGuide(GuideType::MapSystemGuide);
  if (auto* screen = UISystem::Panel<MapPopup>(PanelType::MapPopup)) screen->OnScene02ButtonBeClick();
  Leave();
}

void HospitalityGuide2::OnInit() {
  BindTapArea();
  if (ShownPanel(PanelType::HospitalityPopup))
    if (HospitalityItem* row = FirstPost()) LayOver(GuideTarget(row->setupButton), false);
  CloseGuideMaskPopup();
}

void HospitalityGuide2::OnButtonClick() {
  GuideSystem::Instance().EndGuide(GuideType::HospitalityGuide);
  // With no row left the press is skipped; the tutorial has ended by then and the step still
  // leaves.
  if (HospitalityItem* row = FirstPost()) row->OnSetupButtonBeClick();
  Leave();
}

// Each step is registered under its own class name; a new step class needs a line here too.
void RegisterFeatureGuideSteps() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<StallGuide1>("StallGuide1");
  ComponentRegistry::Register<StallGuide2>("StallGuide2");
  ComponentRegistry::Register<QuickSpotGuide1>("QuickSpotGuide1");
  ComponentRegistry::Register<MapGuide1>("MapGuide1");
  ComponentRegistry::Register<MapGuide2>("MapGuide2");
  ComponentRegistry::Register<HospitalityGuide1>("HospitalityGuide1");
  ComponentRegistry::Register<HospitalityGuide2>("HospitalityGuide2");
}

}  // namespace game
