// The engine types and manager members the runtime tests reach from Lua.
#include <mutex>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"
#include "Platform/Core/Transform.h"
#include "Platform/Lua/ClassBinder.h"
#include "tests/GameEngine/Framework/Scripts/XLua/LuaRuntimeFixture.h"

namespace Lumeko::Testing {

// Binds the engine object types, LuaBehaviour and XLuaManager to the names Lua scripts use, so
// runtime tests can restart, dispose and initialize the manager from a script. Base types are
// bound before the types that name them as their base.
void RegisterRuntimeTestBindings() {
  static std::once_flag once;
  // LuaRuntimeFixture calls this in its SetUp for one test after another; call_once keeps the
  // binding to a single run per process.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using Framework::XLuas::LuaBehaviour;
    using Framework::XLuas::XLuaManager;
    Bind<Engine::Object>("Engine.Object").Property("name", [](const Engine::Object& o) { return o.name(); });
    Bind<Engine::GameObject>("Engine.GameObject").Base<Engine::Object>();
    Bind<Engine::Component>("Engine.Component").Base<Engine::Object>();
    Bind<Engine::Transform>("Engine.Transform").Base<Engine::Component>();
    Bind<LuaBehaviour>("Lumeko.Framework.XLuas.LuaBehaviour").Base<Engine::Component>();
    Bind<XLuaManager>("Lumeko.Framework.XLuas.XLuaManager")
        .Base<Engine::Component>()
        .StaticProperty("Instance", [] { return XLuaManager::Instance(); })
        .Method("Restart", &XLuaManager::Restart)
        .Method("Dispose", [](XLuaManager& m) { m.Dispose(); })
        .Method("OnInit", &XLuaManager::OnInit);
  });
}

}  // namespace Lumeko::Testing
