// The members scripts commonly use on the engine's scene objects and services.
#include "Platform/Core/CoreBindings.h"

#include <cmath>
#include <mutex>
#include <tuple>

#include "Platform/Core/Application.h"
#include "Platform/Async/Awaiters.h"
#include "Platform/Async/Task.h"
#include "Platform/Core/AsyncOperation.h"
#include "Platform/Core/RoutineAwaiter.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/LayerMask.h"
#include "Platform/Core/Mathf.h"
#include "Platform/Core/Plane.h"
#include "Platform/Core/Ray.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Core/Resources.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Time.h"
#include "Platform/Core/Transform.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/ScriptRoutine.h"

namespace Engine {

namespace {
// Static-only facades get a tag type to hang their statics on.
struct DebugTag {};
struct TimeTag {};
struct ScreenTag {};
struct ApplicationTag {};

// Whether a component is of the bound type `want` (or a type bound as deriving from it).
bool IsOfType(const Component& c, const Reflection::Type& want) {
  // typeid on a reference to a polymorphic class gives the object's real class, so a component
  // held as Component& is tested as what it is. An empty type matches nothing, so a query with one
  // finds no component.
  return want && Lua::IsBoundAs(typeid(c), want.CppType());
}

// Shared by the child and parent queries, which differ only in the walk they pass in. `visit`
// receives a callback that returns true to go on and false at the first match. The walk has to
// stop on false, since a later match would overwrite `found`. With no match the result is null.
template <class Visit>
Component* FirstOf(const Reflection::Type& t, Visit visit) {
  Component* found = nullptr;
  visit([&](Component& c) {
    if (!IsOfType(c, t)) return true;
    found = &c;
    return false;
  });
  return found;
}
// The bridge: a script table with MoveNext and Current runs as a host routine, stepped each frame.
RoutineHandle StartScriptRoutine(ScriptBehaviour& b, Lua::LuaTable enumerator) {
  // The table is moved into the routine, which then holds it for as long as it steps. The handle
  // that comes back is what a script later gives to StopCoroutine.
  return b.StartCoroutine(Lua::RunEnumerator(std::move(enumerator)));
}

// The async utility for scripts: each wait is a host task, which a routine yields until it is done.
struct AwaitersTag {};
struct RoutineAwaitTag {};
struct BackgroundThreadTag {};
// Each of these small coroutines wraps one awaitable in a Task, because a script can hold and
// yield a task but has no co_await of its own. Every call makes a new task, so a script should
// call again for each wait and not keep one for reuse.
Async::Task<void> AfterNextFrame() { co_await Async::NextFrame(); }
Async::Task<void> AfterEndOfFrame() { co_await Async::EndOfFrame(); }
Async::Task<void> AfterFixedStep() { co_await Async::FixedStep(); }
// The seconds are taken by value, so they are kept in the coroutine's own frame while it is
// suspended.
Async::Task<void> AfterSeconds(double s) { co_await Async::Seconds(s); }
Async::Task<void> AfterSecondsRealtime(double s) { co_await Async::SecondsRealtime(s); }
// Done once a worker thread has taken it up, back on the main loop.
Async::Task<void> AfterBackgroundThread() {
  co_await Async::SwitchToWorker();
  // Without this second switch the task would finish on the worker thread, and whatever continues
  // after it would run there instead of on the main loop.
  co_await Async::SwitchToMainLoop();
}
// True when the script routine ran to its end; false when it was stopped or failed.
Async::Task<bool> RunToEnd(Handle<ScriptBehaviour> runner, Lua::LuaTable enumerator) {
  // The runner comes as a handle and the table by value, because a coroutine keeps its parameters
  // across suspensions and a plain reference could outlive its object. A runner that is already
  // destroyed reads as null, and the result is then false without the enumerator being started.
  ScriptBehaviour* r = runner.Get();
  if (!r) co_return false;
  // The awaiter is a temporary of this expression, so it lives until the co_await has finished.
  co_return co_await RoutineAwaiter(*r, Lua::RunEnumerator(std::move(enumerator)));
}

// Adds to the classes that RegisterCoreBindings has already bound, so it has to run after them. It
// has no once-guard of its own and relies on the caller's, so it must not be called from
// elsewhere.
void RegisterMoreCoreBindings() {
  using namespace Engine::Lua;
  // Bound without members: to a script the handle is an opaque value that it receives from
  // StartCoroutine and passes back to StopCoroutine.
  Bind<RoutineHandle>("Engine.Coroutine");
  // These two are added here and not where the class is bound; StopAllCoroutines sits with the
  // class itself in RegisterCoreBindings.
  Extend<ScriptBehaviour>()
      .Method("StartCoroutine", &StartScriptRoutine)
      .Method("StopCoroutine", [](ScriptBehaviour& b, RoutineHandle h) { b.StopCoroutine(h); });
  // go:AddComponent(typeof(CS.Engine.UI.GridLayoutGroup)): the types registered with a component
  // constructor; any other gives nil and a warning.
  Extend<GameObject>().Method("AddComponent", [](GameObject& g, Reflection::Type t) -> Component* {
    // An empty type skips the call, so both failures, no type and a type that cannot be added,
    // meet in the same null result and the same warning. The script gets nil rather than an error
    // and has to test for it.
    Component* c = t ? AddComponent(g, t) : nullptr;
    if (!c) Debug::LogWarning("AddComponent: " + (t ? t.FullName() : std::string("no type")) + " cannot be added by scripts");
    return c;
  });
  // The two overloads differ in whether a parent is given. Instantiate returns a reference, and
  // the lambdas take its address so that the script receives the new object itself and not a copy
  // of it.
  Extend<Object>()
      .StaticMethod("Instantiate", [](GameObject& original) { return &Object::Instantiate(original); })
      .StaticMethod("Instantiate", [](GameObject& original, Transform* parent) { return &Object::Instantiate(original, parent); });
  // There is one GetMask overload for each number of names, because each bound function has a
  // fixed parameter list. Accepting a ninth name means adding another overload in the same
  // pattern.
  Bind<LayerMask>("Engine.LayerMask")
      .Constructor<>()
      .Field("value", &LayerMask::value)
      .StaticMethod("NameToLayer", [](const std::string& n) { return LayerMask::NameToLayer(n); })
      .StaticMethod("LayerToName", &LayerMask::LayerToName)
      // GetMask("UI", "Water", ...): up to eight names.
      .StaticMethod("GetMask", [](const std::string& a) { return LayerMask::GetMask({a}); })
      .StaticMethod("GetMask", [](const std::string& a, const std::string& b) { return LayerMask::GetMask({a, b}); })
      .StaticMethod("GetMask", [](const std::string& a, const std::string& b, const std::string& c) {
        return LayerMask::GetMask({a, b, c});
      })
      .StaticMethod("GetMask", [](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        return LayerMask::GetMask({a, b, c, d});
      })
      .StaticMethod("GetMask", [](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                                  const std::string& e) { return LayerMask::GetMask({a, b, c, d, e}); })
      .StaticMethod("GetMask", [](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                                  const std::string& e, const std::string& f) { return LayerMask::GetMask({a, b, c, d, e, f}); })
      .StaticMethod("GetMask", [](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                                  const std::string& e, const std::string& f, const std::string& g) {
        return LayerMask::GetMask({a, b, c, d, e, f, g});
      })
      .StaticMethod("GetMask", [](const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                                  const std::string& e, const std::string& f, const std::string& g, const std::string& h) {
        return LayerMask::GetMask({a, b, c, d, e, f, g, h});
      });
  using M = Mathf;
  // The standard maths functions are overloaded, so their address alone would be ambiguous; each
  // lambda picks the float version. Members of Mathf without overloads are passed directly. The
  // trigonometric functions work in radians, so scripts multiply degrees by Deg2Rad first, and
  // Atan2 takes y before x. Log with two arguments divides the logarithms: Log(8, 2) gives 3. Min
  // and Max take exactly two values here.
  Bind<M>("Engine.Mathf")
      .ReadOnlyStaticField("PI", &M::PI)
      .ReadOnlyStaticField("Deg2Rad", &M::Deg2Rad)
      .ReadOnlyStaticField("Rad2Deg", &M::Rad2Deg)
      .ReadOnlyStaticField("Infinity", &M::Infinity)
      .ReadOnlyStaticField("NegativeInfinity", &M::NegativeInfinity)
      .ReadOnlyStaticField("Epsilon", &M::Epsilon)
      .StaticMethod("Abs", [](float v) { return std::fabs(v); })
      .StaticMethod("Sqrt", [](float v) { return std::sqrt(v); })
      .StaticMethod("Pow", [](float a, float b) { return std::pow(a, b); })
      .StaticMethod("Exp", [](float v) { return std::exp(v); })
      .StaticMethod("Log", [](float v) { return std::log(v); })
      .StaticMethod("Log", [](float v, float base) { return std::log(v) / std::log(base); })
      .StaticMethod("Log10", [](float v) { return std::log10(v); })
      .StaticMethod("Sin", [](float v) { return std::sin(v); })
      .StaticMethod("Cos", [](float v) { return std::cos(v); })
      .StaticMethod("Tan", [](float v) { return std::tan(v); })
      .StaticMethod("Asin", [](float v) { return std::asin(v); })
      .StaticMethod("Acos", [](float v) { return std::acos(v); })
      .StaticMethod("Atan", [](float v) { return std::atan(v); })
      .StaticMethod("Atan2", [](float y, float x) { return std::atan2(y, x); })
      .StaticMethod("Floor", [](float v) { return std::floor(v); })
      .StaticMethod("Ceil", [](float v) { return std::ceil(v); })
      .StaticMethod("Round", &M::Round)
      .StaticMethod("FloorToInt", &M::FloorToInt)
      .StaticMethod("CeilToInt", &M::CeilToInt)
      .StaticMethod("RoundToInt", &M::RoundToInt)
      .StaticMethod("Sign", &M::Sign)
      .StaticMethod("Min", [](float a, float b) { return std::min(a, b); })
      .StaticMethod("Max", [](float a, float b) { return std::max(a, b); })
      .StaticMethod("Clamp", &M::Clamp)
      .StaticMethod("Clamp01", &M::Clamp01)
      .StaticMethod("Lerp", &M::Lerp)
      .StaticMethod("LerpUnclamped", &M::LerpUnclamped)
      .StaticMethod("InverseLerp", &M::InverseLerp)
      .StaticMethod("LerpAngle", &M::LerpAngle)
      .StaticMethod("DeltaAngle", &M::DeltaAngle)
      .StaticMethod("MoveTowards", &M::MoveTowards)
      .StaticMethod("MoveTowardsAngle", &M::MoveTowardsAngle)
      .StaticMethod("SmoothStep", &M::SmoothStep)
      .StaticMethod("Repeat", &M::Repeat)
      .StaticMethod("PingPong", &M::PingPong)
      .StaticMethod("Approximately", &M::Approximately)
      .StaticMethod("IsPowerOfTwo", &M::IsPowerOfTwo)
      .StaticMethod("NextPowerOfTwo", &M::NextPowerOfTwo);
  // Both factories start with the normal and are told apart by the second argument: a point that
  // lies on the plane or a distance. Normal and distance have getters only, so a script that needs
  // a different plane makes a new one.
  Bind<Plane>("Engine.Plane")
      .Factory([](Vector3 normal, Vector3 point) { return Plane(normal, point); })
      .Factory([](Vector3 normal, float d) { return Plane(normal, d); })
      .Property("normal", [](const Plane& p) { return p.normal; })
      .Property("distance", [](const Plane& p) { return p.distance; })
      .Property("flipped", &Plane::flipped)
      .Method("GetDistanceToPoint", &Plane::GetDistanceToPoint)
      .Method("GetSide", &Plane::GetSide)
      .Method("ClosestPointOnPlane", &Plane::ClosestPointOnPlane)
      // local hit, enter = plane:Raycast(ray)
      .Method("Raycast", [](const Plane& p, const Ray& ray) {
        // The C++ out parameter becomes a second return value. Starting it at 0 gives it a defined
        // value whatever the call does. The script receives both values on a miss too, so it
        // should look at the hit flag before using the distance.
        float enter = 0;
        bool hit = p.Raycast(ray, enter);
        return std::tuple<bool, float>(hit, enter);
      });
  Bind<Ray2D>("Engine.Ray2D")
      .Factory([](Vector2 o, Vector2 d) { return Ray2D(o, d); })
      .Field("origin", &Ray2D::origin)
      .Field("direction", &Ray2D::direction)
      .Method("GetPoint", &Ray2D::GetPoint);
  // The event is bound as a method whose first argument names the change. Only "+" with a function
  // does anything; other changes, or an empty function, are ignored without an error. The handler
  // captures the delegate by value, so the script function stays held as long as the operation
  // keeps the handler. Adding to an operation that is already done runs the function at once.
  Bind<AsyncOperation>("Engine.AsyncOperation")
      .Property("isDone", &AsyncOperation::isDone)
      .Property("progress", &AsyncOperation::progress)
      .Method("completed", [](AsyncOperation& op, const std::string& change, Delegate<void(AsyncOperation&)> f) {
        // Only adding is supported: the operation runs its handlers once and then forgets them.
        if (change == "+" && f) op.AddCompleted([f](AsyncOperation& o) { f(o); });
      });
  // The predicate answers whether to keep waiting, hence the negation: a routine that yields an
  // operation goes on once isDone turns true. This is what lets scripts yield the results of the
  // scene loads and unloads bound below.
  AddWaitType<AsyncOperation>([](const AsyncOperation& op) { return !op.isDone(); });
  using SceneManagement::LoadSceneMode;
  using SceneManagement::Scene;
  using SM = SceneManagement::SceneManager;
  // The value after a lambda is the default for its last parameter, so loading by name alone uses
  // Single and replaces what is open, while Additive has to be asked for. Unloading takes either a
  // name or a Scene value. The Async forms return the operation, which a script can yield or
  // attach a handler to; plain LoadScene returns nothing.
  Bind<SM>("Engine.SceneManagement.SceneManager")
      .StaticMethod("LoadScene", [](const std::string& n, LoadSceneMode m) { SM::LoadScene(n, m); }, LoadSceneMode::Single)
      .StaticMethod("LoadSceneAsync", [](const std::string& n, LoadSceneMode m) { return SM::LoadSceneAsync(n, m); },
                    LoadSceneMode::Single)
      .StaticMethod("UnloadSceneAsync", [](const std::string& n) { return SM::UnloadSceneAsync(n); })
      .StaticMethod("UnloadSceneAsync", [](Scene s) { return SM::UnloadSceneAsync(s); })
      .StaticMethod("GetActiveScene", &SM::GetActiveScene)
      .StaticMethod("SetActiveScene", &SM::SetActiveScene)
      .StaticMethod("GetSceneByName", &SM::GetSceneByName)
      .StaticMethod("GetSceneAt", &SM::GetSceneAt)
      .StaticProperty("sceneCount", &SM::sceneCount)
      .StaticMethod("MoveGameObjectToScene", &SM::MoveGameObjectToScene);
  // The script names differ from the host ones in places: FixedUpdate here is AfterFixedStep. Each
  // entry returns a task that does nothing until the script waits on it or passes it on.
  Bind<AwaitersTag>("Engine.Async.Awaiters")
      .StaticMethod("NextFrame", &AfterNextFrame)
      .StaticMethod("EndOfFrame", &AfterEndOfFrame)
      .StaticMethod("FixedUpdate", &AfterFixedStep)
      .StaticMethod("Seconds", &AfterSeconds)
      .StaticMethod("SecondsRealtime", &AfterSecondsRealtime);
  // The reference is turned into a handle before the coroutine starts, so that RunToEnd can notice
  // a destroyed runner. The resulting bool separates a routine that ended by itself from one that
  // was stopped or failed.
  Bind<RoutineAwaitTag>("Engine.Async.RoutineAwaitExtensions")
      .StaticMethod("AsTask", [](ScriptBehaviour& runner, Lua::LuaTable e) { return RunToEnd(Handle<ScriptBehaviour>(&runner), std::move(e)); });
  Bind<BackgroundThreadTag>("Engine.Async.WaitForBackgroundThread").StaticMethod("Start", &AfterBackgroundThread);
  Bind<Resources>("Engine.Resources").StaticMethod("UnloadUnusedAssets", &Resources::UnloadUnusedAssets);
}

}  // namespace

void RegisterCoreBindings() {
  // Callers need not coordinate: one call does the work, and calls from other threads meanwhile
  // wait for it to finish. If the registration throws, the flag stays unset and the next call
  // starts again from the top.
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    RegisterCoreValueBindings();
    // Classes are bound from the base down: Object, then Component, Behaviour and ScriptBehaviour,
    // with GameObject under Object and Transform under Component. The Base links also drive the
    // component queries, so a class bound without its link would not be found when a script asks
    // for its base type. The name goes through a virtual call, so a component answers with its own
    // override.
    Bind<Object>("Engine.Object")
        .Property("name", [](const Object& o) { return o.name(); }, [](Object& o, std::string n) { o.SetName(std::move(n)); })
        .Method("GetInstanceID", [](const Object& o) { return static_cast<std::int64_t>(o.GetInstanceID()); })
        .StaticMethod("Destroy", [](Object* o) { Object::Destroy(o); })
        .StaticMethod("Destroy", [](Object* o, float delay) { Object::Destroy(o, delay); })
        .StaticMethod("DestroyImmediate", [](Object* o) { Object::DestroyImmediate(o); })
        .StaticMethod("DontDestroyOnLoad", [](Object* o) { Object::DontDestroyOnLoad(o); })
        .ToString([](const Object& o) { return o.name(); });
    // These properties have no setters, so a script cannot move a component to another object or
    // retag it here; the tag is written through the GameObject.
    Bind<Component>("Engine.Component")
        .Base<Object>()
        .Property("gameObject", [](const Component& c) { return c.gameObject(); })
        .Property("transform", [](const Component& c) { return c.transform(); })
        .Property("tag", [](const Component& c) { return c.tag(); })
        .Method("CompareTag", [](const Component& c, const std::string& t) { return c.CompareTag(t); });
    // The two flags can differ: a component that is enabled on an inactive object has enabled true
    // and isActiveAndEnabled false.
    Bind<Behaviour>("Engine.Behaviour")
        .Base<Component>()
        .Property("enabled", &Behaviour::enabled, &Behaviour::SetEnabled)
        .Property("isActiveAndEnabled", &Behaviour::isActiveAndEnabled);
    // The script-side name differs from the C++ class name, so typeof in scripts has to use the
    // name given here.
    Bind<ScriptBehaviour>("Engine.MonoBehaviour")
        .Base<Behaviour>()
        .Method("StopAllCoroutines", &ScriptBehaviour::StopAllCoroutines);
    // The factory hands back the address of the object that Create made, and a call without a name
    // uses the default text. activeSelf is read-only, and changes go through SetActive.
    // AddComponent is missing from this list because RegisterMoreCoreBindings adds it.
    Bind<GameObject>("Engine.GameObject")
        .Base<Object>()
        .Factory([](const std::string& name) { return &GameObject::Create(name); }, std::string("New Game Object"))
        .StaticMethod("Find", [](const std::string& n) { return GameObject::Find(n); })
        .Property("transform", &GameObject::transform)
        .Property("activeSelf", &GameObject::activeSelf)
        .Property("activeInHierarchy", &GameObject::activeInHierarchy)
        .Method("SetActive", &GameObject::SetActive)
        .Property("layer", &GameObject::layer, &GameObject::SetLayer)
        .Property("tag", [](const GameObject& g) { return g.tag(); }, [](GameObject& g, std::string t) { g.SetTag(std::move(t)); })
        .Method("CompareTag", [](const GameObject& g, const std::string& t) { return g.CompareTag(t); })
        // Component queries by type: go:GetComponent(typeof(CS.Engine.UI.Image)).
        .Method("GetComponent",
                [](const GameObject& g, Reflection::Type t) -> Component* {
                  // Returns the first match in the order GetAllComponents gives, and nil when none
                  // fits, so a script has to test the result.
                  for (Component* c : g.GetAllComponents())
                    if (IsOfType(*c, t)) return c;
                  return nullptr;
                })
        .Method("GetComponents",
                [](const GameObject& g, Reflection::Type t) {
                  // No match gives an empty list rather than nil, so a script can loop over the
                  // result without a test.
                  std::vector<Component*> out;
                  for (Component* c : g.GetAllComponents())
                    if (IsOfType(*c, t)) out.push_back(c);
                  return out;
                })
        .Method("GetComponentInChildren",
                [](const GameObject& g, Reflection::Type t, bool all) {
                  // `all` is false unless the script passes it, and goes straight to the walk.
                  // GetComponentInParent is the same call with VisitUp in place of VisitDown.
                  return FirstOf(t, [&](auto f) { g.VisitDown(all, f); });
                },
                false)
        .Method("GetComponentInParent",
                [](const GameObject& g, Reflection::Type t, bool all) {
                  return FirstOf(t, [&](auto f) { g.VisitUp(all, f); });
                },
                false);
    // Assigning parent and calling SetParent with one argument make the same call, which leaves
    // the second parameter at its C++ default; the overload with two arguments lets the script
    // choose it. GetChild tests for a negative index before the cast, because -1 as size_t would
    // turn into a huge index; such an index gives nil. An index past the last child is left to
    // Transform::GetChild. lossyScale and root can only be read.
    Bind<Transform>("Engine.Transform")
        .Base<Component>()
        .Property("position", &Transform::position, &Transform::SetPosition)
        .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
        .Property("rotation", &Transform::rotation, &Transform::SetRotation)
        .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
        .Property("eulerAngles", &Transform::eulerAngles, &Transform::SetEulerAngles)
        .Property("localEulerAngles", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("localScale", &Transform::localScale, &Transform::SetLocalScale)
        .Property("lossyScale", &Transform::lossyScale)
        .Property("parent", &Transform::parent, [](Transform& t, Transform* p) { t.SetParent(p); })
        .Property("root", &Transform::root)
        .Property("childCount", [](const Transform& t) { return static_cast<int>(t.childCount()); })
        .Method("GetChild", [](const Transform& t, int i) { return i < 0 ? nullptr : t.GetChild(static_cast<std::size_t>(i)); })
        .Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p); })
        .Method("SetParent", [](Transform& t, Transform* p, bool stays) { t.SetParent(p, stays); })
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("Find", [](const Transform& t, const std::string& p) { return t.Find(p); })
        .Method("IsChildOf", [](const Transform& t, Transform* a) { return t.IsChildOf(a); })
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint);
    // Scenes cross by value (the scene's handle); lifecycle events hand them to scripts.
    Bind<SceneManagement::Scene>("Engine.SceneManagement.Scene")
        .Property("name", [](const SceneManagement::Scene& s) { return s.name(); })
        .Property("isLoaded", &SceneManagement::Scene::isLoaded)
        .Property("handle", &SceneManagement::Scene::handle)
        .Property("rootCount", [](const SceneManagement::Scene& s) { return static_cast<int>(s.rootCount()); })
        .Method("IsValid", &SceneManagement::Scene::IsValid)
        .Method("GetRootGameObjects", &SceneManagement::Scene::GetRootGameObjects);
    // Scripts pass these names as the mode of LoadScene and LoadSceneAsync. A mode added to the
    // C++ enum has to be listed here as well before scripts can name it.
    Bind<SceneManagement::LoadSceneMode>("Engine.SceneManagement.LoadSceneMode")
        .Value("Single", SceneManagement::LoadSceneMode::Single)
        .Value("Additive", SceneManagement::LoadSceneMode::Additive);
    // Only fixedDeltaTime and timeScale have setters; the other values can be read but not
    // written.
    Bind<TimeTag>("Engine.Time")
        .StaticProperty("deltaTime", &Time::deltaTime)
        .StaticProperty("unscaledDeltaTime", &Time::unscaledDeltaTime)
        .StaticProperty("time", &Time::time)
        .StaticProperty("unscaledTime", &Time::unscaledTime)
        .StaticProperty("realtimeSinceStartup", &Time::realtimeSinceStartup)
        .StaticProperty("frameCount", &Time::frameCount)
        .StaticProperty("fixedDeltaTime", &Time::fixedDeltaTime, &Time::SetFixedDeltaTime)
        .StaticProperty("timeScale", &Time::timeScale, &Time::SetTimeScale);
    // Width and height are read-only for scripts; the host sets them through SetResolution. The
    // sleep timeout is the one value a script may change here.
    Bind<ScreenTag>("Engine.Screen")
        .StaticProperty("width", &Screen::width)
        .StaticProperty("height", &Screen::height)
        .StaticProperty("sleepTimeout", &Screen::sleepTimeout, &Screen::SetSleepTimeout);
    // The two text properties go through lambdas because the C++ getters return references: a
    // lambda with a deduced return type returns a copy, so the script never holds a reference into
    // the application's state. The remaining getters return plain values and are passed directly.
    Bind<ApplicationTag>("Engine.Application")
        .StaticProperty("isMobilePlatform", &Application::isMobilePlatform)
        .StaticProperty("isEditor", &Application::isEditor)
        .StaticProperty("persistentDataPath", [] { return Application::persistentDataPath(); })
        .StaticProperty("targetFrameRate", &Application::targetFrameRate, &Application::SetTargetFrameRate)
        .StaticProperty("version", [] { return Application::version(); });
    Bind<DebugTag>("Engine.Debug")
        .StaticMethod("Log", [](const std::string& m) { Debug::Log(m); })
        .StaticMethod("LogWarning", [](const std::string& m) { Debug::LogWarning(m); })
        .StaticMethod("LogError", [](const std::string& m) { Debug::LogError(m); });
    // A script yields one of these objects to pause its routine. The first two carry a number of
    // seconds and need a factory; the end-of-frame and fixed-update waits carry nothing, so the
    // default constructor is enough.
    Bind<WaitForSeconds>("Engine.WaitForSeconds").Factory([](float s) { return WaitForSeconds{s}; });
    Bind<WaitForSecondsRealtime>("Engine.WaitForSecondsRealtime").Factory([](float s) { return WaitForSecondsRealtime{s}; });
    Bind<WaitForEndOfFrame>("Engine.WaitForEndOfFrame").Constructor<>();
    Bind<WaitForFixedUpdate>("Engine.WaitForFixedUpdate").Constructor<>();
    // Comes last because it extends ScriptBehaviour, GameObject and Object, which are bound above.
    RegisterMoreCoreBindings();
  });
}

}  // namespace Engine
