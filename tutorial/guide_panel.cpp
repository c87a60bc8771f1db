/*
 * Moves a tutorial from one step object to the next. SpawnGuideStep loads a step, shows it and
 * runs its OnInit; the first tap then runs OnButtonClick, which can spawn the next step directly
 * or leave that to a screen. In the second case the step raises a flag kept in GuideSystem and
 * waits, and ReceiveGuideStep later takes the flag and spawns the successor, whose arrival removes
 * the waiting object. Hand-off timeouts and failed spawns end in GuideSystem::AbortGuide.
 */
#include "tutorial/guide_panel.h"

#include "app/asset_service.h"
#include "app/pool_service.h"
#include "app/ui_system.h"
#include "economy/data_manager.h"
#include "engine/alive.h"
#include "engine/invoke.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "tutorial/advertising_guide.h"
#include "tutorial/ambience_guide.h"
#include "tutorial/feature_guides.h"
#include "tutorial/first_enter_game_guide.h"
#include "tutorial/guide_system.h"
#include "tutorial/staff_guides.h"
#include "tutorial/welfare_guide.h"

namespace game {

std::string GuideStepPath(std::string_view folder, std::string_view step) {
  std::string path = "Assets/HotUpdate/Prefabs/Popup/GuidPopups/";
  path.append(folder).append("/").append(step).append(".prefab");
  return path;
}

namespace {

// The UI system's own canvas is preferred; the search by name covers the time before that system
// exists or has one. The result can be null, which SpawnGuideStep turns into an abort.
eng::Transform* GuideCanvas() {
  if (UISystem::Exists())
    if (eng::Transform* t = UISystem::Instance().canvasTransform()) return t;
  eng::GameObject* c = eng::GameObject::Find("Canvas");
  return c ? c->transform() : nullptr;
}

// Clearing the reference together with the object lets SpawnGuideMask see at once that no mask is
// held, even while the destruction is still deferred.
void DestroyHeld(eng::Ref<eng::GameObject>& held) {
  eng::Object::Destroy(held.get());
  held = nullptr;
}

}  // namespace

// ------------------------------------------------------------------ binding

eng::Button* IGuidePanel::BindTapArea(std::string_view name) {
  button = Lookup<eng::Button>(name, eng::OnMiss::Warn);
  // WhileAlive ties the listener to this component, so a click that arrives after the step is gone
  // does not reach a dead object.
  if (button) button->onClick.AddListener(eng::WhileAlive(this, &IGuidePanel::Tap));
  return button;
}

void IGuidePanel::Tap() {
  // A tap area stays tappable while its step waits for the next screen: only the first tap acts.
  if (tapped_) return;
  // Set before the handler runs, so a tap raised from inside OnButtonClick is ignored too.
  tapped_ = true;
  OnButtonClick();
}

BasePanel* IGuidePanel::ShownPanel(PanelType type) {
  return UISystem::Exists() ? UISystem::Instance().CachedShown(type) : nullptr;
}

bool IGuidePanel::LayOver(eng::Transform* target, bool withFrame, std::string_view marker) {
  if (!target) return false;
  const auto* rect = target->gameObject()->GetComponent<eng::RectTransform>();
  // A RectTransform's position is its pivot, which may lie on an edge; the world centre puts the
  // hand on the middle of the control whatever the pivot is.
  const eng::Vec3 at = rect ? rect->WorldCenter() : target->position();
  if (eng::Transform* m = Lookup<eng::Transform>(marker)) m->SetPosition(at);
  guideAni = Lookup<eng::Transform>("GuideAni");
  if (guideAni) guideAni->SetPosition(at);
  if (withFrame) frame = Lookup<eng::Transform>("GuideAni/Frame");
  pointsAt = target->gameObject();
  isCan = true;
  return true;
}

void IGuidePanel::CloseGuideMaskPopup() {
  if (UISystem::Panel(PanelType::GuideMaskPopup)) UISystem::Instance().ClosePanel(PanelType::GuideMaskPopup);
}

// ------------------------------------------------------------------ hand-offs

void IGuidePanel::HideVisuals() {
  eng::Activate(Lookup<eng::Transform>("Button"), false);
  eng::Activate(Lookup<eng::Transform>("GuideAni"), false);
  eng::Activate(frame, false);
}

void IGuidePanel::WaitForScreen(bool& handOffFlag) {
  auto& guide = GuideSystem::Instance();
  // The flag tells the receiver which step comes next, and currentGuideObj tells SpawnGuideStep
  // what to remove once that step is up.
  handOffFlag = true;
  guide.currentGuideObj = gameObject();
  guide.guideMaskFlag = true;
  // Invocations die with their component: the receiver that destroys this step cancels it.
  eng::Invoke(this, "HandOffTimeout", kHandOffSeconds, [this] { GiveUp("no screen took the hand-off"); });
}

void IGuidePanel::SpawnGuideMask() {
  auto& guide = GuideSystem::Instance();
  if (guide.guideMask) return;
  eng::Transform* canvas = GuideCanvas();
  eng::GameObject* mask = nullptr;
  if (guide.guideMaskTemplate && canvas) mask = PoolService::Instance().Spawn(guide.guideMaskTemplate, {0, 0, 0}, 0, canvas);
  if (!mask) {
    // Before its template has loaded the blocker is built here: input is blocked all the same.
    mask = eng::GameObject::Create("GuideMask", canvas);
    mask->AddComponent<eng::RectTransform>()->SetSizeDelta({4000, 4000});
    mask->AddComponent<eng::Image>()->color = {0, 0, 0, 0};
    mask->AddComponent<GuideMask>();
  }
  mask->transform()->SetLocalPosition({0, 0, 0});
  // The last sibling is drawn on top, so the mask covers what already lies under the same canvas.
  mask->transform()->SetAsLastSibling();
  guide.guideMask = mask;
}

void IGuidePanel::SpawnNextAndLeave(std::string path) {
  // The spawn is a free coroutine holding its own copy of the path, so it outlives this step.
  eng::FireAndForget(SpawnGuideStep(std::move(path)), TypeName());
  Leave();
}

void IGuidePanel::Leave() { eng::Object::Destroy(gameObject()); }

void IGuidePanel::GiveUp(const std::string& why) {
  GuideSystem::Instance().AbortGuide(std::string(TypeName()) + ": " + why);
}

// ------------------------------------------------------------------ spawn and receive

eng::Task<void> SpawnGuideStep(std::string path, bool destroyMask) {
  auto& guide = GuideSystem::Instance();
  // Read before the first await, while the asking tutorial is still current. If run 3 asks and run
  // 4 is current once the templates are there, the step is dropped. 0 means that no tutorial was
  // running, and the check is then skipped.
  const uint64_t askedBy = guide.run();
  auto prefab = co_await AssetService::Instance().GetAsset<eng::Template>(path);
  // The mask template is wanted at once when a step hands off, so it is loaded with the steps.
  if (!guide.guideMaskTemplate) guide.guideMaskTemplate = co_await AssetService::Instance().GetAsset<eng::Template>(kGuideMaskPath);
  // The tutorial that asked for the step ended while it loaded (aborted, or finished by a double
  // tap): showing it would lay a step, and its blocker, over screens no tutorial leads any more. What
  // it would have taken away belongs to whatever runs now, so it is left alone.
  if (askedBy != 0 && guide.run() != askedBy) {
    eng::Log::Info("tutorial step dropped, its tutorial ended while it loaded: " + path);
    co_return;
  }
  eng::Transform* canvas = GuideCanvas();
  eng::GameObject* go = prefab && canvas ? PoolService::Instance().Spawn(prefab, {0, 0, 0}, 0, canvas) : nullptr;
  if (!go) {
    guide.AbortGuide("step not shown: " + path + (!prefab ? " (no template)" : " (no Canvas)"));
    co_return;
  }
  go->transform()->SetLocalPosition({0, 0, 0});
  if (IGuidePanel* step = go->GetComponent<IGuidePanel>()) {
    // Recorded before OnInit, so that a step giving up while it binds is found and destroyed by
    // AbortGuide.
    guide.currentStep = step;
    step->OnInit();
  } else {
    eng::Log::Warning("tutorial step without a step component: " + path);
  }
  DestroyHeld(destroyMask ? guide.guideMask : guide.currentGuideObj);
}

bool ReceiveGuideStep(int32_t GuideData::*state, const std::vector<GuideHandOff>& handOffs, bool clearMaskFlag,
                      bool destroyMask, const char* where) {
  const auto& pd = DataManager::Instance().playerData;
  if (!pd || !pd->guideData || (*pd->guideData).*state != GuideSystem::kPending) return false;
  // One flag is taken per call: with the flags of steps 4 and 5 both set and listed in that order,
  // step 4 is spawned and 5 stays set for a later call. The flag is cleared before the spawn
  // starts, so a second call cannot spawn the same step while its template loads.
  for (const GuideHandOff& h : handOffs) {
    if (!*h.flag) continue;
    if (clearMaskFlag) GuideSystem::Instance().guideMaskFlag = false;
    *h.flag = false;
    eng::FireAndForget(SpawnGuideStep(h.step, destroyMask), where);
    return true;
  }
  return false;
}

std::string FirstGuideStepPath(int step) {
  return GuideStepPath("FirstEnterGameGuide", "FirstEnterGameGuide" + std::to_string(step));
}

bool ReceiveFirstGuideStep(std::initializer_list<std::pair<int, bool*>> steps, const char* where) {
  std::vector<GuideHandOff> handOffs;
  for (const auto& [step, flag] : steps) handOffs.push_back({flag, FirstGuideStepPath(step)});
  return ReceiveGuideStep(&GuideData::firstEnterGameGuide, handOffs, true, false, where);
}

// ------------------------------------------------------------------ blockers

void GuideMask::Start() {
  eng::Invoke(this, "HandOffTimeout", IGuidePanel::kHandOffSeconds,
              [] { GuideSystem::Instance().AbortGuide("the guide mask waited too long"); });
}

void RegisterGuideComponents() {
  using eng::ComponentRegistry;
  ComponentRegistry::Register<GuideMaskPopup>("GuideMaskPopup");
  ComponentRegistry::Register<GuideMask>("GuideMask");
  RegisterFirstEnterGameGuideSteps();
  RegisterWelfareGuideSteps();
  RegisterAdvertisingGuideSteps();
  RegisterAmbienceGuideSteps();
  RegisterStaffGuideSteps();
  RegisterFeatureGuideSteps();
}

}  // namespace game
