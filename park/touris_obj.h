#pragma once
// Tourist figures: a 2D body steered by force through a list of waypoints, moods as eye pictures
// and bubbles, the flags the lines and incidents use, and the way back to the pool.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config/tables.h"
#include "economy/map_records.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/physics2d.h"
#include "engine/registry.h"
#include "engine/sprite.h"
#include "engine/task.h"
#include "engine/tween.h"

namespace game {

class AMapObj;

enum class TourisExpressionType : int32_t {
  normal = 0,
  crowd = 1,
  wait = 2,
  angry = 3,
  amazed = 4,
  snicker = 5,
  query = 6,
  cry = 7,
  seeTheFun = 8,
};

class TourisObjBase : public eng::Component {
 public:
  static constexpr const char* kPictureFolder = "Assets/HotUpdate/Arts/Tourist/Division/";
  static constexpr float kArriveDistance = 0.3f;  // closer than this to a waypoint: it is reached
  static constexpr int32_t kDefaultSpeed = 30;
  static constexpr int32_t kDefaultMass = 5;
  static constexpr int32_t kSpawnSortingOrder = 94;

  // What a steering push reads (many times a second for every tourist), in one cache line.
  alignas(64) eng::Vec3 targetPosition;
  float moveSpeed = kDefaultSpeed;
  eng::Rigidbody2D* myRigidbody = nullptr;
  bool canMove = false;

 private:
  eng::Transform* steered_ = nullptr;  // transform(), beside what a push reads

 public:
  eng::Ref<AMapObj> aMapObj;
  std::shared_ptr<TourisData> tourisData;
  eng::Transform* showArea = nullptr;
  bool isInited = false;
  eng::CircleCollider2D* myCollider = nullptr;
  bool canReSetLinePosition = true;
  bool haveLine = false;
  int currentTargetIndex = 0;
  std::vector<eng::Vec3> targetPositions;
  eng::SortingGroup* sortingGroup = nullptr;
  bool isGameGainEventTouris = false;
  bool isSpecialTouris = false;
  std::string oriExpression;  // the eye picture before the latest mood change
  std::vector<std::string> normalExpression, crowdExpression, waitExpression, angryExpression, amazedExpression,
      snickerExpression, queryExpression, cyrExpression, seeTheFunExpression;
  eng::TweenHandle tween;
  int32_t crowdChangeNum = 30;
  int32_t waitChangeNum = 30;
  int32_t key = 0;
  int32_t crowdBubbleChangeNum = 90;
  int32_t waitBubbleChangeNum = 90;

  // The last mood and bubble asked for (pictures arrive a frame or more later).
  TourisExpressionType expression = TourisExpressionType::normal;
  TourisExpressionType bubbleExpression = TourisExpressionType::normal;

  virtual void OnInit();
  virtual void SetData(std::shared_ptr<TourisData> data, AMapObj* mapObj);
  virtual void SetSkin(const std::string& /*skin*/) {}
  virtual void SetExpression(TourisExpressionType /*type*/) {}
  virtual void SetExpressionBubble(TourisExpressionType /*type*/) {}
  virtual void SetMass(int32_t num);
  virtual void SetToCannotReSetLine() { canReSetLinePosition = false; }
  virtual void SetToCanReSetLine() { canReSetLinePosition = true; }
  virtual void SetToGameEventTwo();
  virtual void SetExitGameEventTwo();
  virtual void SetToGameEventFour();
  virtual void SetExitGameEventFour();
  // Back to the pool. The tourist also leaves every list of its map (walking, leaving, queues,
  // incident and wave lists), so nothing steers a pooled tourist.
  virtual void ReturnPool();
  virtual void RevertExpression() {}
  virtual void RevertExpressionBubble() {}

  void ClearTargets();
  void SetMoveTarget(float x, float y);
  // Lowers the sorting order by 1 (while above 1), then appends the waypoint.
  void AddMoveTarget(float x, float y);
  void AddMoveTarget2(float x, float y);
  // One steering push towards the current waypoint. It changes nothing but this tourist's
  // waypoint and its body's force (the steering passes rely on that).
  void CheckMove();
  bool CheckAndSetNextMoveTarget();
  void SetMoveSpeed(int32_t num) { moveSpeed = static_cast<float>(num); }
  // A picture of the mood drawn uniformly from its list ("" for an empty list).
  std::string GetExpression(TourisExpressionType type) const;
  // The mood and bubble timers. The per-frame countdown leaves the update pass while both have
  // run out (most of a tourist's life), so they are set only through these.
  float changeTime() const { return changeTime_; }
  float changeBubbleTime() const { return changeBubbleTime_; }
  void SetChangeTime(float time = 20) {
    changeTime_ = time;
    PauseUpdate(changeTime_ <= 0 && changeBubbleTime_ <= 0);
  }
  void SetChangeBubbleTime(float time) {
    changeBubbleTime_ = time;
    PauseUpdate(changeTime_ <= 0 && changeBubbleTime_ <= 0);
  }

