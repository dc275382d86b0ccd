// A scene object: name, active flag, layer, tag, its components and its Transform.
//
// Invariants:
//  - Owned by its scene (or the persistent scene); everything else holds a Handle or a short-lived
//    pointer. Components are owned by their GameObject, in the order they were added (Transform first).
//  - activeInHierarchy = activeSelf of the object and all its parents (and not being destroyed).
//    Changing it delivers Awake/OnEnable or OnDisable to the subtree, parent before children, component
//    by component. Objects created while their scene is being built get Awake/OnEnable when the build
//    ends, so a scene's objects can find each other in Awake.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/Core/Component.h"
#include "Platform/Core/HideFlags.h"
#include "Platform/Core/Object.h"
#include "Platform/Core/Scene.h"

namespace Engine {

class Transform;

class GameObject final : public Object {
  struct Key {};

 public:
  // A new active object with a Transform of type TTransform, at the end of the roots of `scene` (the
  // active scene when invalid; the scene being built while a scene builder runs).
  template <class TTransform = Transform>
  static GameObject& Create(std::string name = "New Game Object", SceneManagement::Scene scene = {}) {
    static_assert(std::is_base_of_v<Transform, TTransform>);
    return CreateWithTransform(std::move(name), std::make_unique<TTransform>(), scene);
  }
  static GameObject& CreateWithTransform(std::string name, std::unique_ptr<Transform> transform,
                                         SceneManagement::Scene scene = {});
  // The active object with this name (a root first, then depth first), or with the path "a/b" from a
  // root; nullptr when none.
  static GameObject* Find(std::string_view nameOrPath);

  GameObject(Key, std::string name);
  ~GameObject() override;

  Transform* transform() const { return transform_; }
  SceneManagement::Scene scene() const;

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool value);

  // Editor-facing flags (HideInHierarchy for helper objects); they change nothing at run time.
  HideFlags hideFlags() const { return hideFlags_; }
  void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  // Adds a component; on an active object its Awake and OnEnable run before this returns.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T> && !std::is_base_of_v<Transform, T>,
                  "a GameObject has one Transform, chosen in Create");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
  }
  // This object and its descendants, depth first; inactive objects are skipped (with their subtrees)
  // unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    VisitDown(includeInactive, [&](Component& c) { return !(found = dynamic_cast<T*>(&c)); });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitDown(includeInactive, [&](Component& c) {
      if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
      return true;
    });
    return out;
  }
  // This object, then its parents up to the root; inactive objects are skipped unless includeInactive.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const {
    T* found = nullptr;
    VisitUp(includeInactive, [&](Component& c) { return !(found = dynamic_cast<T*>(&c)); });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
    std::vector<T*> out;
    VisitUp(includeInactive, [&](Component& c) {
      if (auto* t = dynamic_cast<T*>(&c)) out.push_back(t);
      return true;
    });
    return out;
  }
  // Every live component, Transform first.
  std::vector<Component*> GetAllComponents() const;
  // The same into `out` (cleared first), so a walk can reuse one buffer.
  void GetAllComponents(std::vector<Component*>& out) const;

  // Visitors behind the queries: `visit` returns false to stop. Exposed for the script binding.
  void VisitDown(bool includeInactive, const std::function<bool(Component&)>& visit) const;
  void VisitUp(bool includeInactive, const std::function<bool(Component&)>& visit) const;

 private:
  friend class World;
  friend class Transform;
  void Attach(std::unique_ptr<Component> component);

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  void* scene_ = nullptr;  // the owning scene's record (World::SceneData)
  bool activeSelf_ = true;
  bool destroying_ = false;
  int layer_ = 0;
  HideFlags hideFlags_ = HideFlags::None;
  std::string tag_ = "Untagged";
};

// Component queries forward to the object.
template <class T>
T* Component::GetComponent() const { return gameObject_ ? gameObject_->GetComponent<T>() : nullptr; }
template <class T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_ ? gameObject_->GetComponents<T>() : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentsInChildren<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}
template <class T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
  return gameObject_ ? gameObject_->GetComponentsInParent<T>(includeInactive) : std::vector<T*>{};
}

namespace SceneManagement {
// Every root object of the loaded scenes and then the persistent scene, in order (defined in the
// scene manager).
std::vector<GameObject*> AllRootObjects();
}  // namespace SceneManagement

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
  for (GameObject* root : SceneManagement::AllRootObjects())
    if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}
template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (GameObject* root : SceneManagement::AllRootObjects())
    for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

}  // namespace Engine

#include "Platform/Core/Transform.h"
