#pragma once
// The six park incidents: each finds its target among the map's lines, tourists or gates, stages
// it (moods, held tourists, a stopped gate, effects) and undoes it all when it ends.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/skeleton.h"
#include "engine/staleness.h"
#include "engine/task.h"
#include "facilities/game_event_logic.h"
#include "park/gate_obj.h"
#include "park/line_obj.h"
#include "park/touris_obj.h"

namespace game {

class AMapObj;

// A scene object an incident holds across frames. It reads as null once the object has left the
// active hierarchy since it was taken (pooled with its map, or pooled and spawned again as somebody
// else), or while it is not in it, so an incident never touches a tourist that is no longer the
// one it chose.
template <class T>
class Held {
 public:
  void Set(T* p) {
    ref_ = eng::Fresh<T>::UntilHidden(p);
    taken_ = p != nullptr;
  }
  void Reset() {
    ref_ = {};
    taken_ = false;
  }
  T* get() const {
    T* p = ref_.get();
    return p && p->gameObject()->activeInHierarchy() ? p : nullptr;
  }
  T* operator->() const { return get(); }
  // Chosen by the search and not yet released, alive or not.
  bool taken() const { return taken_; }

 private:
  eng::Fresh<T> ref_;
  bool taken_ = false;
};

// Returns a pooled effect instance (if any) and forgets it.
void ReturnEffect(eng::Ref<eng::GameObject>& effect);

// ---------------------------------------------------------------- queue incidents

// Two quarrelling tourists (One), a thief between two tourists (Three), a weeping child (Six):
// tourists from position 2 on are frozen in a line of at least four.
class AQueueGameEvent : public GameEventBase {
 public:
  Held<ALineObjectBase> tragetLineObj;
  Held<TourisObjBase> tourisObjOne;
  Held<TourisObjBase> tourisObjTwo;
  std::vector<eng::Ref<TourisObjBase>> tourisObjs;

  void OnGameEventBegin() override;
  void OnGameEventUpdate() override { StepGameEvent(); }
  void OnGameEventEnd() override;
  void OnGameEventFinish() override;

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
  void Release(bool finished);

 private:
  static eng::Task<void> CheckGetEventLineObjAndTourisObjs(std::weak_ptr<GameEventBase> weak,
                                                           eng::Staleness::Mark occurrence);
  Kind kind_;
};

class GameEventOne final : public AQueueGameEvent {
 public:
  static constexpr const char* kQuarrelEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventOneQuarrelEffect.prefab";
  GameEventOne();
  eng::Ref<eng::GameObject> oneQuarrelEffect;
  eng::Ref<eng::GameObject> twoQuarrelEffect;

 protected:
  eng::Task<bool> PlaceEffects(eng::Staleness::Mark occurrence) override;
  void ReturnEffects() override;
};

class GameEventThree final : public AQueueGameEvent {
 public:
  static constexpr const char* kThiefEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventThreeThiefEffect.prefab";
  GameEventThree();
  eng::Ref<eng::GameObject> thiefEffect;

 protected:
  eng::Task<bool> PlaceEffects(eng::Staleness::Mark occurrence) override;
  void ReturnEffects() override;
};

class GameEventSix final : public AQueueGameEvent {
 public:
  static constexpr const char* kCryEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventSixCryEffect.prefab";
  GameEventSix();
  eng::Ref<eng::GameObject> cryEffect;

 protected:
  eng::Task<bool> PlaceEffects(eng::Staleness::Mark occurrence) override;
  void ReturnEffects() override;
};

// ---------------------------------------------------------------- incidents at the incident point

// A tourist falls into the manhole at the map's incident point; bystanders are amazed.
class GameEventTwo final : public GameEventBase {
 public:
  static constexpr const char* kWellLidEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventTwoWellLidEffect.prefab";
  static constexpr const char* kWellLidStarEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventTwoWellLidStarEffect.prefab";

  Held<TourisObjBase> targetTourisObj;
  eng::Ref<eng::GameObject> wellLidEffect;
  eng::Ref<eng::GameObject> wellLidStarEffect;
  std::vector<Held<TourisObjBase>> roundTourisObjs;

  void OnGameEventBegin() override;
  void OnGameEventUpdate() override;
  void OnGameEventEnd() override;
  void OnGameEventFinish() override;

 protected:
  bool TargetMissing() const override { return !targetTourisObj.taken(); }
  void Search() override;
  void ForgetTargets() override;

 private:
  static eng::Task<void> CheckGetEventTourisObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occurrence);
  void Release(bool finished);
  eng::Ref<AMapObj> stagedMap_;
};

// Two tourists fight at the incident point; bystanders watch; both fighters leave the park.
class GameEventFour final : public GameEventBase {
 public:
  static constexpr const char* kFightEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventFourFightEffect.prefab";

  Held<TourisObjBase> tourisObjOne;
  Held<TourisObjBase> tourisObjTwo;
  eng::Ref<eng::GameObject> fightEffect;
  std::vector<Held<TourisObjBase>> roundTourisObjs;
  float effectInterval = 0;
  std::vector<eng::Ref<TourisObjBase>> tourisObjs;

  void OnGameEventBegin() override;
  void OnGameEventUpdate() override { StepGameEvent(); }
  void OnGameEventEnd() override;
  void OnGameEventFinish() override;
  // Would hide the effect after its animation; nothing attaches it.
  void OnAnimationComplete(eng::TrackEntry& entry);

 protected:
  bool TargetMissing() const override { return !tourisObjOne.taken() || !tourisObjTwo.taken(); }
  void Search() override;
  void FollowTarget() override;
  void ForgetTargets() override;

 private:
  static eng::Task<void> CheckGetEventTourisObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occurrence);
  void Release(bool finished);
  eng::Ref<AMapObj> stagedMap_;
};

// ---------------------------------------------------------------- the gate incident

// A gate breaks down: its line times no crossing and pays nothing until the incident ends.
class GameEventFive final : public GameEventBase {
 public:
  static constexpr const char* kBreakDownEffect = "Assets/HotUpdate/Prefabs/GameEvent/EventFiveBreakDownEffect.prefab";

  Held<ALineObjectBase> targetLine;
  Held<AGateObjectBase> targetGate;
  eng::Ref<eng::GameObject> breakDownEffect;

  void OnGameEventBegin() override;
  void OnGameEventUpdate() override { StepGameEvent(); }
  void OnGameEventEnd() override;
  void OnGameEventFinish() override;

 protected:
  bool TargetMissing() const override { return !targetLine.taken(); }
  void Search() override;
  void ForgetTargets() override;

 private:
  static eng::Task<void> CheckGetEventLineObj(std::weak_ptr<GameEventBase> weak, eng::Staleness::Mark occurrence);
  void Release(bool finished);
};

// The thief effect: a puff of smoke once, then the thief in a loop.
class EventThreeThiefEffect final : public eng::Component {
 public:
  ENG_COMPONENT(EventThreeThiefEffect)
  eng::SkeletonAnimation* smokeAni = nullptr;  // "Smoke"
  eng::SkeletonAnimation* thiefAni = nullptr;  // "Thief"

  void Awake() override;
  void OnInit();
  void PlaySmokeAni();
  void SmokeAni_Complete(eng::TrackEntry& entry);

 private:
  bool found_ = false;
};

}  // namespace game
