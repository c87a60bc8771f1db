#pragma once
// What the three queue incidents share: tourists from position 2 on are frozen in a line of at
// least four, one or two of them are taken, moods set and effects placed; all undone at the end.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/task.h"
#include "facilities/game_event_logic.h"
#include "facilities/game_event_staging.h"
#include "park/line_obj.h"
#include "park/touris_obj.h"

namespace game {

// Two quarrelling tourists (One), a thief between two tourists (Three), a weeping child (Six).
class AQueueGameEvent : public GameEventBase {
 public:
  Held<ALineObjectBase> tragetLineObj;
  Held<TourisObjBase> tourisObjOne;
  Held<TourisObjBase> tourisObjTwo;
  std::vector<eng::Ref<TourisObjBase>> tourisObjs;

  void OnGameEventBegin() override;
  void OnGameEventUpdate() override { StepGameEvent(); }

 protected:
  struct Kind {
    GameEventType type;
    const char* startLog;
    bool pair;                         // two tourists, else one
    bool hasMood;
    TourisExpressionType mood;
    bool revertMood;
  };
  explicit AQueueGameEvent(Kind kind) : kind_(kind) {}

  bool TargetMissing() const override;
  void Search() override;
  void FollowTarget() override;
  void ForgetTargets() override;
  eng::Vec3 MarkerPosition() const;
  // Loads and places the incident's effects; false when the occurrence ended meanwhile.
  virtual eng::Task<bool> PlaceEffects(eng::Staleness::Mark occurrence) = 0;
  virtual void ReturnEffects() = 0;
  void Release(bool finished) override;

 private:
  static eng::Task<void> CheckGetEventLineObjAndTourisObjs(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occurrence);
  Kind kind_;
};

}  // namespace game
