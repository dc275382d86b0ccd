#include "Platform/Core/Registration/ComponentTypes.h"

#include <array>
#include <exception>

#include "Platform/Log/Debug.h"

namespace Engine {

namespace R = Reflection;

R::Type RegisteredTypeOf(const Component& component) {
  if (const R::TypeInfo* info = R::detail::FindPublished(typeid(component))) return R::Type(info);
  // Not registered yet: run the modules' listers (as a lookup by name does) and look again.
  for (const R::ModuleInfo& m : R::Registry::Modules()) {
    try {
      R::Registry::ModuleTypes(m.name);
    } catch (const std::exception&) {
      // a failing lister is reported to its own callers
    }
  }
  if (const R::TypeInfo* info = R::detail::FindPublished(typeid(component))) return R::Type(info);
  return {};
}

Component* AddComponent(GameObject& owner, R::Type type) {
  if (!type) return nullptr;
  const std::array<R::Type, 1> params{R::TypeOf<GameObject>()};
  const R::ConstructorInfo* ctor = type.GetConstructor(params);
  if (!ctor) return nullptr;
  std::array<R::Value, 1> args{R::Value::Ref(owner)};
  R::Value made = ctor->Invoke(std::span<R::Value>(args));
  // The factory gives the component's most-derived address; find it among the owner's components
  // (Awake may have added others).
  void* address = made.Data();
  if (!address) return nullptr;
  for (Component* c : owner.GetAllComponents())
    if (dynamic_cast<void*>(c) == address) return c;
  return nullptr;
}

std::size_t CopyPublicFields(const Component& from, Component& to, R::Type type) {
  std::size_t copied = 0;
  if (!type) return copied;
  R::Value source = R::Value::Ref(from), target = R::Value::Ref(to);
  for (const R::FieldInfo* f : type.GetFields(R::Binding::Instance | R::Binding::Public)) {
    if (f->IsReadOnly()) continue;
    try {
      f->SetValue(target, f->GetValue(source));
      ++copied;
    } catch (const std::exception& e) {
      Debug::LogWarning("Copying field '" + f->Name() + "' of " + type.FullName() + " failed: " + e.what());
    }
  }
  return copied;
}

}  // namespace Engine
