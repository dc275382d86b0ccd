// Base of every scene object and component: name, instance id, destruction and object search.
//
// Invariants:
//  - Instance ids come from one 64-bit counter and are never reused; 0 means "no object".
//  - Every live object is in the process-wide id table until it is destroyed; a destroyed object is
//    gone from the table at once, so handles and lookups by id read it as absent.
//  - Destroy takes effect at the end of the frame (after its delay in scaled seconds); DestroyImmediate
//    runs OnDisable and OnDestroy at once. The memory of a destroyed object is freed at the end of the
//    frame, so a callback that destroys its own object never runs on freed memory.
//  - Everything here is main-thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

using InstanceId = std::uint64_t;
class GameObject;
class Transform;

class Object {
 public:
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  InstanceId GetInstanceID() const { return id_; }
  // A component's name is its object's name.
  virtual const std::string& name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }
  // True once the object was destroyed (its memory may still be held until the end of the frame).
  bool IsDestroyed() const { return destroyed_; }

  // The live object with this id, or nullptr.
  static Object* FindObjectFromInstanceID(InstanceId id);

  // Null-safe; a GameObject takes its children and components with it; a Transform cannot be destroyed
  // alone. `delaySeconds` counts scaled time.
  static void Destroy(Object* obj, float delaySeconds = 0);
  static void DestroyImmediate(Object* obj);
  // Moves a root object (or a component's root object) to the persistent scene; non-root objects are
  // refused with a warning.
  static void DontDestroyOnLoad(Object* obj);

  // A copy of a live object and its children, under `parent` (a root of the original's scene when null)
  // with the original's local placement: name + "(Clone)" on the copy's root, active flags, layers,
  // tags, and every component whose type copies itself (Component::CopyTo); a component without a copy
  // is left out with a warning. The copies wake (Awake, OnEnable) once the whole tree is made.
  static GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);

  // Components of type T on objects active in the hierarchy (all objects with includeInactive) of the
  // loaded scenes and the persistent scene, in scene order then hierarchy order (depth first).
  template <class T>
  static T* FindObjectOfType(bool includeInactive = false);
  template <class T>
  static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

 protected:
  Object();
  explicit Object(std::string name);

 private:
  friend class World;
  InstanceId id_;
  std::string name_;
  bool destroyed_ = false;
};

}  // namespace Engine

#include "Platform/Core/Component.h"  // the object model is used as a whole (templates above)
