/*
 * Builds physics components from the JSON text of a scene document. RegisterSceneComponents gives
 * the document loader one factory per component type; when a factory runs, it adds the component
 * to its owner and passes the JSON to FillComponent. That function looks up each key with
 * FindMember and sets the value in one of three ways: converted directly, loaded through AssetFor,
 * or resolved through ReferenceTo once the named object is built. The last way may finish after
 * FillComponent has returned, so its callback carries its own copies of what it needs.
 */
#include "GameEngine/Modules/External/Aqualoom2D/AQSceneComponents.h"

#include <exception>
#include <functional>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQBodyAccelerator.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleAccelerator.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleDestroyer.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQParticleSpawner.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQPrefabSpawner.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQRayCaster.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQTarget.h"
#include "GameEngine/Modules/External/Aqualoom2D/DataStructs/AQParticleType.h"
#include "GameEngine/Modules/External/Aqualoom2D/DeleteBodyOnContact.h"
#include "GameEngine/Modules/External/Aqualoom2D/MouseJointTarget.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/FoamWeightDrawer.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/ThreeColorFoamWeightDrawer.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/WeightAndColorDrawer.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroup.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupCircle.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupPoly.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleSystem.h"
#include "GameEngine/Modules/External/Aqualoom2D/RaycasterPoint.h"
#include "GameEngine/Modules/External/Aqualoom2D/counter.h"
#include "GameEngine/Modules/External/Aqualoom2D/countercolor.h"
#include "Platform/Core/AnimationCurve.h"
#include "Platform/UI/TextMesh.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/Aqualoom2DTypes.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureBox.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureChainShape.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureCircle.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixturePoly.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointDistance.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointFriction.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointGear.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointMouse.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointPrismatic.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointPulley.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointRevolute.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointRope.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointWeld.h"
#include "GameEngine/Modules/External/Aqualoom2D/Joints/AQJointWheel.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Assets/SettingsAsset.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

