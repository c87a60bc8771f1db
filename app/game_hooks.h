#pragma once
// What the services of app/ (and the uploads of net/, the game entry of economy/) ask of the game
// above them. The start-up sets every hook (InstallGameHooks, host/startup/game_controller.h); an
// unset hook answers as a game with no login yet, no settings record, no tutorial mask, no
// tutorial set aside and no controller keeping the login time.
#include <functional>

#include "engine/clock.h"

namespace game {

struct GameHooks {
  // The login screen has shown, so the loading screen may go.
  static inline std::function<bool()> loginDone;
  // The player's music and effect status; false when there is no settings record.
  static inline std::function<bool(int& musicStatus, int& soundStatus)> soundSettings;
  // A tutorial hand-off wants its click-blocking mask over every screen that opens.
  static inline std::function<bool()> guideMaskWanted;
  // A panel showed (+1) or hid (-1): the count of shown panels the park camera follows.
  static inline std::function<void(int delta)> panelShown;
  // The tutorial of this type (its GuideType number) could not go on in this run: it stays
  // pending for the next start, but holds back no uploads meanwhile.
  static inline std::function<bool(int guideType)> guideSetAside;
  // The controller's login time (GameController::loginTime): the game entry sets it, the offline
  // income counts up to it; null without a controller.
  static inline std::function<eng::DateTime*()> loginTime;

  static bool LoginDone() { return loginDone && loginDone(); }
  static bool SoundSettings(int& musicStatus, int& soundStatus) {
    return soundSettings && soundSettings(musicStatus, soundStatus);
  }
  static bool GuideMaskWanted() { return guideMaskWanted && guideMaskWanted(); }
  static void PanelShown(int delta) {
    if (panelShown) panelShown(delta);
  }
  static bool GuideSetAside(int guideType) { return guideSetAside && guideSetAside(guideType); }
  static eng::DateTime* LoginTime() { return loginTime ? loginTime() : nullptr; }
  // Test-only: back to the unset hooks.
  static void Reset() {
    loginDone = nullptr;
    soundSettings = nullptr;
    guideMaskWanted = nullptr;
    panelShown = nullptr;
    guideSetAside = nullptr;
    loginTime = nullptr;
  }
};

}  // namespace game
