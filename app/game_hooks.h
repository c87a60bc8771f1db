#pragma once
// What the services of app/ (and the uploads of net/) ask of the game above them. The start-up
// sets every hook (InstallGameHooks); an unset hook answers as a game with no login yet, no
// settings record, no tutorial mask and no tutorial set aside.
#include <functional>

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

  static bool LoginDone() { return loginDone && loginDone(); }
  static bool SoundSettings(int& musicStatus, int& soundStatus) {
    return soundSettings && soundSettings(musicStatus, soundStatus);
  }
  static bool GuideMaskWanted() { return guideMaskWanted && guideMaskWanted(); }
  static void PanelShown(int delta) {
    if (panelShown) panelShown(delta);
  }
  static bool GuideSetAside(int guideType) { return guideSetAside && guideSetAside(guideType); }
  // Test-only: back to the unset hooks.
  static void Reset() {
    loginDone = nullptr;
    soundSettings = nullptr;
    guideMaskWanted = nullptr;
    panelShown = nullptr;
    guideSetAside = nullptr;
  }
};

// Sets every hook to the system above that answers it; the start-up calls it first.
void InstallGameHooks();

}  // namespace game
