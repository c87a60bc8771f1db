#pragma once
// A service that lives on a scene object of its own, created on first access.
#include <mutex>

#include "engine/object.h"

namespace game {

template <class T>
class SingletonObject : public eng::Component {
 public:
  static T& Instance() {
    if (T* p = instance_.get()) return *p;
    std::lock_guard<std::recursive_mutex> guard(syslock_);
    if (!instance_) {
      eng::GameObject* go = eng::GameObject::Create("SingletonObject");
      T* c = go->AddComponent<T>();
      go->SetName(c->TypeName());  // the service's short type name, e.g. "PoolService"
      instance_ = c;
      c->Init();
    }
    return *instance_.get();
  }
  static bool Exists() { return static_cast<bool>(instance_); }

  virtual void Init() {}

 private:
  // Reads as empty once the component's object is destroyed, so the next access makes a new one.
  static inline eng::Ref<T> instance_;
  static inline std::recursive_mutex syslock_;
};

}  // namespace game
