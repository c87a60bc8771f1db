#pragma once
// What every tutorial step shares: the step component, its spawn sequence, its binding over a real
// control, the hand-off patterns, and the two input blockers (the guide mask popup, panel 51, and
// the guide mask object).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/base_panel.h"
#include "app/panel_type.h"
#include "economy/account_records.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

// "Assets/HotUpdate/Prefabs/Popup/GuidPopups/" + folder + "/" + step + ".prefab"
std::string GuideStepPath(std::string_view folder, std::string_view step);
inline constexpr const char* kGuideMaskPath = "Assets/HotUpdate/Prefabs/Popup/GuidPopups/GuideMask.prefab";

// A tutorial step: a component on an object spawned under "Canvas". OnInit binds it (tap area,
// target, hand); a tap runs OnButtonClick once, whatever else taps it afterwards.
class IGuidePanel : public eng::Component {
 public:
  // How long a hand-off may wait for its receiver before the tutorial is given up (the longest
  // hand-off of a chain takes about 2 s of game time).
  static constexpr float kHandOffSeconds = 10.0f;

  virtual void OnInit() = 0;
  virtual void OnButtonClick() = 0;

  eng::Button* button = nullptr;       // the tap area ("Button", or "ClickButton" for full-screen steps)
  eng::Transform* guideAni = nullptr;  // "GuideAni": the hand
  eng::Transform* frame = nullptr;     // "GuideAni/Frame": the highlight around the target
  bool isCan = false;                  // binding found its target
  // What the hand points at (null when binding found nothing, or the step points at no control).
  eng::Ref<eng::GameObject> pointsAt;
  bool tapped() const { return tapped_; }

  // Binding 2: the screen when it is cached and shown, else null.
  static BasePanel* ShownPanel(PanelType type);

 protected:
  // Binding 1: the tap area by name, its click running OnButtonClick (the first click only).
  eng::Button* BindTapArea(std::string_view name = "Button");
  // Binding 3: "Button" (marker) and "GuideAni" onto the target's world position, then "Frame"
  // under "GuideAni" when withFrame; sets isCan. False (nothing moved) for a null target.
  bool LayOver(eng::Transform* target, bool withFrame, std::string_view marker = "Button");
  // Binding 4: closes panel 51 when it is cached.
  static void CloseGuideMaskPopup();

  // Hides "Button", "GuideAni" and "Frame".
  void HideVisuals();
  // Pattern 1: sets the hand-off flag and the mask flag, waits as currentGuideObj until the
  // receiver destroys this step; a receiver that never comes ends the tutorial.
  void WaitForScreen(bool& handOffFlag);
  // Patterns 3 to 5: the guide mask object, when none is live.
  static void SpawnGuideMask();
  // Pattern 6: spawns the next step, then this one goes.
  void SpawnNextAndLeave(std::string path);
  // Destroys this step (deferred; safe twice).
  void Leave();
  // The chain cannot go on from this step: the tutorial ends cleanly (GuideSystem::AbortGuide).
  void GiveUp(const std::string& why);

 private:
  void Tap();
  bool tapped_ = false;
};

// Spawn sequence: awaits the template, spawns it from the pool as the last child of "Canvas" at
// local zero, runs its step's OnInit, and only then destroys the object that handed off (the
// waiting step in currentGuideObj, or the guide mask object when destroyMask). A step that cannot
// be shown (no template, no Canvas) ends the tutorial cleanly instead of leaving a blocker over
// the screens. A step asked for while a tutorial runs is not shown when that tutorial has ended
// by the time its template is there (GuideSystem::run).
eng::Task<void> SpawnGuideStep(std::string path, bool destroyMask = false);
// The receiver contract for a chain's flags: the first set flag of the list (in its order) is
// taken while the tutorial's state is 2: it and (for screen receivers) the mask flag are cleared
// and the step of that flag is spawned. False when none was taken.
struct GuideHandOff {
  bool* flag;
  std::string step;  // template path
};
bool ReceiveGuideStep(int32_t GuideData::*state, const std::vector<GuideHandOff>& handOffs, bool clearMaskFlag,
                      bool destroyMask, const char* where);
// "Assets/HotUpdate/Prefabs/Popup/GuidPopups/FirstEnterGameGuide/FirstEnterGameGuide<n>.prefab"
std::string FirstGuideStepPath(int step);
// The first-entry screen receivers: (step, flag) pairs, the mask flag cleared.
bool ReceiveFirstGuideStep(std::initializer_list<std::pair<int, bool*>> steps, const char* where);

// Panel 51: a full-screen blocker with no behaviour of its own, shown without the pop-in.
class GuideMaskPopup : public BasePanel {
 public:
  ENG_COMPONENT(GuideMaskPopup)
};

// The guide mask object: blocks input while an animation, handler or timer hands off; one that
// outlives kHandOffSeconds ends the tutorial (its receiver never came).
class GuideMask : public eng::Component {
 public:
  ENG_COMPONENT(GuideMask)
  void Start() override;
};

void RegisterGuideComponents();

}  // namespace game
