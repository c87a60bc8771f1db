#include "host/guide_view.h"

#include <algorithm>
#include <utility>

#include "app/ui_system.h"
#include "engine/ui.h"
#include "engine/ui_events.h"
#include "host/paths.h"
#include "tutorial/guide_panel.h"
#include "tutorial/guide_system.h"

namespace host {

namespace {

// The tutorial's objects over the screens: the steps (the one shown and one that waits for a
// screen) and the guide mask object, the guide mask popup when it is shown.
std::vector<const eng::GameObject*> Overlays() {
  auto& guide = game::GuideSystem::Instance();
  std::vector<const eng::GameObject*> out;
  if (game::IGuidePanel* step = guide.currentStep.get()) out.push_back(step->gameObject());
  if (eng::GameObject* waiting = guide.currentGuideObj.get()) out.push_back(waiting);
  if (eng::GameObject* mask = guide.guideMask.get()) out.push_back(mask);
  if (game::BasePanel* popup = game::UISystem::Panel(game::PanelType::GuideMaskPopup)) out.push_back(popup->gameObject());
  return out;
}

// Whether a hit test could stop on something of the subtree: a shown raycast target under
// groups that block raycasts.
bool TakesTaps(const eng::GameObject* go) {
  if (!go->activeSelf() || go->destroyPending()) return false;
  for (auto& c : go->components())
    if (auto* g = dynamic_cast<const eng::Graphic*>(c.get());
        g && g->enabled() && g->raycastTarget && eng::CanvasGroup::BlocksRaycastsAt(go))
      return true;
  for (auto& ch : go->children())
    if (TakesTaps(ch.get())) return true;
  return false;
}

}  // namespace

std::string GuideLines() {
  auto& guide = game::GuideSystem::Instance();
  std::string out = "states";
  for (int i = 1; i <= game::kGuideTypeCount; ++i) out += " " + std::to_string(guide.State(game::GuideType(i)));
  out += " (1 not unlocked, 2 pending, 3 finished; in the order first-entry, employees, advertising, welfare,\n"
         "  environment, mini-game, stalls, training, maps, hospitality)\n";
  const game::GuideType running = guide.runningType();
  if (running == game::GuideType::Null) return out + "no tutorial running\n";
  out += std::string("running ") + game::GuideTypeName(running);
  game::IGuidePanel* step = guide.currentStep.get();
  eng::GameObject* go = step ? step->gameObject() : nullptr;
  if (!step || step->tapped() || !go->activeInHierarchy()) return out + ", between steps: advance to go on\n";
  out += ", step " + std::string(go->name());
  if (auto* tip = step->Lookup<eng::Text>("Tip")) out += " \"" + tip->text + "\"";
  out += "\n";
  if (eng::GameObject* target = step->pointsAt.get()) {
    // The step points at a screen object that may not be shown (a hidden sibling at the same
    // place): the hand lies over what is shown under the tutorial's overlays there.
    eng::GameObject* over = target;
    const auto* rect = target->GetComponent<eng::RectTransform>();
    if (rect && !OnScreen(target)) {
      eng::Canvas::PlaceAll();
      const eng::Vec3 at = step->guideAni ? step->guideAni->position() : rect->WorldCenter();
      const std::vector<const eng::GameObject*> overlays = Overlays();
      if (eng::GameObject* shown = eng::EventSystem::ReceiverAt({at.x, at.y}, overlays)) over = shown;
    }
    out += "hand over " + ShortPath(over);
    if (!OnScreen(over)) out += " (not shown)";
    out += "\n";
  }
  if (step->button) out += "tap " + TypedPath(step->button->gameObject()) + "\n";
  return out;
}

std::vector<std::string> ScreenNames() {
  std::vector<std::pair<int, std::string>> items;  // sibling index under the canvas, line
  if (!game::UISystem::Exists()) return {};
  auto& ui = game::UISystem::Instance();
  for (game::BasePanel* p : ui.ShownPanels()) items.emplace_back(p->transform()->GetSiblingIndex(), p->TypeName());
  eng::Transform* canvas = ui.canvasTransform();
  if (canvas && game::GuideSystem::Exists()) {
    for (const eng::GameObject* o : Overlays()) {
      if (o->transform()->parent() != canvas || o->GetComponent<game::BasePanel>() || !TakesTaps(o)) continue;
      const char* what = o->GetComponent<game::IGuidePanel>() ? " (tutorial step)" : " (tutorial mask)";
      items.emplace_back(o->transform()->GetSiblingIndex(), std::string(o->name()) + what);
    }
  }
  std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> out;
  for (auto& [index, line] : items)
    if (out.empty() || out.back() != line) out.push_back(line);
  return out;
}

}  // namespace host
