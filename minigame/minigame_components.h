#pragma once
namespace game {
// Registers the mini-game's component classes with the engine's registry.
void RegisterMinigameComponents();
}  // namespace game
