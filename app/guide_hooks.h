#pragma once
// What the screens and objects below the tutorial tell it (a screen showed, a list was built, a
// camera move ended, a button was pressed) and what they ask it, as one cue with a small detail.
// The tutorial decides what follows: whether one of its steps waits for the cue, which hand-off
// flag it takes and which step it spawns. The start-up installs the answer (InstallGameHooks); an
// unset hook takes no cue and answers no.
#include <cstdint>
#include <functional>

namespace game {

enum class GuideCue : int32_t {
  // First entry.
  DeviceRowScrolled,      // the device list's scroll to a row ended
  DeviceUnlockShown,      // the device unlock screen showed
  GateUpgraded,           // a gate's upgrade animation ended; detail: its new level (2 and up)
  TouristChartShown,      // the tourist chart showed
  TouristGetShown,        // the new tourist screen showed
  TouristsCalled,         // the new tourist screen's camera move ended
  // Feature tutorials.
  MapScreenShown,
  WelfareShown,
  WelfareBoostWaits,      // asks: is the gate boost button the tutorial's (granted without an ad)?
  WelfareBoostTaken,      // the tutorial's gate boost grant begins
  WelfareBoostGranted,    // the tutorial's gate boost grant ended
  EmployeeShown,          // detail: 2 for the employee screen, 3 for the new employee screen
  AdvertisingShown,
  AdvertisingUnlockShown,
  AdvertisingBoardReached,   // the camera reached the board just unlocked
  AdvertisingOffersShown,    // the contract screen showed
  AdvertisingOffersFilled,   // the contract screen's rows are built
  AdvertisingContractWaits,  // asks: is the contract screen's next offer the tutorial's?
  AdvertisingContractTaken,  // the contract screen takes the tutorial's offer
  AmbienceShown,
  AmbienceUnlockShown,
  AmbienceListBuilt,
  StallShown,
  HospitalityShown,
  GameEntered,            // the game entry is done: the first pending tutorial may start
  // Questions of the park.
  TutorialRunning,        // asks: does a tutorial run (the manhole incident waits for it)?
};

struct GuideHooks {
  // True when the tutorial took the cue (a step spawned, a flag taken) or, for a question, the answer.
  static inline std::function<bool(GuideCue cue, int32_t detail)> cue;

  static bool Tell(GuideCue c, int32_t detail = 0) { return cue && cue(c, detail); }
  static bool Ask(GuideCue c) { return Tell(c); }
  // Test-only: back to the unset hook.
  static void Reset() { cue = nullptr; }
};

}  // namespace game
