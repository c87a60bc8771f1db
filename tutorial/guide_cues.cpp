/*
 * Answers the cues that screens and the park send while tutorials run. A tutorial step sets a flag
 * on GuideSystem and triggers a screen or a park event; the cue sent from there takes the flag and
 * spawns the matching next step. Most cues report whether a step was spawned, while a few ask
 * about or clear a flag, or start the check for a new tutorial. The flags are the shared state,
 * and a step must set its flag before the cue arrives.
 */
#include "tutorial/guide_cues.h"

#include <string>

#include "economy/welfare_popup.h"
#include "engine/task.h"
#include "park/map_popup.h"
#include "tutorial/guide_system.h"

namespace game {

namespace {

// True while the record holds kPending for this tutorial; the two "waits" cues combine it with
// their flag.
bool Pending(GuideType type) { return GuideSystem::Instance().State(type) == GuideSystem::kPending; }

// A feature tutorial's screen receiver: a set flag is taken (with the mask flag when clearMask)
// and the step of the folder spawned.
bool ReceiveFeatureStep(int32_t GuideData::*state, const char* folder, bool& flag, int step, bool clearMask,
                        const char* where) {
  // The step name is the folder plus the number: "AmbienceGuide" and 3 give "AmbienceGuide3". The
  // false leaves the guide mask alone; only the gate and advertising board cues ask for its
  // removal.
  return ReceiveGuideStep(state, {{&flag, GuideStepPath(folder, std::string(folder) + std::to_string(step))}}, clearMask,
                          false, where);
}

// Step 17 of the first entry follows the tourists' arrival while its flag is set, whatever the
// record says; the guide mask goes once it is bound.
bool TouristsCalled(GuideSystem& g) {
  if (!g.firstGuide17Flag) return false;
  // Cleared before the spawn, so a second arrival cue finds no flag and cannot spawn step 17
  // twice.
  g.firstGuide17Flag = false;
  eng::FireAndForget(SpawnGuideStep(FirstGuideStepPath(17), true), "TouristGetPopup step 17");
  return true;
}

// A gate's upgrade: a pending first-entry hand-off spawns its step (6, 10 or 13 for level 2, 3 or
// higher), which removes the guide mask once it is bound; without one the mask goes now.
bool GateUpgraded(GuideSystem& g, int32_t level) {
  // Level 2 gives step 6, level 3 step 10, and every other value step 13. The flag below is chosen
  // by the same tests, and the two must be changed together.
  const int step = level == 2 ? 6 : level == 3 ? 10 : 13;
  bool* flag = level == 2 ? &g.firstGuide6Flag : level == 3 ? &g.firstGuide10Flag : &g.firstGuide13Flag;
  if (ReceiveGuideStep(&GuideData::firstEnterGameGuide, {{flag, FirstGuideStepPath(step)}}, false, true,
                       "gate tutorial step"))
    return true;
  // Reached only when no step was spawned, since a spawned step removes the mask itself. The
  // pointer is cleared so that nothing keeps a reference to the destroyed mask.
  eng::Object::Destroy(g.guideMask.get());
  g.guideMask = nullptr;
  return false;
}

}  // namespace

// The meaning of detail depends on the cue: the gate's level for GateUpgraded, the step number for
// EmployeeShown. The other cues ignore it.
bool AnswerGuideCue(GuideCue cue, int32_t detail) {
  auto& g = GuideSystem::Instance();
  using C = GuideCue;
  constexpr auto kAdvertising = &GuideData::advertisingSystemGuide;
  constexpr auto kAmbience = &GuideData::ambienceSystemGuide;
  switch (cue) {
    case C::DeviceRowScrolled:
      // Three steps share this screen, and the set flag tells which one is due: firstGuide8Flag,
      // for example, brings step 8.
      return ReceiveFirstGuideStep({{4, &g.firstGuide4Flag}, {8, &g.firstGuide8Flag}, {11, &g.firstGuide11Flag}},
                                   "DeviceNavigation.FirstGuideShow");
    case C::DeviceUnlockShown:
      return ReceiveFirstGuideStep({{5, &g.firstGuide5Flag}, {9, &g.firstGuide9Flag}, {12, &g.firstGuide12Flag}},
                                   "DeviceUnlockPopup.FirstGuideShow");
    case C::GateUpgraded: return GateUpgraded(g, detail);
    case C::TouristChartShown:
      return ReceiveFirstGuideStep({{15, &g.firstGuide15Flag}, {19, &g.firstGuide19Flag}},
                                   "TouristChartPopup.FirstGuideShow");
    case C::TouristGetShown:
      return ReceiveFirstGuideStep({{16, &g.firstGuide16Flag}}, "TouristGetPopup.FirstGuideShow");
    case C::TouristsCalled: return TouristsCalled(g);

    case C::MapScreenShown:
      return ReceiveGuideStep(&GuideData::mapSystemGuide, {{&g.mapGuideFlag, MapPopup::kGuidePath}}, true, false,
                              "MapPopup.MapGuideShow");
    case C::WelfareShown:
      return ReceiveGuideStep(&GuideData::welfareSystemGuide, {{&g.welfareGuide2Flag, WelfarePopup::kGuide2Prefab}},
                              true, false, "WelfarePopup.WelfareGuideShow");
    // Only asks and leaves the flag set; WelfareBoostTaken clears it, so the caller can test first
    // and take later.
    case C::WelfareBoostWaits: return g.welfareGuideFlag && Pending(GuideType::WelfareSystemGuide);
    case C::WelfareBoostTaken: g.welfareGuideFlag = false; return true;
    case C::WelfareBoostGranted:
      // Neither flag nor record is checked here, so the sender decides when step 3 is due.
      eng::FireAndForget(SpawnGuideStep(WelfarePopup::kGuide3Prefab, true), "WelfarePopup.GateAccelerateGudie");
      return true;
    case C::EmployeeShown:
      // Two screens share this cue and one flag. The sender's detail picks the step, and it also
      // picks the label passed along for the spawn.
      return ReceiveFeatureStep(&GuideData::employeeSystemGuide, "EmployeeGuide", g.employeeGuideFlag, detail, true,
                                detail == 2 ? "EmployeePopup.EmploeyyGuideShow" : "EmployeeGetPopup.EmploeyyGuideShow");

    case C::AdvertisingShown:
      // The second call runs only if the first spawned nothing, so one showing brings step 2 or
      // step 5 but not both.
      return ReceiveFeatureStep(kAdvertising, "AdvertisingGuide", g.advertisingGuide2Flag, 2, true, "AdvertisingGuide2") ||
             ReceiveFeatureStep(kAdvertising, "AdvertisingGuide", g.advertisingGuide5Flag, 5, true, "AdvertisingGuide5");
    case C::AdvertisingUnlockShown:
      return ReceiveFeatureStep(kAdvertising, "AdvertisingGuide", g.advertisingGuide3Flag, 3, true,
                                "AdvertisingGuide3");
    case C::AdvertisingBoardReached:
      // The guide mask goes once step 4 is bound.
      return ReceiveGuideStep(kAdvertising, {{&g.advertisingGuideFlag, GuideStepPath("AdvertisingGuide", "AdvertisingGuide4")}},
                              false, true, "advertising tutorial step 4");
    case C::AdvertisingOffersShown:
      return ReceiveFeatureStep(kAdvertising, "AdvertisingGuide", g.advertisingGuide6Flag, 6, true,
                                "AdvertisingGuide6");
    case C::AdvertisingOffersFilled:
      // Here clearMask is false, so the mask flag stays as it is; AmbienceListBuilt does the same.
      return ReceiveFeatureStep(kAdvertising, "AdvertisingGuide", g.advertisingGuide7Flag, 7, false,
                                "AdvertisingGuide7");
    case C::AdvertisingContractWaits: return g.advertisingGuideFlag && Pending(GuideType::AdvertisingSystemGuide);
    case C::AdvertisingContractTaken: g.advertisingGuideFlag = false; return true;

    case C::AmbienceShown:
      return ReceiveFeatureStep(kAmbience, "AmbienceGuide", g.ambienceGuide2Flag, 2, true,
                                "AmbiencePopup.AmbienceGuideShow");
    case C::AmbienceUnlockShown:
      return ReceiveFeatureStep(kAmbience, "AmbienceGuide", g.ambienceGuide3Flag, 3, true,
                                "AmbienceUnlockPopup.AmbienceGuideShow");
    case C::AmbienceListBuilt:
      return ReceiveFeatureStep(kAmbience, "AmbienceGuide", g.ambienceGuide4Flag, 4, false, "AmbiencePopup.SetData");
    case C::StallShown:
      return ReceiveFeatureStep(&GuideData::stallSystemGuide, "StallGuide", g.stallGuideFlag, 2, true,
                                "StallPopup.StallGuideShow");
    case C::HospitalityShown:
      return ReceiveFeatureStep(&GuideData::hospitalitySystemGuide, "HospitalityGuide", g.hospitalityGuideFlag, 2,
                                true, "HospitalityPopup.HospitalityGuideShow");

    // True means only that the check was made, not that a tutorial started.
    case C::GameEntered: g.CheckCanStartGuide(); return true;
    case C::TutorialRunning: return g.startGuideFlag;
  }
  // Every case returns, so this is reached only for a value without a case.
  return false;
}

}  // namespace game
