/*
 * Plays the first-entry tutorial as a chain of 21 steps. A step binds its tap area in OnInit,
 * mostly lays itself over a live control, and on a tap presses that control through its own
 * handler. The next step comes in one of three ways: spawned directly, spawned after a timer, or
 * spawned by a guide cue that finds the GuideSystem flag this step set. Flags are therefore set
 * before the action that triggers the cue. A purchase or tourist step whose target is gone gives
 * up, while step 21 is the regular end.
 */
#include "tutorial/first_enter_game_guide.h"

#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/events.h"
#include "app/ui_system.h"
#include "economy/main_manager.h"
#include "engine/alive.h"
#include "engine/invoke.h"
#include "engine/registry.h"
#include "park/device_popup.h"
#include "park/device_unlock_popup.h"
#include "park/gate_obj.h"
#include "park/map_controller.h"
#include "park/map_obj.h"
#include "park/tourist_chart_popup.h"
#include "park/tourist_get_popup.h"
#include "ui/main_panel.h"
#include "ui/main_panel_mission_area.h"

namespace game {

namespace {

// The cast turns a panel of another type into null as well, so one null check covers both cases.
template <class P>
P* ShownAs(PanelType type) {
  return dynamic_cast<P*>(IGuidePanel::ShownPanel(type));
}

// Null when the main screen is not shown; callers pass the result straight to LayOver.
eng::Transform* OnMainPanel(const char* path) {
  BasePanel* main = ShownAs<BasePanel>(PanelType::MainPanel);
  return main ? main->Lookup<eng::Transform>(path) : nullptr;
}

eng::Transform* Of(const eng::Component* c) { return c ? c->transform() : nullptr; }

// Row `row` of gate 1's channel on the shown device screen, when the channel has more than
// `minRows` rows; null otherwise.
DeviceItem* DeviceRow(int row, int minRows) {
  auto* popup = ShownAs<DevicePopup>(PanelType::DevicePopup);
  if (!popup || !popup->channelContent || popup->channelContent->childCount() < 1) return nullptr;
  auto* channel = popup->channelContent->GetChild(0)->gameObject()->GetComponent<DeviceChannel>();
  // Callers must pass minRows no smaller than row, since this is the only bound on GetChild(row).
  // Row 2 with minRows 2 needs at least three children.
  if (!channel || !channel->dataContent || channel->dataContent->childCount() <= minRows) return nullptr;
  return channel->dataContent->GetChild(row)->gameObject()->GetComponent<DeviceItem>();
}

// The rows of the shown tourist chart.
std::vector<TouristDetail*> TouristRows() {
  auto* chart = ShownAs<TouristChartPopup>(PanelType::TouristChartPopup);
  if (!chart || !chart->content) return {};
  return eng::ComponentsOfChildren<TouristDetail>(chart->content->transform());
}

void StartFirstStep() { eng::FireAndForget(SpawnGuideStep(FirstGuideStepPath(1)), "FirstEnterGameGudie.StartGuide"); }

}  // namespace

// ------------------------------------------------------------------ the tutorial

void FirstEnterGameGudie::StartGuide() { StartFirstStep(); }

// The events are sent in one go when the tutorial ends. The gate event carries the current map
// index, so the gates of other maps are not named here.
void FirstEnterGameGudie::EndGuide() {
  auto& bus = EventService::Instance();
  bus.CallEvent(Events::onBaseResourceBankNoteNumChange);
  bus.CallEvent(Events::onGateChangeToNet, MainManager::Instance().currentMapIndex);
  bus.CallEvent(Events::onTouristDataChange);
  bus.CallEvent(Events::onCurrentMissionChange);
}

// ------------------------------------------------------------------ 1, 2

void FirstEnterGameGuide1::OnInit() {
  BindTapArea("ClickButton");
  // Found by name and held as a Ref, which the tap tests again before it uses the camera.
  virtualCamera = eng::GameObject::Find("VirtualCamera");
  frame = Lookup<eng::Transform>("Frame");
}

void FirstEnterGameGuide1::OnButtonClick() {
  // Hiding the button before the pan keeps a second tap from starting another pan on top of the
  // first.
  eng::Activate(button, false);
  eng::Activate(frame, false);
  eng::GameObject* cam = virtualCamera.get();
  // Without a camera the pan is skipped and the chain goes on after the short delay alone.
  if (!cam) {
    ScheduleStepTwo();
    return;
  }
  eng::Transform* t = cam->transform();
  // Two yoyo loops make one trip out and one back: from x 10 to 15 and back to 10, 1.7 s each way.
  // With the 0.3 s delay, step 2 comes about 3.7 s after the tap. The completion callback runs
  // only while this step is alive.
  pan_ = eng::Tweens::LocalMoveX(t, t->localPosition().x + kPan, kPanSeconds)
             .SetEase(eng::Ease::OutSine)
             .SetLoops(2, eng::LoopType::Yoyo)
             .SetTarget(this)
             .OnComplete(eng::WhileAlive(this, &FirstEnterGameGuide1::ScheduleStepTwo));
}

void FirstEnterGameGuide1::ScheduleStepTwo() {
  eng::Invoke(this, "OpenGuideTwoPanel", kStepTwoDelay, [this] { OpenGuideTwoPanel(); });
}

void FirstEnterGameGuide1::OpenGuideTwoPanel() { SpawnNextAndLeave(FirstGuideStepPath(2)); }

void FirstEnterGameGuide2::OnInit() {
  BindTapArea();
  // Exists is asked first, so Instance is not called when there is no map controller.
  AMapObj* map = MapController::Exists() ? MapController::Instance().currentMapObj.get() : nullptr;
  if (!map) return;
  // Gate 1 is sought with find, which adds no entry when the map lacks it; the step then stays
  // where its template puts it.
  auto it = map->gateDic.find(1);
  if (it != map->gateDic.end() && it->second && it->second->closeGameObject)
    LayOver(it->second->closeGameObject->transform(), false);
}

void FirstEnterGameGuide2::OnButtonClick() { SpawnNextAndLeave(FirstGuideStepPath(3)); }

// ------------------------------------------------------------------ the device purchases

void FirstGuideDeviceButtonStep::OnInit() {
  BindTapArea();
  if (auto* main = ShownAs<MainPanel>(PanelType::MainPanel)) LayOver(Of(main->deviceBtn), true);
}

void FirstGuideDeviceButtonStep::OnButtonClick() {
  HideVisuals();
  AudioService::Instance().PlayDetached("UIButtonClick");
  // The flag is handed over before the screen opens, because the screen's cue looks for it as soon
  // as the rows are in place. Step 3 passes firstGuide4Flag, which the DeviceRowScrolled cue
  // answers with step 4.
  WaitForScreen(GuideSystem::Instance().*handOff_);
  // Map 1 is written at the tap, so the device screen opens on it whichever map is shown.
  sceneParameter->mapIndex = 1;
  UISystem::Instance().OpenPanelDetached(PanelType::DevicePopup, sceneParameter);
}

void FirstGuideDeviceRowStep::OnInit() {
  BindTapArea();
  // Laying over asks for one row beyond the target: for row 1 the channel needs three rows here,
  // while the tap below needs two.
  if (DeviceItem* item = DeviceRow(row_, row_ + 1); item && item->upgradeButton) LayOver(Of(item->upgradeButton), true);
  CloseGuideMaskPopup();
}

void FirstGuideDeviceRowStep::OnButtonClick() {
  HideVisuals();
  // The row is fetched afresh at the tap; if it has gone, the tutorial is given up rather than
  // left waiting for a confirmation that cannot open.
  DeviceItem* item = DeviceRow(row_, row_);
  if (!item) {
    GiveUp("no device row " + std::to_string(row_));
    return;
  }
  // Unaffordable, the handler opens the sponsor screen instead of the confirmation: the chain
  // cannot go on, so it ends before that screen shows (no mask over it).
  if (item->_itemData && !DeviceItem::CanUpgrade(item->_itemData->upgradePrice)) {
    GiveUp("the device is not affordable");
    item->OnUpgradeButtonBeClick();
    return;
  }
  // The wait is set up first, since the handler opens the confirmation whose cue takes this flag.
  WaitForScreen(GuideSystem::Instance().*handOff_);
  item->OnUpgradeButtonBeClick();
}

void FirstGuideDeviceUnlockStep::OnInit() {
  BindTapArea();
  if (auto* popup = ShownAs<DeviceUnlockPopup>(PanelType::DeviceUnlockPopup)) LayOver(Of(popup->unlockButton), false);
  CloseGuideMaskPopup();
}

void FirstGuideDeviceUnlockStep::OnButtonClick() {
  // The confirmation may have closed since OnInit, so it is fetched again, and without it no
  // purchase can bring the next step.
  auto* popup = UISystem::Panel<DeviceUnlockPopup>(PanelType::DeviceUnlockPopup);
  if (!popup) {
    GiveUp("no purchase confirmation");
    return;
  }
  // No screen follows here: the gate's upgrade cue takes the flag and brings step 6, 10 or 13.
  // Flag and mask must both be in place before the handler runs, as that cue uses the one and
  // removes the other. The step itself can leave at once.
  GuideSystem::Instance().*handOff_ = true;
  SpawnGuideMask();
  popup->OnUnlockButtonBeClick();
  Leave();
}

// ------------------------------------------------------------------ narrative steps

void FirstGuideNarrativeStep::OnInit() {
  // The tap area is the template's "ClickButton", not the covered control, so a tap moves the
  // story on without pressing anything on the main screen.
  clickButton = BindTapArea("ClickButton");
  LayOver(OnMainPanel(target_), false);
}

// Step 6 holds next_ 7 and step 13 holds 14, so one class serves both.
void FirstGuideNarrativeStep::OnButtonClick() { SpawnNextAndLeave(FirstGuideStepPath(next_)); }

// ------------------------------------------------------------------ the tourist chart

void FirstGuideTouristButtonStep::OnInit() {
  BindTapArea();
  LayOver(OnMainPanel("CustomerBottomFrame/TouristBtn"), true);
}

void FirstGuideTouristButtonStep::OnButtonClick() {
  HideVisuals();
  AudioService::Instance().PlayDetached("UIButtonClick");
  // Step 14 waits on firstGuide15Flag and step 18 on firstGuide19Flag; the chart's cue tells by
  // the set flag which step to spawn.
  WaitForScreen(GuideSystem::Instance().*handOff_);
  UISystem::Instance().OpenPanelDetached(PanelType::TouristChartPopup, nullptr);
}

void FirstEnterGameGuide15::OnInit() {
  BindTapArea();
  const auto rows = TouristRows();
  if (!rows.empty()) LayOver(Of(rows.front()->unlockBtn), true);
  CloseGuideMaskPopup();
}

void FirstEnterGameGuide15::OnButtonClick() {
  HideVisuals();
  // The list is read again because the chart may have closed or changed since OnInit.
  const auto rows = TouristRows();
  if (rows.empty()) {
    GiveUp("the tourist chart has no rows");
    return;
  }
  // Set before the unlock handler runs, so that the announcement finds the flag when it shows.
  WaitForScreen(GuideSystem::Instance().firstGuide16Flag);
  rows.front()->OnUnlockBtnBeClick();
}

void FirstEnterGameGuide16::OnInit() {
  BindTapArea();
  if (auto* popup = ShownAs<TouristGetPopup>(PanelType::TouristGetPopup)) LayOver(Of(popup->confirmBtn), false);
  CloseGuideMaskPopup();
}

void FirstEnterGameGuide16::OnButtonClick() {
  auto* popup = UISystem::Panel<TouristGetPopup>(PanelType::TouristGetPopup);
  if (!popup) {
    GiveUp("no tourist announcement");
    return;
  }
  // The tourists' arrival takes this flag and spawns step 17. The mask covers the time between,
  // and it is spawned before the confirm handler starts that sequence.
  GuideSystem::Instance().firstGuide17Flag = true;
  SpawnGuideMask();
  popup->OnConfirmBtnBeClick();
  Leave();
}

void FirstEnterGameGuide17::OnInit() {
  mask = Lookup<eng::Image>("Mask");
  BindTapArea();
  LayOver(OnMainPanel("MissionArea/UnFinishButton"), true);
}

void FirstEnterGameGuide17::OnButtonClick() {
  HideVisuals();
  // The backdrop is made fully transparent while the step object stays alive, because the timer
  // below still has to run on it.
  if (mask) mask->color = {0, 0, 0, 0};
  // A missing main screen or mission area only skips the claim; the timer still brings step 18.
  if (BasePanel* main = UISystem::Panel(PanelType::MainPanel))
    if (auto* area = main->Lookup<MainPanelMissionArea>("MissionArea")) area->MissionBtnBeClick();
  SpawnGuideMask();
  eng::Invoke(this, "OpenGuide18", kNextDelay, [this] { OpenGuide18(); });
}

void FirstEnterGameGuide17::OpenGuide18() {
  // Passing true removes the guide mask once step 18 is bound, so the screen stays covered until
  // then.
  eng::FireAndForget(SpawnGuideStep(FirstGuideStepPath(18), true), "FirstEnterGameGuide17.OpenGuide18");
  Leave();
}

void FirstEnterGameGuide19::OnInit() {
  BindTapArea();
  if (!ShownAs<TouristChartPopup>(PanelType::TouristChartPopup)) return;
  const auto rows = TouristRows();
  // The count is kept for the tap, which acts on the last row known at binding.
  count = static_cast<int32_t>(rows.size());
  if (count > 0) LayOver(Of(rows.back()->unlockBtn), true);
  CloseGuideMaskPopup();
}

void FirstEnterGameGuide19::OnButtonClick() {
  const auto rows = TouristRows();
  // With no row to act on the tap does nothing.
  if (count <= 0 || static_cast<int32_t>(rows.size()) < count) return;
  HideVisuals();
  // With 5 rows at binding this is index 4, and it stays 4 if the list has grown since. The check
  // above keeps the index in range if the list has shrunk.
  rows[static_cast<size_t>(count - 1)]->OnUpgradeBtnBeClick();
  SpawnGuideMask();
  // The step must stay alive for the 0.2 s wait, so it leaves only in OpenGuide20.
  eng::Invoke(this, "OpenGuide20", kNextDelay, [this] { OpenGuide20(); });
}

void FirstEnterGameGuide19::OpenGuide20() {
  eng::FireAndForget(SpawnGuideStep(FirstGuideStepPath(20), true), "FirstEnterGameGuide19.OpenGuide20");
  Leave();
}

void FirstEnterGameGuide20::OnInit() {
  BindTapArea();
  if (auto* chart = ShownAs<TouristChartPopup>(PanelType::TouristChartPopup)) LayOver(Of(chart->closeButton), false);
}

void FirstEnterGameGuide20::OnButtonClick() {
  eng::Activate(Lookup<eng::Transform>("Button"), false);
  eng::Activate(Lookup<eng::Transform>("GuideAni"), false);
  // The chart is closed before step 21 is spawned; if it is already gone, the chain simply goes
  // on.
  if (auto* chart = UISystem::Panel<TouristChartPopup>(PanelType::TouristChartPopup))
    chart->OnCloseButtonBeClick();
  SpawnNextAndLeave(FirstGuideStepPath(21));
}

void FirstEnterGameGuide21::OnInit() { BindTapArea("ClickButton"); }

void FirstEnterGameGuide21::OnButtonClick() {
  // Ends the whole tutorial through GuideSystem before this last step removes itself.
  GuideSystem::Instance().EndGuide(GuideType::FirstEnterGameGuide);
  Leave();
}

// Steps 3 to 14 and 18 are classes generated by the header's macro. A name here must match the
// class name, and a new step needs its own line.
void RegisterFirstEnterGameGuideSteps() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<FirstEnterGameGuide1>("FirstEnterGameGuide1");
  ComponentRegistry::Register<FirstEnterGameGuide2>("FirstEnterGameGuide2");
  ComponentRegistry::Register<FirstEnterGameGuide3>("FirstEnterGameGuide3");
  ComponentRegistry::Register<FirstEnterGameGuide4>("FirstEnterGameGuide4");
  ComponentRegistry::Register<FirstEnterGameGuide5>("FirstEnterGameGuide5");
  ComponentRegistry::Register<FirstEnterGameGuide6>("FirstEnterGameGuide6");
  ComponentRegistry::Register<FirstEnterGameGuide7>("FirstEnterGameGuide7");
  ComponentRegistry::Register<FirstEnterGameGuide8>("FirstEnterGameGuide8");
  ComponentRegistry::Register<FirstEnterGameGuide9>("FirstEnterGameGuide9");
  ComponentRegistry::Register<FirstEnterGameGuide10>("FirstEnterGameGuide10");
  ComponentRegistry::Register<FirstEnterGameGuide11>("FirstEnterGameGuide11");
  ComponentRegistry::Register<FirstEnterGameGuide12>("FirstEnterGameGuide12");
  ComponentRegistry::Register<FirstEnterGameGuide13>("FirstEnterGameGuide13");
  ComponentRegistry::Register<FirstEnterGameGuide14>("FirstEnterGameGuide14");
  ComponentRegistry::Register<FirstEnterGameGuide15>("FirstEnterGameGuide15");
  ComponentRegistry::Register<FirstEnterGameGuide16>("FirstEnterGameGuide16");
  ComponentRegistry::Register<FirstEnterGameGuide17>("FirstEnterGameGuide17");
  ComponentRegistry::Register<FirstEnterGameGuide18>("FirstEnterGameGuide18");
  ComponentRegistry::Register<FirstEnterGameGuide19>("FirstEnterGameGuide19");
  ComponentRegistry::Register<FirstEnterGameGuide20>("FirstEnterGameGuide20");
  ComponentRegistry::Register<FirstEnterGameGuide21>("FirstEnterGameGuide21");
}

}  // namespace game
