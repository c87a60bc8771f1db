/*
 * Supplies what the feature tutorials share: the release of held-back map events, the wait for a
 * refresh, and the two kinds of step laid over a main screen button. MainButtonStep raises a
 * hand-off flag and then opens its screen for the next step to follow. MainButtonEndStep ends the
 * tutorial first and leaves once its screen is showing.
 */
#include "tutorial/feature_guide_steps.h"

#include <functional>

#include "app/audio_service.h"
#include "app/event_service.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/alive.h"
#include "engine/invoke.h"
#include "ui/main_panel.h"

namespace game {

namespace {

// Opens the screen, awaits its showing, then runs `then`.
eng::Task<void> OpenThen(PanelType screen, PanelParameterPtr param, std::function<void()> then) {
  co_await UISystem::Instance().OpenPanel(screen, std::move(param));
  then();
}

}  // namespace

// Map 1 goes out even when it is locked, other maps only when unlocked: with only map 3 unlocked,
// listeners hear 1 and 3. Without player data nothing is sent.
void ReleaseHeldBackMaps(std::string_view event) {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd) return;
  const auto maps = pd->mapDatas;  // a copy: a listener may rebuild the list
  for (const auto& map : maps)
    if (map && (map->mapIndex == 1 || map->isUnlock)) EventService::Instance().CallEvent(event, int32_t{map->mapIndex});
}

void WaitForRefresh(IGuidePanel& step, bool& handOffFlag) {
  // Callers run this before the action that refreshes, so the receiver finds both the flag and the
  // step it has to replace.
  handOffFlag = true;
  GuideSystem::Instance().currentGuideObj = step.gameObject();
  // The receiver that destroys this step cancels the invocation with it.
  eng::Invoke(&step, "HandOffTimeout", IGuidePanel::kHandOffSeconds, [name = std::string(step.TypeName())] {
    GuideSystem::Instance().AbortGuide(name + ": no refresh took the hand-off");
  });
}

// ------------------------------------------------------------------ MainButtonStep

void MainButtonStep::OnInit() {
  BindTapArea();
  if (auto* main = dynamic_cast<MainPanel*>(ShownPanel(PanelType::MainPanel)))
    LayOver(GuideTarget(main->*shape_.button), shape_.withFrame);
}

void MainButtonStep::OnButtonClick() {
  if (shape_.hides) HideVisuals();
  AudioService::Instance().PlayDetached("UIButtonClick");
  // Comes before the opening, so a screen that shows at once finds the flag already up.
  WaitForScreen(GuideSystem::Instance().*shape_.handOff);
  PanelParameterPtr param;
  if (shape_.onMap1) {
    // The step's own parameter object is changed in place and passed on. Without onMap1 the screen
    // gets a null parameter.
    sceneParameter->mapIndex = 1;
    param = sceneParameter;
  }
  UISystem::Instance().OpenPanelDetached(shape_.screen, param);
}

// ------------------------------------------------------------------ MainButtonEndStep

void MainButtonEndStep::OnInit() {
  BindTapArea();
  if (auto* main = dynamic_cast<MainPanel*>(ShownPanel(PanelType::MainPanel)))
    LayOver(GuideTarget(main->*shape_.button), false);
}

void MainButtonEndStep::OnButtonClick() {
  GuideSystem::Instance().EndGuide(shape_.guide);
  AudioService::Instance().PlayDetached("UIButtonClick");
  PanelParameterPtr param;
  if (shape_.onMap1) {
    sceneParameter->mapIndex = 1;
    param = sceneParameter;
  }
  // The step stays until the screen is showing, then leaves. WhileAlive drops that call if the
  // step was destroyed during the wait.
  eng::FireAndForget(OpenThen(shape_.screen, std::move(param), eng::WhileAlive(this, &MainButtonEndStep::Leave)),
                     TypeName());
}

}  // namespace game