  int32_t mass() const { return mass_; }
  bool inPool() const { return !gameObject()->activeSelf(); }

  // "<folder><base>_1.png" ... "<folder><base>_<count>.png".
  static std::vector<std::string> PictureList(const char* base, int count);

 protected:
  // The tourist-table row of the type, or null.
  const config::TouristConfigData* RowOf() const;
  // Loads a picture through the asset service into the renderer; a failed load keeps the old one.
  void ShowPicture(eng::SpriteRenderer* renderer, const std::string& path, bool showObject = false);
  void StartBob();
  const std::vector<std::string>* ListOf(TourisExpressionType type) const;

  float changeTime_ = 0;
  float changeBubbleTime_ = 0;

 private:
  int32_t mass_ = kDefaultMass;
};

// The ordinary figure: face, hair and eye pictures, an optional goods animation, face and bubble timers.
class NormalTourisObj final : public TourisObjBase {
 public:
  ENG_COMPONENT(NormalTourisObj)
  static constexpr const char* kGoodsPath = "Assets/HotUpdate/Prefabs/Tourist/GoodsSkeletonAnimation.prefab";

  eng::SpriteRenderer* face = nullptr;
  eng::SpriteRenderer* hair = nullptr;
  eng::SpriteRenderer* eye = nullptr;
  eng::SpriteRenderer* bubble = nullptr;
  std::string normalSkin;
  int32_t showGoodsNum = 5;
  std::vector<std::string> angryExpressionBubble, amazedExpressionBubble, snickerExpressionBubble,
      queryExpressionBubble, cyrExpressionBubble, seeTheFunExpressionBubble;
  eng::Ref<eng::GameObject> goods;  // the goods animation of this spawn, if its draw succeeded

  void OnInit() override;
  void SetSkin(const std::string& skin) override;
  void SetExpression(TourisExpressionType type) override;
  void SetExpressionBubble(TourisExpressionType type) override;
  void RevertExpression() override;
  void RevertExpressionBubble() override;
  void ReturnPool() override;
  std::string GetExpressionBubble(TourisExpressionType type) const;
  void Update() override;

 private:
  static eng::Task<void> LoadSkin(eng::Ref<NormalTourisObj> self, std::shared_ptr<TourisData> data);
  void DropGoods();
  bool listsFilled_ = false;
};

// The special figure: one face picture; moods only as bubbles.
class SpecialTouristObj final : public TourisObjBase {
 public:
  ENG_COMPONENT(SpecialTouristObj)
  eng::SpriteRenderer* face = nullptr;
  eng::SpriteRenderer* bubble = nullptr;

  void OnInit() override;
  void SetSkin(const std::string& skin) override;
  void SetExpression(TourisExpressionType type) override;
  void RevertExpression() override { SetExpression(TourisExpressionType::normal); }

 private:
  bool listsFilled_ = false;
};

// The glow a newly won tourist wears; it returns itself to its pool when its time runs out.
class TouristLight final : public eng::Component {
 public:
  ENG_COMPONENT(TouristLight)
  static constexpr const char* kPath = "Assets/HotUpdate/Prefabs/Tourist/TouristLight.prefab";
  float lightDestroyTime = 15;
  void SetLightDestroyTime(float time) { lightDestroyTime = time; }
  void Update() override;
};

// One running tourist wave on a map: how many of its tourists may still join a line as wave
// tourists, and those of them not yet in a line.
struct GameGainTouristData {
  int32_t targetNum = 0;
  std::vector<eng::Ref<TourisObjBase>> gainTourists;
};

// Inline: the steering passes push every tourist many times a second.
inline bool TourisObjBase::CheckAndSetNextMoveTarget() {
  if (currentTargetIndex + 1 >= static_cast<int>(targetPositions.size())) return false;
  ++currentTargetIndex;
  targetPosition = targetPositions[static_cast<size_t>(currentTargetIndex)];
  return true;
}

inline void TourisObjBase::CheckMove() {
  if (!canMove || !myRigidbody) return;
  const eng::Vec3 pos = (steered_ ? steered_ : transform())->position();
  const float distance = eng::Vec3::Distance(pos, targetPosition);
  const bool arrived = distance < kArriveDistance;
  if (arrived && !CheckAndSetNextMoveTarget()) return;
  const eng::Vec3 delta = targetPosition - pos;
  // The same target: its distance is this length to the bit (a subtraction reversed only flips signs).
  const float length = arrived ? delta.Length() : distance;
  const eng::Vec3 dir = length > 0.00001f ? delta / length : eng::Vec3{};
  myRigidbody->AddForce({dir.x * moveSpeed, dir.y * moveSpeed});
}

}  // namespace game
