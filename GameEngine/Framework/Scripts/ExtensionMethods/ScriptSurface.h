// The script-visible surface of the system's own types built so far: registers every binding once.
#pragma once

namespace Lumeko::Framework::ExtensionMethods {
// Call once at start-up (the Lua runtime does) before scripts reach the types; later calls do nothing.
void RegisterScriptSurface();
}  // namespace Lumeko::Framework::ExtensionMethods

namespace Lumeko::Framework::Events {
void RegisterEventsBindings();
}
namespace Lumeko::Framework::LuaDebug {
void RegisterLuaDebugBindings();
}
namespace Lumeko::Framework::XLuas {
void RegisterCoroutineRunnerBindings();
void RegisterXLuaBindings();
}
namespace Lumeko::Modules::EventListener {
void RegisterHostBridgeBindings();
}
namespace Lumeko::Modules::Native {
void RegisterNativeProtocolBindings();
}
namespace Lumeko::Modules::Addressable {
void RegisterAddressableBindings();
}
namespace Lumeko::Modules::SubAppSys {
void RegisterSubAppSysBindings();
void RegisterSubAppDownloadBindings();
}
namespace Lumeko::Modules::Interstitial {
void RegisterInterstitialBindings();
}
namespace Lumeko::Framework::App {
void RegisterAppBindings();
}
namespace Engine::Render {
void RegisterRenderBindings();
void RegisterRenderKitBindings();
}
namespace Engine {
void RegisterUIKitBindings();
void RegisterFontBindings();
}
namespace Lumeko::Modules::Touch {
void RegisterTouchBindings();
}
namespace Lumeko::Framework::Tools {
void RegisterToolsBindings();
}
namespace Lumeko::Framework::Utilities {
void RegisterUtilitiesBindings();
}
namespace Lumeko::Framework::XLuas {
void RegisterScreenPostProcessingBindings();
}
namespace Lumeko::Modules::Audio {
void RegisterAudioBindings();
}
namespace Lumeko::Modules::Animators {
void RegisterAnimatorsBindings();
}