namespace Aqualoom2D {

namespace R = Engine::Reflection;
using Engine::Assets::AssetKind;

namespace {

// A member's setter and type, from a public field or a writable property of the type or its bases.
struct Member {
  // Decides how the JSON value is read: it is the target of the conversion, the kind of asset to
  // load, or the component type to search for.
  R::Type type;
  // Captures a pointer to the reflection record, so a copy kept for a delayed reference relies on
  // that record staying in place.
  std::function<void(const R::Value& target, const R::Value& value)> set;
};

// A field wins over a property of the same name, and a read-only field falls through to the
// property lookup. When false is returned, `out` is unchanged.
bool FindMember(R::Type t, const std::string& name, Member& out) {
  // Static and non-public members are not looked up, so a document cannot set them.
  const auto flags = R::Binding::Public | R::Binding::Instance;
  if (const R::FieldInfo* f = t.GetField(name, flags); f && !f->IsReadOnly()) {
    out = {f->FieldType(), [f](const R::Value& o, const R::Value& v) { f->SetValue(o, v); }};
    return true;
  }
  if (const R::PropertyInfo* p = t.GetProperty(name, flags); p && p->CanWrite()) {
    out = {p->PropertyType(), [p](const R::Value& o, const R::Value& v) { p->SetValue(o, v); }};
    return true;
  }
  return false;
}

// What a referenced object gives a member of type `want`: the object, its transform, or its first
// component of that type.
R::Value ReferenceTo(Engine::GameObject* go, R::Type want) {
  // A missing object gives an empty value without a warning here; the warning below is for an
  // object that exists but lacks the component.
  if (!go) return {};
  if (want == R::TypeOf<Engine::GameObject>()) return R::Value::From(go);
  if (want == R::TypeOf<Engine::Transform>()) return R::Value::From(go->transform());
  for (Engine::Component* c : go->GetAllComponents()) {
    R::Value v = R::Value::From(c);
    // Assignable rather than equal, so a member typed as a base class accepts a derived component.
    // With several matches, the first in component order is taken.
    if (v.GetType().IsAssignableTo(want)) return v;
  }
  Engine::Debug::LogWarning("Document: '" + go->name() + "' has no " + want.FullName());
  return {};
}

// The document gives only an address, so the member's type selects the asset kind: prefab, sprite,
// or settings for every other type.
R::Value AssetFor(const std::string& address, R::Type want) {
  const std::string& name = want.FullName();
  // The pointer casts here and below are unchecked and rely on LoadAsset returning an object of
  // the kind it was asked for.
  if (name == R::TypeOf<Engine::Assets::GameObjectTemplate>().FullName())
    return R::Value::Shared(std::static_pointer_cast<Engine::Assets::GameObjectTemplate>(
        Engine::Assets::SceneDocument::LoadAsset(address, AssetKind::Prefab)));
  if (name == R::TypeOf<Engine::Assets::Sprite>().FullName())
    return R::Value::Shared(std::static_pointer_cast<Engine::Assets::Sprite>(
        Engine::Assets::SceneDocument::LoadAsset(address, AssetKind::Sprite)));
  auto settings =
      std::static_pointer_cast<Engine::Assets::SettingsAsset>(Engine::Assets::SceneDocument::LoadAsset(address, AssetKind::Settings));
  if (!settings) return {};
  // A settings asset can hold a record of any type, so the type is checked before the value
  // reaches a setter.
  if (!settings->value().GetType().IsAssignableTo(want)) {
    Engine::Debug::LogError("Document: the setting asset '" + address + "' is a " +
                            settings->value().GetType().FullName() + ", not a " + name);
    return {};
  }
  return settings->value();
}

template <class T>
void Register() {
  // The full type name is the key under which the loader finds this factory, so it must equal the
  // name that documents use.
  R::Type type = R::TypeOf<T>();
  Engine::Assets::SceneDocument::RegisterComponentFactory(
      type.FullName(), [type](Engine::GameObject& owner, const Engine::Assets::ComponentData& data) {
        // The component is constructed first, so members that the JSON leaves out keep their C++
        // defaults.
        T& c = owner.AddComponent<T>();
        FillComponent(c, type, data.json);
      });
}

}  // namespace

void FillComponent(Engine::Component& component, R::Type type, const std::string& json) {
  // `members`, `ref` and `asset` all point into this object, so it has to outlive the loop.
  Lumeko::LKJsonObject root = Lumeko::LKJson::DeserializeWithoutWrapper(json);
  const Lumeko::LKJsonMap* members = root.AsDictionary();
  if (!members) {
    Engine::Debug::LogError("Document: the " + type.FullName() + " component is not a JSON object");
    return;
  }
  // A handle, because the component may be destroyed before a referenced object is built; the
  // callback then finds null and does nothing.
  Engine::Handle<Engine::Component> self(&component);
  for (const auto& [key, value] : *members) {
    // This key is not a member, and without the skip it would be looked up like one.
    if (key == "type") continue;
    Member m;
    if (!FindMember(type, key, m)) {
      Engine::Debug::LogWarning("Document: " + type.FullName() + " has no member '" + key + "'");
      continue;
    }
    // Only an object can carry a reference or an asset. If "ref" or "asset" is not a string, the
    // value falls through to the plain conversion, and if both are strings, "ref" wins.
    const Lumeko::LKJsonObject* ref = value.IsDictionary() ? value.Find("ref") : nullptr;
    const Lumeko::LKJsonObject* asset = value.IsDictionary() ? value.Find("asset") : nullptr;
    try {
      if (ref && ref->StringPtr()) {
        // `self` and `m` are captured by copy, since both locals may be gone when the callback
        // runs.
        Engine::Assets::SceneDocument::WhenBuilt(*ref->StringPtr(), [self, m](Engine::GameObject* go) {
          if (Engine::Component* c = self.Get()) m.set(R::Value::From(c), ReferenceTo(go, m.type));
        });
      } else if (asset && asset->StringPtr()) {
        m.set(R::Value::From(&component), AssetFor(*asset->StringPtr(), m.type));
      } else {
        m.set(R::Value::From(&component), value.To(m.type));
      }
    } catch (const std::exception& e) {
      // Caught per member, so one value that does not fit does not stop the members after it.
      Engine::Debug::LogError("Document: " + type.FullName() + "." + key + ": " + e.what());
    }
  }
}

// A new component needs a line here, to be created from documents, and an entry in RegisterTypes,
// to be listed in the type registry. Abstract bases such as AQSpawner have no line because a
// factory must be able to construct its type.
void RegisterSceneComponents() {
  RegisterTypes();
  Register<AQManager>();
  Register<AQBody>();
  Register<AQFixtureBox>();
  Register<AQFixtureCircle>();
  Register<AQFixturePoly>();
  Register<AQFixtureChainShape>();
  Register<AQJointDistance>();
  Register<AQJointFriction>();
  Register<AQJointGear>();
  Register<AQJointMouse>();
  Register<AQJointPrismatic>();
  Register<AQJointPulley>();
  Register<AQJointRevolute>();
  Register<AQJointRope>();
  Register<AQJointWeld>();
  Register<AQJointWheel>();
  Register<AQParticleSystem>();
  Register<AQParticleGroupBox>();
  Register<AQParticleGroupCircle>();
  Register<AQParticleGroupPoly>();
  Register<AQDrawParticleSystem>();
  Register<FoamWeightDrawer>();
  Register<ThreeColorFoamWeightDrawer>();
  Register<WeightAndColorDrawer>();
  Register<AQParticleSpawner>();
  Register<AQPrefabSpawner>();
  Register<AQBodyAccelerator>();
  Register<AQParticleAccelerator>();
  Register<AQParticleDestroyer>();
  Register<AQRayCaster>();
  Register<DeleteBodyOnContact>();
  Register<MouseJointTarget>();
  Register<counter>();
  Register<countercolor>();
  Register<AQTarget>();
  Register<RaycasterPoint>();
  // The engine's own component that physics scenes use.
  Engine::Assets::SceneDocument::RegisterComponentFactory(
      "Engine.TextMesh", [](Engine::GameObject& owner, const Engine::Assets::ComponentData& data) {
        // Not done through Register because the key is a fixed string here, while Register takes
        // the key from the type's full name.
        FillComponent(owner.AddComponent<Engine::TextMesh>(), R::TypeOf<Engine::TextMesh>(), data.json);
      });
}

}  // namespace Aqualoom2D
