// Script registration of the Lua runtime's own types: the environment manager, scripted components, the
// per-object script data and lookups (on every object, on scene objects and on transforms) and the
// cameras' post-processing hook.
#include "GameEngine/Framework/Scripts/XLua/XLuaBindings.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/GameObjectExtension.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LKVariables.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/ScreenPostProcessingEffects.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/ScriptReference.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/VariableArray.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Framework::XLuas {

namespace {

using Engine::GameObject;
using Engine::Transform;
using Tables = std::vector<Engine::Lua::LuaTable>;

// The routine forms start on the manager, so a script call begins the caching at once.
void StartOnManager(Engine::Routine r) {
  // The routine is owned by this call and moved into the manager, which then drives it. With no
  // manager instance it is dropped without being started, and the script gets no error.
  if (XLuaManager* m = XLuaManager::Instance()) m->StartCoroutine(std::move(r));
}

}  // namespace

// Binds the data holders first, then the manager, the scripted component, the per-object lookups
// and the camera hook. Lambdas stand in where a C++ signature does not suit a script: a routine is
// started and a task is forgotten instead of being returned. Values after a callable are defaults
// for its trailing arguments, so SafeDoString called with only a script gets "chunk" as its chunk
// name.
void RegisterXLuaBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using GE = GameObjectExtension;
    // This type and the next two are bound by name alone, with no base and no members listed here.
    Bind<ScriptReference>("Lumeko.Framework.XLuas.Views.ScriptReference");
    Bind<VariableArray>("Lumeko.Framework.XLuas.Views.VariableArray");
    Bind<LKVariableses>("Lumeko.Framework.XLuas.Views.LKVariableses");

    // ReCacheLua, CacheLua and CacheLuas are each registered twice under one name, so the
    // arguments a script passes select the form: a text is an asset map key, a list holds
    // addresses. DisposeAsync drops its task, so a script cannot wait for the disposal through
    // this call. HasGameStart and LuaEnvInstance are bound with a getter only.
    Bind<XLuaManager>("Lumeko.Framework.XLuas.XLuaManager")
        .Base<Engine::ScriptBehaviour>()
        .StaticProperty("Instance", &XLuaManager::Instance)
        .Method("GetDebug", &XLuaManager::GetDebug)
        .Method("GetHotFixPath", &XLuaManager::GetHotFixPath)
        .Method("OnInit", &XLuaManager::OnInit)
        .Method("Restart", &XLuaManager::Restart)
        .Method("SafeDoString", &XLuaManager::SafeDoString, std::string("chunk"))
        .Method("StartGame", &XLuaManager::StartGame)
        .Method("ReloadScript", &XLuaManager::ReloadScript)
        .Method("DisposeAsync", [](XLuaManager& m) { m.DisposeAsync().Forget(); })
        .Method("Dispose", [](XLuaManager& m) { m.Dispose(); })
        .Method("ClearGameObejctLuaData", &XLuaManager::ClearGameObejctLuaData)
        .StaticMethod("ReCacheLua", [](std::vector<std::string> keys) { StartOnManager(XLuaManager::ReCacheLua(std::move(keys))); })
        .StaticMethod("ReCacheLua", [] { StartOnManager(XLuaManager::ReCacheLua()); })
        .StaticMethod("CacheLua", [](std::string key) { StartOnManager(XLuaManager::CacheLua(std::move(key))); })
        .StaticMethod("CacheLua",
                      [](std::vector<std::string> addresses) { StartOnManager(XLuaManager::CacheLua(std::move(addresses))); })
        .StaticMethod("CacheLuas",
                      [](std::string key, Engine::Delegate<void()> done) {
                        // The delegate is captured by copy because the caching can outlast this
                        // call. The wrapper is never empty even when the script gave no callback,
                        // hence the test before calling. As the task is forgotten, the callback is
                        // how the script learns of the end.
                        XLuaManager::CacheLuas(std::move(key), [done] { if (done) done(); }).Forget();
                      },
                      Engine::Delegate<void()>())
        .StaticMethod("CacheLuas",
                      [](std::vector<std::string> addresses, Engine::Delegate<void()> done) {
                        // Same wrapping as the key form; the vector argument selects the overload
                        // that takes addresses directly.
                        XLuaManager::CacheLuas(std::move(addresses), [done] { if (done) done(); }).Forget();
                      },
                      Engine::Delegate<void()>())
        .Property("HasGameStart", &XLuaManager::HasGameStart)
        .Property("LuaEnvInstance", &XLuaManager::LuaEnvInstance)
        .StaticField("IsInit", &XLuaManager::IsInit);

    Bind<LuaBehaviour>("Lumeko.Framework.XLuas.Views.LuaBehaviour")
        .Base<Engine::ScriptBehaviour>()
        .Method("Initialize", &LuaBehaviour::Initialize)
        .Method("ReSetLua", &LuaBehaviour::ReSetLua)
        .Method("GetLuaPath", &LuaBehaviour::GetLuaPath)
        .Method("GetFileName", &LuaBehaviour::GetFileName)
        .Field("script", &LuaBehaviour::script)
        .Field("variables", &LuaBehaviour::variables)
        .Field("lkVariableses", &LuaBehaviour::lkVariableses);

    // The per-object script data and the lookups by script name (from the Lua runtime).
    struct ExtensionTag {};
    // The empty tag only gives the binder a type to attach the script name to. The functions that
    // work on one object are added as extensions below instead.
    Bind<ExtensionTag>("Lumeko.Framework.ExtensionMethods.GameObjectExtension")
        .StaticMethod("DeleteAllLuaData", &GE::DeleteAllLuaData)
        .StaticMethod("DeleteDieLuaData", &GE::DeleteDieLuaData);
    namespace R = Engine::Reflection;
    // Turns the untyped receiver into an engine object. A null value and a value of another type,
    // such as the number 5, both end as a null pointer and raise the same error. The reference
    // returned is to the object itself, not to a copy.
    auto object = [](const R::Value& v) -> Engine::Object& {
      auto* o = v.IsNull() ? nullptr : v.TryGet<Engine::Object>();
      if (!o) throw std::invalid_argument("script data lives on engine objects only");
      return *o;
    };
    // These three take an untyped value because they are offered on every object, so the check
    // above has to run on each call. The helper is captured by copy since the registered callables
    // outlive this function; it has no state, so copies behave alike.
    ExtendEveryObject("HasLuaData", [object](R::Value v) { return GE::HasLuaData(object(v)); });
    ExtendEveryObject("GetLuaData", [object](R::Value v) { return GE::GetLuaData(object(v)); });
    ExtendEveryObject("DeleteLuaData", [object](R::Value v) { GE::DeleteLuaData(object(v)); });
    // With both defaults, GetLuaTableInChildren() searches with an empty name and all set to
    // false; passing true takes inactive objects in too.
    Extend<GameObject>()
        .Extension("GetLuaTable", [](GameObject& g, const std::string& n) { return GE::GetLuaTable(g, n); }, std::string())
        .Extension("GetLuaTables", [](GameObject& g, const std::string& n) { return GE::GetLuaTables(g, n); }, std::string())
        .Extension("GetLuaTableInChildren",
                   [](GameObject& g, const std::string& n, bool all) { return GE::GetLuaTableInChildren(g, n, all); },
                   std::string(), false)
        .Extension("GetLuaTablesInChildren",
                   [](GameObject& g, const std::string& n, bool all) { return GE::GetLuaTablesInChildren(g, n, all); },
                   std::string(), false)
        .Extension("GetLuaTableInParent",
                   [](GameObject& g, const std::string& n, bool all) { return GE::GetLuaTableInParent(g, n, all); },
                   std::string(), false)
        .Extension("GetLuaTablesInParent",
                   [](GameObject& g, const std::string& n, bool all) { return GE::GetLuaTablesInParent(g, n, all); },
                   std::string(), false);
    // The transform forms leave inactive objects out.
    Extend<Transform>()
        .Extension("GetLuaTable", [](Transform& t, const std::string& n) { return GE::GetLuaTable(*t.gameObject(), n); },
                   std::string())
        .Extension("GetLuaTables",
                   [](Transform& t, const std::string& n) { return GE::GetLuaTables(*t.gameObject(), n); }, std::string())
        .Extension("GetLuaTableInChildren",
                   [](Transform& t, const std::string& n) { return GE::GetLuaTableInChildren(*t.gameObject(), n, false); },
                   std::string())
        .Extension("GetLuaTablesInChildren",
                   [](Transform& t, const std::string& n) { return GE::GetLuaTablesInChildren(*t.gameObject(), n, false); },
                   std::string())
        .Extension("GetLuaTableInParent",
                   [](Transform& t, const std::string& n) { return GE::GetLuaTableInParent(*t.gameObject(), n, false); },
                   std::string())
        .Extension("GetLuaTablesInParent",
                   [](Transform& t, const std::string& n) { return GE::GetLuaTablesInParent(*t.gameObject(), n, false); },
                   std::string());
    // Init is the only member listed here for scripts; the rest comes through the ScriptBehaviour
    // base.
    Bind<ScreenPostProcessingEffects>("Lumeko.Framework.XLuas.Views.ScreenPostProcessingEffects")
        .Base<Engine::ScriptBehaviour>()
        .Method("Init", &ScreenPostProcessingEffects::Init);
  });
}

}  // namespace Lumeko::Framework::XLuas
