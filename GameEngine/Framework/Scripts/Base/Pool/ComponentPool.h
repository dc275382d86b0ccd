// A pool of components: members wait inactive under the pool's root object.
#pragma once

#include <string>
#include <typeinfo>

#include "GameEngine/Framework/Scripts/Base/Pool/PoolObject.h"
#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Transform.h"

namespace Lumeko::Pool {

// Request and Return toggle activity around the base pool's stack. The base class's batch versions
// and Prewarm go through the virtual single-member methods, so these overrides apply there too.
template <typename T>
class ComponentPool : public PoolObject<T*> {
 public:
  // The root object, named after the pool's class, made again when the engine destroyed it.
  Engine::Transform* PoolRoot() {
    if (Engine::Transform* root = root_.Get()) return root;
    // typeid of *this gives the most derived class, so the root of a ParticlePool is named after
    // ParticlePool.
    Engine::GameObject& go = Engine::GameObject::Create(Framework::Base::Singleton::ShortTypeName(typeid(*this)));
    go.transform()->SetParent(parent_.Get(), true);
    root_ = Engine::Handle<Engine::Transform>(go.transform());
    return go.transform();
  }
  void SetParent(Engine::Transform* t) {
    // Stored first, because PoolRoot may have to build a new root under it; the call below moves a
    // root that already exists.
    parent_ = Engine::Handle<Engine::Transform>(t);
    PoolRoot()->SetParent(t, true);
  }

  // New members start parked and inactive, which is the state Prewarm needs for those it stacks.
  T* Create() override {
    T* member = PoolObject<T*>::Create();
    member->transform()->SetParent(PoolRoot(), true);
    member->gameObject()->SetActive(false);
    return member;
  }
  T* Request() override {
    T* member = PoolObject<T*>::Request();
    // Needed for both sources, as a reused member and one just made by Create are each inactive.
    // The member stays under the root while in use.
    member->gameObject()->SetActive(true);
    return member;
  }
  using PoolObject<T*>::Request;
  void Return(T* member) override {
    member->transform()->SetParent(PoolRoot(), true);
    member->gameObject()->SetActive(false);
    PoolObject<T*>::Return(member);
  }
  using PoolObject<T*>::Return;
  void OnDisable() override {
    PoolObject<T*>::OnDisable();
    // Reads the handle directly, since PoolRoot would create a root just to destroy it.
    if (Engine::Transform* root = root_.Get()) Engine::Object::Destroy(root->gameObject());
  }

 private:
  Engine::Handle<Engine::Transform> root_;
  Engine::Handle<Engine::Transform> parent_;
};

}  // namespace Lumeko::Pool
