// Script registration of the object lister.
#include "GameEngine/Framework/Scripts/XLua/LuaDebug/LuaDebugBindings.h"

#include <mutex>

#include "GameEngine/Framework/Scripts/XLua/LuaDebug/LuaDebugTool.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Framework::LuaDebug {

void RegisterLuaDebugBindings() {
  static std::once_flag once;
  // std::call_once makes a concurrent caller wait until the binding has finished; if a binding
  // throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    Bind<LuaValueInfo>("Lumeko.Framework.LuaDebug.LuaValueInfo")
        .Constructor<>()
        .Field("name", &LuaValueInfo::name)
        .Field("valueType", &LuaValueInfo::valueType)
        .Field("valueStr", &LuaValueInfo::valueStr)
        .Field("isValue", &LuaValueInfo::isValue);
    // IsValue is not bound; scripts get its answer through the isValue field of each row.
    Bind<LuaDebugTool>("Lumeko.Framework.LuaDebug.LuaDebugTool")
        .StaticMethod("getUserDataInfo", &LuaDebugTool::getUserDataInfo);
  });
}

}  // namespace Lumeko::Framework::LuaDebug
