// Position, rotation and scale of a GameObject, and its place in the hierarchy.
//
// Invariants:
//  - Every GameObject has exactly one Transform, made with the object (GameObject::Create<T> picks a
//    subclass, e.g. a RectTransform); it cannot be destroyed alone.
//  - World values are composed from the parent chain: world point = parent world matrix * local TRS.
//    lossyScale is the product of the local scales (exact while no rotated parent scales unevenly).
//  - Children keep their order; sibling index is the place in the parent's children (or in the scene's
//    root list for a root).
//  - Reparenting under an object of another scene moves the child (and its subtree) to that scene.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "Platform/Core/Component.h"
#include "Platform/Core/Quaternion.h"
#include "Platform/Core/Vector3.h"

namespace Engine {

class Transform : public Component {
 public:
  Transform() = default;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) { localRotation_ = q; }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 deg) { localRotation_ = Quaternion::Euler(deg); }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }
  Vector3 lossyScale() const;
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }

  // Local space of this transform <-> world space; a zero scale axis maps back to 0.
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return rotation().Inverse() * world; }

  Transform* parent() const { return parent_; }
  Transform* root() const;
  // nullptr makes it a root of its current scene. Refused (logged) when `parent` is this transform or one
  // of its descendants. With worldPositionStays the world position, rotation and scale are kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  std::size_t childCount() const { return children_.size(); }
  Transform* GetChild(std::size_t index) const;  // nullptr when out of range
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);  // clamped to the valid range
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too

  // Direct child by name, or by a path of names "a/b/c" below this transform; inactive ones included.
  Transform* Find(std::string_view path) const;
  // First descendant with this name, depth first (not this transform itself); inactive ones included.
  Transform* FindRecursive(std::string_view name) const;

  // A new transform of the same kind with the same local values, without parent or children (the
  // transform of a copy made by Object::Instantiate).
  virtual std::unique_ptr<Transform> CopyLocal() const;

 private:
  friend class World;
  friend class GameObject;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace Engine
