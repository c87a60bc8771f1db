#include "host/guide_view.h"

#include "engine/ui.h"
#include "host/paths.h"
#include "tutorial/guide_system.h"

namespace host {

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
  if (eng::GameObject* target = step->pointsAt.get()) out += "hand over " + ShortPath(target) + "\n";
  if (step->button) out += "tap " + TypedPath(step->button->gameObject()) + "\n";
  return out;
}

}  // namespace host
