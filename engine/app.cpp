/*
 * Advances simulated time and drives the scene and the registered systems through the phases of a
 * frame. Step publishes the new time before it calls into the scene, so callbacks read the delta
 * of their own frame; Advance just repeats Step. systems_ stays sorted by Order, which sets the
 * sequence within a phase, and ResetAll walks it backwards.
 */
#include "engine/app.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"

namespace eng {

Application& Application::Get() {
  static Application a;
  return a;
}

void Application::Register(FrameSystem* system) {
  if (std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
  // upper_bound places a newcomer behind systems of equal Order, so ties run in registration
  // order.
  auto pos = std::upper_bound(systems_.begin(), systems_.end(), system,
                              [](FrameSystem* a, FrameSystem* b) { return a->Order() < b->Order(); });
  systems_.insert(pos, system);
}

void Application::Unregister(FrameSystem* system) {
  systems_.erase(std::remove(systems_.begin(), systems_.end(), system), systems_.end());
}

void Application::ReportException(const std::string& where, const std::exception& e) {
  Log::Error("unhandled exception in " + where + ": " + e.what());
}

void Application::Step(float unscaledDt) {
  if (unscaledDt < 0) unscaledDt = 0;
  auto& t = Time::state();
  t.unscaledDelta = unscaledDt;
  t.delta = unscaledDt * t.scale;
  t.unscaledTime += unscaledDt;
  t.time += t.delta;
  t.frames += 1;

  Scene& scene = Scene::Get();
  scene.SetInFrame(true);
  // Index loops stay valid when a callback registers a system and the vector reallocates;
  // iterators would not.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->BeginFrame();

  // The cap bounds the catch-up after a long frame. With a fixedDelta of 0.02 and an empty
  // accumulator, a delta of 0.05 runs two steps and carries 0.01 over.
  t.fixedAccumulator += std::min(t.delta, t.maxDelta);
  // A small epsilon keeps float frame times (1/60 against 0.02) from losing a step to rounding.
  while (t.fixedAccumulator + 1e-7 >= t.fixedDelta) {
    t.fixedAccumulator -= t.fixedDelta;
    t.fixedTime += t.fixedDelta;
    t.inFixed = true;
    scene.RunFixedUpdate();
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->FixedStep(t.fixedDelta);
    t.inFixed = false;
  }

  scene.RunStartAndUpdate();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterUpdate();
  scene.RunLateUpdate();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->AfterLateUpdate();
  scene.FlushDestroyed();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();
  scene.SetInFrame(false);
}

void Application::Advance(double seconds, float frameDt) {
  // Without a frame time the target rate decides, or 60 if that is not positive.
  if (frameDt <= 0) frameDt = 1.0f / static_cast<float>(targetFrameRate > 0 ? targetFrameRate : 60);
  // Count frames instead of summing floats so long runs do not drift.
  const auto frames = static_cast<int64_t>(seconds / frameDt + 0.5);
  for (int64_t i = 0; i < frames; ++i) Step(frameDt);
}

void Application::SetPaused(bool paused) {
  paused_ = paused;
  Scene::Get().RunPause(paused);
}

void Application::UnloadUnusedAssets() {
  ++unload_count_;
  if (unload_hook_) unload_hook_();
}

// Registrations and the unload hook survive: AssetStore::Get installs its own only once per
// process and depends on that.
void Application::ResetAll() {
  Scene::Get().Clear();
  for (auto it = systems_.rbegin(); it != systems_.rend(); ++it) (*it)->Reset();
  Time::Reset();
  runInBackground = false;
  targetFrameRate = -1;
  vSyncCount = 1;
  paused_ = false;
  gc_count_ = 0;
  unload_count_ = 0;
}

}  // namespace eng
