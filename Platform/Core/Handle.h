// Weak reference to a scene object or component by instance id: reads as null once it is destroyed.
#pragma once

#include "Platform/Core/Object.h"

namespace Engine {

// Main-thread only (it reads the id table). Ids are never reused, so the id alone is a safe key.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(const T* obj) : id_(obj ? obj->GetInstanceID() : 0) {}  // NOLINT: implicit from a pointer
  Handle(const T& obj) : id_(obj.GetInstanceID()) {}             // NOLINT
  // A handle to whatever has this id, if it is a T.
  static Handle FromId(InstanceId id) {
    Handle h;
    h.id_ = id;
    return h;
  }

  T* Get() const { return id_ ? dynamic_cast<T*>(Object::FindObjectFromInstanceID(id_)) : nullptr; }
  bool IsNull() const { return Get() == nullptr; }
  explicit operator bool() const { return !IsNull(); }
  T* operator->() const { return Get(); }
  InstanceId id() const { return id_; }

  friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }

 private:
  InstanceId id_ = 0;
};

}  // namespace Engine
