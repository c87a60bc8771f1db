#pragma once
// What the console host asks of the game.
#include <string>
#include <vector>

namespace game {

// Builds the start scene ("GameController" with its "Canvas", "AudioObject", the camera) and lets
// the engine start the game on the following frames. assetRoot holds "Assets/HotUpdate/...".
// An unusable scene, project settings file or art or audio manifest fails the start-up at once:
// the state is Failed and StartupError names the file and what is wrong in it.
void CreateStartScene(const std::string& assetRoot);
// Start-up state: running, done (the login screen was asked for) or failed (with its error).
enum class StartupState { Running, Done, Failed };
StartupState GetStartupState();
std::string StartupError();

// Open panels, topmost first.
std::vector<std::string> OpenScreenNames();
// The player data as JSON with the records' own field names ("null" before it exists).
std::string PlayerStateJson();
// One line: banknotes, diamonds, score, current map, tourists walking and queued, crossings, fps.
std::string StatusLine();
// One line: whether the music and the sound effects play, and the clipboard text.
std::string DeviceStateLine();

// Ends the game: services newest first, then the scene and every suspended task with it.
void ShutdownGame();

// Test-only: a fresh game (services, scene, time, settings).
void ResetGameForTests();

}  // namespace game
