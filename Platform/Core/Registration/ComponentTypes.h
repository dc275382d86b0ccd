// Components by registered type. A component type registers its constructor in its LUMEKO_REFLECT
// block with ComponentConstructor(r): the registry's constructor of the type then takes the object to
// add one to (hidden from scripts, which add components through their objects). AddComponent finds
// that constructor through the registry; CopyPublicFields copies the fields the registry lists as
// public instance fields (inherited ones included), shallow, as a field assignment does.
//
// Main thread only, like the scene objects themselves.
#pragma once

#include <string>

#include "Platform/Core/GameObject.h"
#include "Platform/Reflection/Reflect.h"
#include "Platform/Text/ArgumentException.h"

namespace Engine {

template <class T>
Reflection::MemberBuilder ComponentConstructor(Reflection::TypeBuilder<T>& r) {
  static_assert(std::is_base_of_v<Component, T> && !std::is_abstract_v<T>);
  return r
      .Factory([](GameObject* owner) -> Component* {
        if (!owner) throw ArgumentNullException("gameObject");
        return &owner->AddComponent<T>();
      })
      .Names("gameObject")
      .Script(false);
}

// The registry's type of the component's own (most-derived) class; null when that class is not
// registered.
Reflection::Type RegisteredTypeOf(const Component& component);

// A new component of `type` on `owner` (Awake and OnEnable already run on an active object), made by
// the type's registered component constructor; null, and nothing added, when the type has none.
Component* AddComponent(GameObject& owner, Reflection::Type type);

// Copies every public instance field of `type` that can be written from `from` to `to`, both of that
// type or derived from it. A field whose value does not convert is skipped with a warning naming it;
// the others are still copied. Gives the number copied.
std::size_t CopyPublicFields(const Component& from, Component& to, Reflection::Type type);

}  // namespace Engine
