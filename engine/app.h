#pragma once
// The frame loop. One Step is one frame:
//   1. time advances (scaled by the time scale);
//   2. input: the frame's injected touches and mouse events become current;
//   3. every physics step that is due: FixedUpdate of components, then systems' FixedStep
//      (the physics world steps and reports contacts to components);
//   4. Start (first frame of a component) and Update of components, in scene order;
//   5. systems' AfterUpdate in their order: invocations (100), tweens (200), task resumptions (300);
//   6. LateUpdate of components, then systems' AfterLateUpdate (cameras);
//   7. objects destroyed during the frame go; input's per-frame flags clear.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

// An engine module driven by the frame loop. Modules register themselves on first use.
class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual int Order() const = 0;  // lower runs first within a phase
  virtual void BeginFrame() {}
  virtual void FixedStep(float /*dt*/) {}
  virtual void AfterUpdate() {}
  virtual void AfterLateUpdate() {}
  virtual void EndFrame() {}
  // Forget everything (a test starts a fresh game).
  virtual void Reset() {}
};

class Application {
 public:
  static Application& Get();

  // Runs one frame of unscaledDt seconds of simulated time.
  void Step(float unscaledDt);
  // Runs frames of 1/targetFps (or the given frame time) until seconds have passed.
  void Advance(double seconds, float frameDt = 0);

  void Register(FrameSystem* system);
  void Unregister(FrameSystem* system);

  // Frame-rate, v-sync and background settings, and the pause state.
  bool runInBackground = false;
  int targetFrameRate = -1;
  int vSyncCount = 1;
  bool isPaused() const { return paused_; }
  void SetPaused(bool paused);  // delivers OnApplicationPause to components

  // Garbage collection and unloading of unreferenced assets: counted so tests can see them.
  void CollectGarbage() { ++gc_count_; }
  int gcCount() const { return gc_count_; }
  void UnloadUnusedAssets();
  int unloadCount() const { return unload_count_; }
  void SetUnloadHook(std::function<void()> hook) { unload_hook_ = std::move(hook); }

  // Called with an error text when a callback of the frame escapes with an exception.
  static void ReportException(const std::string& where, const std::exception& e);

  // Engine-wide reset: scene, time, every registered system. Tests call it between games.
  void ResetAll();

 private:
  std::vector<FrameSystem*> systems_;
  bool paused_ = false;
  int gc_count_ = 0;
  int unload_count_ = 0;
  std::function<void()> unload_hook_;
};

}  // namespace eng
