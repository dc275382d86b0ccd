// The originals and copies of one Object::Instantiate: components that refer to objects of the copied
// tree point their copies at the copied objects.
#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Platform/Core/GameObject.h"

namespace Engine {

class CopyMap {
 public:
  // The copy of `original`, or `original` itself when it lies outside the copied tree (or is null).
  GameObject* Remap(GameObject* original) const {
    if (!original) return nullptr;
    auto it = objects_.find(original->GetInstanceID());
    return it == objects_.end() ? original : it->second;
  }
  // The component of the same type and rank on the copy of its object; the original when its object
  // lies outside the tree; null when the copy lacks it (its type has no copy).
  template <class T>
  T* Remap(T* original) const {
    if (!original || !original->gameObject()) return original;
    GameObject* copy = Remap(original->gameObject());
    if (copy == original->gameObject()) return original;
    auto mine = original->gameObject()->template GetComponents<T>();
    auto theirs = copy->template GetComponents<T>();
    for (std::size_t i = 0; i < mine.size(); ++i)
      if (mine[i] == original) return i < theirs.size() ? theirs[i] : nullptr;
    return nullptr;
  }
  // Sets `slot` to Remap(original) once every component of the tree is copied: components are copied from
  // the top down, so one lower in the tree does not exist yet while its parent's are copied.
  template <class T, class Slot>
  void RemapLater(Slot& slot, T* original) const {
    later_.push_back([this, &slot, original] { slot = Remap(original); });
  }
  void Add(const GameObject& original, GameObject& copy) { objects_[original.GetInstanceID()] = &copy; }
  // Runs what RemapLater deferred; Instantiate calls it before the copy wakes.
  void ResolveLater() {
    for (auto& f : later_) f();
    later_.clear();
  }

 private:
  std::unordered_map<InstanceId, GameObject*> objects_;
  mutable std::vector<std::function<void()>> later_;
};

}  // namespace Engine
