#pragma once
// The tutorial manager: the per-tutorial progress record, the unlock rules, one tutorial at a time
// in a fixed priority, the finish, and the hand-off state the step chains pass between screens.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/singleton.h"
#include "economy/account_records.h"
#include "engine/object.h"
#include "engine/subscription.h"
#include "engine/template.h"
#include "tutorial/guide_panel.h"

namespace game {

// One tutorial; by its value also the GuideData field of that tutorial.
enum class GuideType : int32_t {
  Null = 0,
  FirstEnterGameGuide = 1,
  EmployeeSystemGuide = 2,
  AdvertisingSystemGuide = 3,
  WelfareSystemGuide = 4,
  AmbienceSystemGuide = 5,
  QuickSpotSystemGuide = 6,
  StallSystemGuide = 7,
  CultivateSystemGuide = 8,
  MapSystemGuide = 9,
  HospitalityGuide = 10,
};
inline constexpr int kGuideTypeCount = 10;

// "FirstEnterGameGuide" .. "HospitalityGuide"; "Null" for anything else.
const char* GuideTypeName(GuideType type);
// The record field of a tutorial; null for Null and values outside 1..10.
int32_t GuideData::*GuideField(GuideType type);
// The start order of CheckCanStartGuide (not the type order).
const std::array<GuideType, kGuideTypeCount>& GuidePriority();

// One tutorial: StartGuide spawns its first step, EndGuide does its own closing work (the events
// whose uploads were held back while it was unfinished).
class IGuide {
 public:
  virtual ~IGuide() = default;
  virtual void StartGuide() = 0;
  virtual void EndGuide() = 0;
};

// The tutorial class of a type; null for a tutorial that has no chain in this build (it is then
// passed over when starting).
std::unique_ptr<IGuide> CreateGuide(GuideType type);

class GuideSystem : public Singleton<GuideSystem> {
 public:
  static constexpr int32_t kNotUnlocked = 1, kPending = 2, kFinished = 3;

  // Start-up: with tutorials on, clears every hand-off flag and the mask flag; no tutorial is
  // set aside any more.
  void InitSystem();
  // A new record, all ten states 1, stored in the player data; then OnReceiveGuideData.
  void CreateOriData();
  // With tutorials on: states outside 1..3 are clamped (0 or less to 1, above 3 to 3), the unlock
  // rules listen (each event once, however often a record arrives), and a first-entry state of 1
  // becomes 2 and is announced.
  void OnReceiveGuideData(std::shared_ptr<GuideData> data);
  // The unlock rules: nothing before the main screen was created once; mission ids, score-unlock
  // rows and the two score thresholds move states 1 to 2 (each change announced); then
  // CheckCanStartGuide.
  void OnUnlock();
  // Starts the first pending tutorial in priority order; nothing while one runs, without a record
  // or with tutorials off.
  void CheckCanStartGuide();
  // Finishes the running tutorial: log line, state 3 and its announcement, the tutorial's own
  // events (which start nothing, it still counts as running), then no tutorial runs.
  void EndGuide(GuideType guideType);
  // State 3 for 1..10, announced; anything else does nothing.
  void ChangeGuideStateToFinish(GuideType guideType);
  // A chain that cannot go on: the hand-off state is cleared (flags, mask flag, the waiting step,
  // the mask object, the live step, panel 51), so no blocker stays over the screens, and the
  // running tutorial ends unfinished: it stays pending (replayed from its first step at the next
  // start), is set aside for the rest of this run (never picked again, so it cannot loop) and
  // holds back no uploads any more, its own end events sending what it held. Logged with the reason.
  void AbortGuide(const std::string& why);
  // The tutorial was given up in this run (AbortGuide).
  bool SetAside(GuideType type) const;

  // The state of a tutorial in the record; 0 without record.
  int32_t State(GuideType type) const;
  GuideType runningType() const { return currentGuide ? currentType_ : GuideType::Null; }
  // Which start of a tutorial runs: a new number at every start, 0 while none runs. A step asked
  // for by one run is shown only while that run lasts.
  uint64_t run() const { return currentGuide ? run_ : 0; }

  std::unique_ptr<IGuide> currentGuide;
  bool startGuideFlag = false;
  // Hand-off flags: set by the step before, cleared by the screen that spawns the next step.
  bool firstGuide4Flag = false, firstGuide5Flag = false, firstGuide6Flag = false, firstGuide8Flag = false;
  bool firstGuide9Flag = false, firstGuide10Flag = false, firstGuide11Flag = false, firstGuide12Flag = false;
  bool firstGuide13Flag = false, firstGuide15Flag = false, firstGuide16Flag = false, firstGuide17Flag = false;
  bool firstGuide19Flag = false;
  bool advertisingGuideFlag = false, advertisingGuide2Flag = false, advertisingGuide3Flag = false;
  bool advertisingGuide5Flag = false, advertisingGuide6Flag = false, advertisingGuide7Flag = false;
  bool welfareGuideFlag = false, welfareGuide2Flag = false;
  bool employeeGuideFlag = false, stallGuideFlag = false, mapGuideFlag = false;
  bool ambienceGuide2Flag = false, ambienceGuide3Flag = false, ambienceGuide4Flag = false;
  bool hospitalityGuideFlag = false;
  bool guideMaskFlag = false;
  eng::Ref<eng::GameObject> currentGuideObj;  // the step that handed off to a screen and waits
  eng::Ref<eng::GameObject> guideMask;        // the input blocker of animation, handler and timed hand-offs
  eng::Ref<IGuidePanel> currentStep;          // the step spawned last (what the console shows)
  std::shared_ptr<eng::Template> guideMaskTemplate;  // loaded when a tutorial starts
  bool initialised = false;
  // Makes the object of the tutorial that starts (CreateGuide; tests put their own here).
  std::function<std::unique_ptr<IGuide>(GuideType)> createGuide = CreateGuide;

 private:
  void ClearHandOffFlags();
  // State 1 becomes 2 and is announced; any other state stays.
  void Unlock(GuideType type);

  GuideType currentType_ = GuideType::Null;
  uint64_t run_ = 0;
  // Given up in this run, by GuideType number; a new start (InitSystem) clears them.
  std::array<bool, kGuideTypeCount + 1> setAside_{};
  eng::Subscription missionListener_, scoreListener_;
};

}  // namespace game
