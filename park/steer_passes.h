#pragma once
// Steering passes over a list of tourists. A pass starts at the front of the list and pushes one
// tourist per frame (CheckMove), reading the list afresh each time, so a removal shifts the
// tourists behind it by one for that pass; it ends at the list's end or at an empty entry. A
// new pass may start every physics step, so several run at once. The passes are cursors into
// the list rather than one task each: a full park runs dozens of them every frame.
#include <cstdint>
#include <vector>

#include "engine/object.h"

namespace game {

class TourisObjBase;

class SteerPasses {
 public:
  using List = std::vector<eng::Ref<TourisObjBase>>;
  explicit SteerPasses(const char* what) : what_(what) { cursors_.reserve(64); }

  // A new pass: the front tourist is pushed now, the next one in the next frame.
  void Start(const List& list);
  // Once per frame: every pass started in an earlier frame pushes its next tourist.
  void Advance(const List& list);
  void Clear() { cursors_.clear(); }
  size_t running() const { return cursors_.size(); }

 private:
  struct Cursor {
    uint32_t next;
    int64_t startFrame;
  };
  // False when the pass ends there (no such entry, an empty one, or a push that failed).
  bool Push(const List& list, uint32_t index) const;

  std::vector<Cursor> cursors_;
  const char* what_;
};

}  // namespace game
