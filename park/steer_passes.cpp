#include "park/steer_passes.h"

#include <exception>
#include <string>

#include "engine/app.h"
#include "engine/time.h"
#include "park/touris_obj.h"

namespace game {

bool SteerPasses::Push(const List& list, uint32_t index) const {
  if (index >= list.size()) return false;
  TourisObjBase* t = list[index].get();
  if (!t) return false;
  try {
    t->CheckMove();
  } catch (const std::exception& e) {
    // Ends this pass only, reported as any failed background task is.
    eng::Application::ReportException(what_, e);
    return false;
  }
  return true;
}

void SteerPasses::Start(const List& list) {
  if (!Push(list, 0)) return;
  cursors_.push_back({1, eng::Time::frameCount()});
}

void SteerPasses::Advance(const List& list) {
  const int64_t frame = eng::Time::frameCount();
  // A push changes neither the list nor the passes (CheckMove only steers its tourist), so both
  // are read once for the whole frame.
  Cursor* cursors = cursors_.data();
  const size_t count = cursors_.size();
  size_t keep = 0;
  for (size_t i = 0; i < count; ++i) {
    Cursor c = cursors[i];
    if (c.startFrame < frame) {
      if (!Push(list, c.next)) continue;
      ++c.next;
    }
    cursors[keep++] = c;
  }
  cursors_.resize(keep);
}

}  // namespace game
