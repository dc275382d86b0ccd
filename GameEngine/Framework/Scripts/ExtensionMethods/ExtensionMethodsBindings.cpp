// Script registration of the extension operations, bound as methods of the types they extend.
#include "GameEngine/Framework/Scripts/ExtensionMethods/ExtensionMethodsBindings.h"

#include <mutex>

#include "GameEngine/Framework/Scripts/ExtensionMethods/AccessExtensions.h"
#include "GameEngine/Framework/Scripts/ExtensionMethods/DoTweenExtension.h"
#include "GameEngine/Framework/Scripts/ExtensionMethods/GameObjectExtension.h"
#include "GameEngine/Framework/Scripts/ExtensionMethods/ObjectExtension.h"
#include "GameEngine/Framework/Scripts/ExtensionMethods/RectTransformExtension.h"
#include "GameEngine/Framework/Scripts/ExtensionMethods/SpriteExtension.h"
#include "GameEngine/Framework/Scripts/ExtensionMethods/TransformExtension.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Tween/TweenBindings.h"
#include "Platform/UI/UIBindings.h"  // RectOffset and BoneWeight cross as value types

namespace Lumeko::Framework::ExtensionMethods {

namespace {

using Engine::GameObject;
using Seq = TW::Sequence;
using Sprites = std::vector<std::shared_ptr<Engine::Sprite>>;

// Each function is instantiated for the exact handle type H, so a script that sets an id on a
// sequence gets a sequence back and can go on chaining its own methods.
template <class H>
void TweenIds(Engine::Lua::ClassBinder<H> b) {
  b.Extension("SetIdByString", &DoTweenExtension::SetIdByString<H>)
      .Extension("SetIdByInt", &DoTweenExtension::SetIdByInt<H>);
}

// LUMEKO_RELAY_EVENTS expands the macro once per entry, so an event added to that list gets its
// script methods here without further edits.
void RegisterRelayPairs() {
  auto go = Engine::Lua::Extend<GameObject>();
// Only Name is used; the other three parameters are there because the list passes four values per
// entry. An entry named Foo registers HandleFoo and UnHandleFoo from the GameObjectExtension
// functions of the same names. The macro relies on the local variable go.
#define LUMEKO_BIND_RELAY(Name, Cb, Relay, Event)                  \
  go.Extension("Handle" #Name, &GameObjectExtension::Handle##Name) \
      .Extension("UnHandle" #Name, &GameObjectExtension::UnHandle##Name);
  LUMEKO_RELAY_EVENTS(LUMEKO_BIND_RELAY)
#undef LUMEKO_BIND_RELAY
}

// Must run once only, which the caller ensures. The script names are string literals, separate
// from the C++ names: renaming a function leaves scripts working, while changing a string breaks
// the scripts that use it.
void RegisterExtensions() {
  using namespace Engine::Lua;
  namespace R = Engine::Reflection;

  // Member access by name on every host object; a method found by name is a MethodInfo scripts can call.
  Bind<R::MethodInfo>("System.Reflection.MethodInfo")
      .Property("Name", [](const R::MethodInfo& m) { return m.Name(); })
      .Method("Invoke", [](const R::MethodInfo& m, R::Value target, std::vector<R::Value> args) {
        // The arguments arrive by value, which gives the span writable storage that lasts for the
        // call.
        return m.Invoke(target, std::span<R::Value>(args));
      });
  // This is the lenient lookup: a null object or an ambiguous name gives the script none, where
  // Invoke throws.
  ExtendEveryObject("GetMethod", [](R::Value o, const std::string& n) { return AccessExtensions::GetMethod(o, n); });
  ExtendEveryObject("Invoke", [](R::Value o, const std::string& n, std::vector<R::Value> args) {
    return AccessExtensions::Invoke(o, n, std::move(args));
  });
  // The C++ default for args does not carry over to a bound lambda, so the call without arguments
  // needs its own registration under the same name.
  ExtendEveryObject("Invoke", [](R::Value o, const std::string& n) { return AccessExtensions::Invoke(o, n); });
  // A lambda is used because GetFieldValue also has a template form, so its plain address would
  // not name one function. The same holds for GetPropertyValue and Invoke.
  ExtendEveryObject("GetFieldValue", [](R::Value o, const std::string& n) { return AccessExtensions::GetFieldValue(o, n); });
  ExtendEveryObject("SetFieldValue",
                    [](R::Value o, const std::string& n, R::Value v) { AccessExtensions::SetFieldValue(o, n, v); });
  // Fields and properties are looked up separately, so a property's name given to GetFieldValue is
  // not found there.
  ExtendEveryObject("GetPropertyValue",
                    [](R::Value o, const std::string& n) { return AccessExtensions::GetPropertyValue(o, n); });
  ExtendEveryObject("SetPropertyValue",
                    [](R::Value o, const std::string& n, R::Value v) { AccessExtensions::SetPropertyValue(o, n, v); });

  // Unlike the access methods above, IsNull is added to Engine::Object and not to every host
  // object.
  Extend<Engine::Object>().Extension("IsNull", &ObjectExtension::IsNull);
  RegisterRelayPairs();

  // Extension binds a static function whose first parameter is the extended object; the script
  // passes that object as the receiver and the remaining parameters as arguments.
  Extend<Engine::Transform>()
      .Extension("SetX", &TransformExtension::SetX)
      .Extension("SetY", &TransformExtension::SetY)
      .Extension("SetZ", &TransformExtension::SetZ)
      .Extension("SetXY", &TransformExtension::SetXY)
      .Extension("SetXZ", &TransformExtension::SetXZ)
      .Extension("SetLocalX", &TransformExtension::SetLocalX)
      .Extension("SetLocalY", &TransformExtension::SetLocalY)
      .Extension("SetLocalZ", &TransformExtension::SetLocalZ)
      .Extension("SetLocalAngleX", &TransformExtension::SetLocalAngleX)
      .Extension("SetLocalAngleY", &TransformExtension::SetLocalAngleY)
      .Extension("SetLocalAngleZ", &TransformExtension::SetLocalAngleZ)
      .Extension("SetLocalScaleX", &TransformExtension::SetLocalScaleX)
      .Extension("SetLocalScaleY", &TransformExtension::SetLocalScaleY)
      .Extension("SetLocalScaleZ", &TransformExtension::SetLocalScaleZ)
      .Extension("GetActiveChildCount", &TransformExtension::GetActiveChildCount)
      .Extension("GetPath", &TransformExtension::GetPath)
      .Extension("IndexInParent", &TransformExtension::IndexInParent)
      .Extension("SetActiveInChildren", &TransformExtension::SetActiveInChildren)
      .Extension("EqualsInHierarchy", &TransformExtension::EqualsInHierarchy)
      .Extension("DestroyChildren", &TransformExtension::DestroyChildren)
      .Extension("SetChildrenLayer", &TransformExtension::SetChildrenLayer);

  Extend<Engine::RectTransform>()
      .Extension("CopyFrom", &RectTransformExtension::CopyFrom)
      .Extension("SetLeft", &RectTransformExtension::SetLeft)
      .Extension("SetRight", &RectTransformExtension::SetRight)
      .Extension("SetTop", &RectTransformExtension::SetTop)
      .Extension("SetBottom", &RectTransformExtension::SetBottom)
      .Extension("SetAnchoredX", &RectTransformExtension::SetAnchoredX)
      .Extension("SetAnchoredY", &RectTransformExtension::SetAnchoredY)
      .Extension("SetWidth", &RectTransformExtension::SetWidth)
      .Extension("SetHeight", &RectTransformExtension::SetHeight)
      .Extension("GetScreenRect", &RectTransformExtension::GetScreenRect);

  Extend<Engine::Sprite>()
      .Extension("InjectBoneWeights", &SpriteExtension::InjectBoneWeights)
      .Extension("InjectBoneVertexProperty", &SpriteExtension::InjectBoneVertexProperty)
      .Extension("InjectVertexBlendWeights", &SpriteExtension::InjectVertexBlendWeights);

  // The cast picks one of the two DOFrameAnimation overloads. The trailing 0 and -1 stand for
  // start and end when the script leaves them out, because defaults are lost through a function
  // pointer. They repeat the header's defaults and must change with them. A script that passes
  // only sprites and a duration thus plays from the first sprite to the last.
  Extend<Engine::SpriteRenderer>().Extension(
      "DOFrameAnimation",
      static_cast<Seq (*)(Engine::SpriteRenderer&, const Sprites&, float, int, int)>(&DoTweenExtension::DOFrameAnimation),
      0, -1);
  // The script name is the same as for SpriteRenderer; the type of the receiver decides which
  // overload runs.
  Extend<Engine::UI::Image>().Extension(
      "DOFrameAnimation",
      static_cast<Seq (*)(Engine::UI::Image&, const Sprites&, float, int, int)>(&DoTweenExtension::DOFrameAnimation),
      0, -1);

  // The listener crosses to the script as a function and is registered as the callable that function
  // converts to, so passing it back to UnBindGameObject finds the same registration.
  Extend<Seq>()
      .Extension("BindGameObject",
                 [](Seq seq, GameObject* go, ScriptContext script) {
                   // This repeats the body of SequenceExtension::BindGameObject instead of binding
                   // it, because AsReturned has to come between making the listener and
                   // registering it. Registering the plain Action first would leave
                   // UnBindGameObject with a different callable to look for.
                   Action listener = script.AsReturned(Action([seq]() mutable { seq.Kill(false); }));
                   GameObjectExtension::HandleOnDestroyEvent(go, listener);
                   return listener;
                 })
      .Extension("UnBindGameObject", &SequenceExtension::UnBindGameObject);
  // The ids are registered on each of the three handle types, since every instantiation takes and
  // returns its own type.
  TweenIds(Extend<TW::Tween>());
  TweenIds(Extend<TW::Tweener>());
  TweenIds(Extend<Seq>());

  using D = DoTweenExtension;
  // Each cast selects one C++ overload, and all six share the script name To, told apart by their
  // argument types. The quaternion form is the odd one, with a Vector3 of Euler angles as its end.
  // A new overload in DoTweenExtension stays out of reach of scripts until it gets a line here.
  // KillByString and KillByInt have distinct names, so the script states which kind of id it
  // means.
  Bind<D>("DoTweenExtension")
      .StaticMethod("To", static_cast<TW::Tweener (*)(float, float, float, D::Setter<float>, D::Callback)>(&D::To))
      .StaticMethod("To", static_cast<TW::Tweener (*)(Engine::Color, Engine::Color, float, D::Setter<Engine::Color>,
                                                      D::Callback)>(&D::To))
      .StaticMethod("To", static_cast<TW::Tweener (*)(Engine::Vector3, Engine::Vector3, float,
                                                      D::Setter<Engine::Vector3>, D::Callback)>(&D::To))
      .StaticMethod("To", static_cast<TW::Tweener (*)(Engine::Rect, Engine::Rect, float, D::Setter<Engine::Rect>,
                                                      D::Callback)>(&D::To))
      .StaticMethod("To", static_cast<TW::Tweener (*)(Engine::RectOffset, Engine::RectOffset, float,
                                                      D::Setter<Engine::RectOffset>, D::Callback)>(&D::To))
      .StaticMethod("To", static_cast<TW::Tweener (*)(Engine::Quaternion, Engine::Vector3, float,
                                                      D::Setter<Engine::Quaternion>, D::Callback)>(&D::To))
      .StaticMethod("KillByString", &D::KillByString)
      .StaticMethod("KillByInt", &D::KillByInt);

  // Bound without members of their own: their operations sit on the extended types.
  Bind<AccessExtensions>("AccessExtensions");
  // This type is registered under its full dotted name, unlike the others in this group, so
  // scripts must use that exact string.
  Bind<ObjectExtension>("Lumeko.Framework.ExtensionMethods.ObjectExtension");
  Bind<RectTransformExtension>("RectTransformExtension");
  Bind<SpriteExtension>("SpriteExtension");
  Bind<TransformExtension>("TransformExtension");
  Bind<SequenceExtension>("SequenceExtension");
}

}  // namespace

// Threads that call this at the same time wait until the first has finished, so none returns with
// the types half registered. If registration throws, the flag stays unset and the next call starts
// again from the beginning.
void RegisterExtensionMethodsBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The tween types are registered first, because RegisterExtensions then adds methods to Tween,
    // Tweener and Sequence and binds functions that return them.
    Engine::Tweening::RegisterTweenBindings();
    RegisterExtensions();
  });
}

}  // namespace Lumeko::Framework::ExtensionMethods
