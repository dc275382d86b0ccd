// Base of everything attached to a GameObject. Transform is one; Behaviour adds the enabled flag.
//
// Lifecycle (delivered by the engine, each call guarded: an exception is logged and the frame goes on):
//  - Awake: once, the first time the object is active in the hierarchy after the component was added
//    (at once when added to an active object), even when a Behaviour is disabled.
//  - OnDestroy: once, when the component or its object is destroyed, only if Awake ran.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Object.h"

namespace Engine {

class GameObject;
class Transform;
class CopyMap;

class Component : public Object {
 public:
  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;

  const std::string& name() const override;
  void SetName(std::string name) override;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // The same queries as on the component's GameObject.
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

 protected:
  Component() = default;
  // Object::Instantiate: adds a copy of this component to `target` (not yet awake) and returns true;
  // `map` finds the copies of objects and components of the copied tree. The base copies nothing.
  virtual bool CopyTo(GameObject& /*target*/, const CopyMap& /*map*/) const { return false; }
  virtual void Awake() {}
  virtual void OnDestroy() {}

 private:
  friend class World;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool awoken_ = false;
  bool destroying_ = false;
};

}  // namespace Engine

#include "Platform/Core/GameObject.h"  // the query templates above are defined there
