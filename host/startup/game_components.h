#pragma once
namespace game {
// Registers every component class of the game with the engine's registry (once).
void RegisterGameComponents();
}  // namespace game
