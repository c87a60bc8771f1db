#pragma once
// What the six incidents share to stage their targets: the held scene objects, the marker's place
// above a tourist or a pair, and the pooled effects.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/staleness.h"
#include "engine/task.h"

namespace eng {
class Template;
}

namespace game {

class AMapObj;
class TourisObjBase;
enum class TourisExpressionType : int32_t;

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

namespace incident {

inline constexpr float kMarkerLift = 1.5f;
inline constexpr const char* kNoTourist = "未选中人";
inline constexpr const char* kNoLine = "未选通道";

// The map in front, or null.
AMapObj* FrontMap();
eng::Vec3 Above(eng::Vec3 p);
eng::Vec3 AboveMidpoint(const TourisObjBase& a, const TourisObjBase& b);
// An effect instance under a parent (world position not kept, local position 0), or at a world
// point without parent; null without template or parent.
eng::GameObject* SpawnEffectUnder(const std::shared_ptr<eng::Template>& prefab, eng::Transform* parent);
eng::GameObject* SpawnEffectAt(const std::shared_ptr<eng::Template>& prefab, eng::Vec3 position);
// The effect's template; a missing one is logged and null.
eng::Task<std::shared_ptr<eng::Template>> LoadTemplate(const char* path);
// The map's onlookers of an incident (its tourists around, but the targets), each held and given
// the look.
void GatherOnlookers(std::vector<Held<TourisObjBase>>& held, AMapObj& map, TourisExpressionType look,
                     const TourisObjBase* target, const TourisObjBase* other = nullptr);
// The onlookers still there get their expressions back (a target among them is left to the
// target's own clean-up); none is held after.
void ReleaseOnlookers(std::vector<Held<TourisObjBase>>& held, const TourisObjBase* target,
                      const TourisObjBase* other = nullptr);

}  // namespace incident
}  // namespace game
