// The script-visible members of the movement limit, the captures and the permissions.
#include "GameEngine/Framework/Scripts/Tools/ToolsBindings.h"

#include <mutex>

#include "GameEngine/Framework/Scripts/Tools/AdMoveLimit.h"
#include "GameEngine/Framework/Scripts/Tools/Screenshot.h"
#include "GameEngine/Framework/Scripts/Tools/UserAuthorizationTool.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Lua/ValueTypes.h"
#include "Platform/Render/RenderBindings.h"

namespace Lumeko::Framework::Tools {

// Safe to call from several places: std::call_once runs the body for one caller while simultaneous
// callers wait until it has finished. If the body throws, the flag stays unset and the next call
// runs it again.
void RegisterToolsBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    Engine::Render::RegisterRenderBindings();
    // The text is the name scripts use for the type, and ToolsComponents.cpp registers its factory
    // under the same text, so change the two together.
    Bind<AdMoveLimit>("Lumeko.Framework.Tools.AdMoveLimit")
        .Base<Engine::ScriptBehaviour>()
        .Method("Init", &AdMoveLimit::Init, false)
        .Method("SetPosition", &AdMoveLimit::SetPosition)
        .Method("SetLocalPosition", &AdMoveLimit::SetLocalPosition)
        .Field("isLimitRect", &AdMoveLimit::isLimitRect)
        .Field("marginBottom", &AdMoveLimit::marginBottom)
        .Field("marginLeft", &AdMoveLimit::marginLeft)
        .Field("marginRight", &AdMoveLimit::marginRight)
        .Field("marginTop", &AdMoveLimit::marginTop)
        .Field("offset", &AdMoveLimit::offset)
        .Field("size", &AdMoveLimit::size);
    Bind<Screenshot>("Lumeko.Framework.Tools.Screenshot")
        .StaticMethod("ShotFullScene", &Screenshot::ShotFullScene, Screenshot::Callback())
        .StaticMethod("ShotGo", &Screenshot::ShotGo, Screenshot::Callback());
    // A C++ function pointer carries no default arguments, so the `fps = 30` of the header has to
    // be repeated here as the trailing 30. Change both together.
    Bind<UserAuthorizationTool>("Lumeko.Framework.Tools.UserAuthorizationTool")
        .StaticMethod("HasUserAuthorization", &UserAuthorizationTool::HasUserAuthorization)
        .StaticMethod("RequestUserAuthorization", &UserAuthorizationTool::RequestUserAuthorization)
        .StaticMethod("OpenCamera", &UserAuthorizationTool::OpenCamera, 30);
  });
}

}  // namespace Lumeko::Framework::Tools
