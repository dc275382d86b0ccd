// The originals and copies of one Object::Instantiate: components that refer to objects of the copied
// tree point their copies at the copied objects.
#pragma once

#include <cstddef>
#include <unordered_map>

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
  void Add(const GameObject& original, GameObject& copy) { objects_[original.GetInstanceID()] = &copy; }

 private:
  std::unordered_map<InstanceId, GameObject*> objects_;
};

}  // namespace Engine
