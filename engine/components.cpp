/*
 * Registers the engine's component classes by calling each module's registration function in turn,
 * so a single call to RegisterEngineComponents covers them all.
 */
#include "engine/registry.h"

namespace eng {

void RegisterCameraComponents();
void RegisterAudioComponents();
void RegisterSkeletonComponents();
void RegisterUiComponents();
void RegisterSpriteComponents();
void RegisterPhysicsComponents();

// Each module registers its own component classes.
void RegisterEngineComponents() {
  RegisterCameraComponents();
  RegisterAudioComponents();
  RegisterSkeletonComponents();
  RegisterUiComponents();
  RegisterSpriteComponents();
  RegisterPhysicsComponents();
}

}  // namespace eng
