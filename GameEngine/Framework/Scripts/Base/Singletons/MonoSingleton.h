// Base of manager components that exist once per process, created on first use under "Boot".
//
// Instance: the stored instance while its component lives; else an active T found in the loaded scenes;
// else a new object named after T's short type name, with a T, parented under the persistent root
// "Boot". Every T component, however made, is kept across scene loads and runs Init when it wakes;
// only the first becomes the instance. Main thread only.
#pragma once

#include <string>
#include <typeinfo>

#include "Platform/Async/Task.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/ScriptBehaviour.h"

namespace Lumeko::Framework::Base::Singleton {

// "Lumeko::Framework::Schedulers::Scheduler" -> "Scheduler".
std::string ShortTypeName(const std::type_info& type);

template <typename T>
class MonoSingleton : public Engine::ScriptBehaviour {
 public:
  static T* Instance() {
    if (T* live = Slot().Get()) return live;
    Slot() = Engine::Handle<T>(Engine::Object::FindObjectOfType<T>());
    if (T* found = Slot().Get()) return found;
    Engine::GameObject& go = Engine::GameObject::Create(ShortTypeName(typeid(T)));
    go.AddComponent<T>();  // its Awake stores it as the instance
    Engine::GameObject& boot = Engine::SceneManagement::SceneManager::BootRoot();
    go.transform()->SetParent(boot.transform(), true);
    return Slot().Get();
  }
  static bool HasInstance() { return !Slot().IsNull(); }

  // An asynchronous start-up that completes at once; managers override it.
  virtual Engine::Async::Task<> Startup() { return Engine::Async::CompletedTask(); }
  virtual void Dispose() {}

  void DestroySelf() {
    Dispose();
    if (Slot().Get() == static_cast<T*>(this)) Slot() = Engine::Handle<T>();
    Engine::Object::Destroy(gameObject());
  }

 protected:
  virtual void Init() {}

  void Awake() override {
    if (Slot().IsNull()) Slot() = Engine::Handle<T>(static_cast<T*>(this));
    Engine::Object::DontDestroyOnLoad(gameObject()->transform()->root()->gameObject());
    Init();
  }

 private:
  static Engine::Handle<T>& Slot() {
    static Engine::Handle<T> instance;
    return instance;
  }
};

}  // namespace Lumeko::Framework::Base::Singleton
