// The table of the modules whose types scripts reach under CS. A module with script bindings has one
// <Module>Bindings.cpp beside it, with a header declaring its registration function, and one line here;
// a module comes after the ones whose types it derives from or extends.
#include "GameEngine/Framework/Scripts/XLua/ScriptSurface/ScriptSurface.h"

#include <mutex>

#include "GameEngine/Framework/Scripts/App/AppBindings.h"
#include "GameEngine/Framework/Scripts/Events/EventsBindings.h"
#include "GameEngine/Framework/Scripts/ExtensionMethods/ExtensionMethodsBindings.h"
#include "GameEngine/Framework/Scripts/Tools/ToolsBindings.h"
#include "GameEngine/Framework/Scripts/Utilities/UtilitiesBindings.h"
#include "GameEngine/Framework/Scripts/XLua/LuaDebug/LuaDebugBindings.h"
#include "GameEngine/Framework/Scripts/XLua/Support/Coroutines/CoroutinesBindings.h"
#include "GameEngine/Framework/Scripts/XLua/XLuaBindings.h"
#include "GameEngine/Modules/External/SRDebugger/Runtime/SRDebuggerBindings.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressableBindings.h"
#include "GameEngine/Modules/Internal/Animators/AnimatorsBindings.h"
#include "GameEngine/Modules/Internal/Audio/AudioBindings.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListenerBindings.h"
#include "GameEngine/Modules/Internal/Debug/PackageManager/PackageManagerBindings.h"
#include "GameEngine/Modules/Internal/Effect/EffectBindings.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasBindings.h"
#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/InterstitialBindings.h"
#include "GameEngine/Modules/Internal/Localization/Runtime/LocalizationBindings.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocolBindings.h"
#include "GameEngine/Modules/Internal/Others/Runtime/AirTest/AirTestBindings.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DataHelper/DataHelperBindings.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/Download/SubAppDownloadBindings.h"
#include "GameEngine/Modules/Internal/SubAppSys/Runtime/SubAppSysBindings.h"
#include "GameEngine/Modules/Internal/Touch/TouchBindings.h"
#include "GameEngine/Modules/Internal/WebDav/WebDavBindings.h"
#include "Platform/Addressables/AddressablesBindings.h"
#include "Platform/Animation/AnimationBindings.h"
#include "Platform/Assets/AssetsBindings.h"
#include "Platform/Audio/AudioBindings.h"
#include "Platform/BaseTypes/BaseTypesBindings.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Font/FontBindings.h"
#include "Platform/Graphics/GraphicsBindings.h"
#include "Platform/Input/InputBindings.h"
#include "Platform/Net/NetBindings.h"
#include "Platform/PlayerPrefs/PlayerPrefsBindings.h"
#include "Platform/Particles/ParticlesBindings.h"
#include "Platform/Render/RenderBindings.h"
#include "Platform/Tween/TweenBindings.h"
#include "Platform/UI/Layout/LayoutBindings.h"
#include "Platform/UI/UIBindings.h"
#include "Platform/Video/VideoBindings.h"
#include "Platform/UI/Widgets/WidgetsBindings.h"

namespace Lumeko::Framework::XLuas {

namespace {

// This table is the single place that decides which script bindings exist and in what order they
// are made. Its entries are plain function addresses, fixed at compile time, and
// RegisterScriptSurface walks them from first to last on its first successful run. Position is the
// only expression of dependency, and nothing checks it. For example, RegisterXLuaBindings names
// Engine::ScriptBehaviour as a base and extends GameObject and Transform, so it must stay behind
// the entries that register those. Keep the qualifiers: Engine::RegisterAudioBindings and
// Modules::Audio::RegisterAudioBindings are two different functions.
constexpr void (*kScriptModules[])() = {
    &Engine::RegisterCoreBindings,                                 // Platform/Core
    &Engine::RegisterInputBindings,                                // Platform/Input
    &Engine::RegisterUIBindings,                                   // Platform/UI
    &Engine::Tweening::RegisterTweenBindings,                      // Platform/Tween
    &Engine::Assets::RegisterAssetsBindings,                       // Platform/Assets
    &Engine::Addressables::RegisterAddressablesBindings,           // Platform/Addressables
    &Engine::Render::RegisterRenderBindings,                       // Platform/Render
    &Engine::RegisterFontBindings,                                 // Platform/Font
    &Engine::RegisterAudioBindings,                                // Platform/Audio
    &Engine::Video::RegisterVideoBindings,                         // Platform/Video
    &Engine::RegisterAnimationBindings,                            // Platform/Animation
    &Events::RegisterEventsBindings,                               // Framework/Scripts/Events
    &ExtensionMethods::RegisterExtensionMethodsBindings,           // Framework/Scripts/ExtensionMethods
    &LuaDebug::RegisterLuaDebugBindings,                           // Framework/Scripts/XLua/LuaDebug
    &RegisterCoroutinesBindings,                                   // Framework/Scripts/XLua/Support/Coroutines
    &RegisterXLuaBindings,                                         // Framework/Scripts/XLua
    &Engine::UI::RegisterLayoutBindings,                           // Platform/UI/Layout
    &Engine::BaseTypes::RegisterBaseTypesBindings,                 // Platform/BaseTypes
    &Engine::RegisterPlayerPrefsBindings,                          // Platform/PlayerPrefs
    &Engine::Net::RegisterNetBindings,                             // Platform/Net
    &Engine::RegisterGraphicsBindings,                             // Platform/Graphics
    &Engine::RegisterParticlesBindings,                            // Platform/Particles
    &Engine::UI::RegisterWidgetsBindings,                          // Platform/UI/Widgets
    &Modules::EventListener::RegisterCustomEventListenerBindings,  // Modules/Internal/CustomEventListener
    &Modules::Localization::RegisterLocalizationBindings,          // Modules/Internal/Localization
    &Modules::Data::RegisterDataHelperBindings,                    // Modules/Internal/Others/DataHelper
    &Modules::Native::RegisterNativeProtocolBindings,              // Modules/Internal/NativeProtocal
    &Modules::Addressable::RegisterAddressableBindings,            // Modules/Internal/Addressable
    &Modules::SubAppSys::RegisterSubAppSysBindings,                // Modules/Internal/SubAppSys
    &Modules::Interstitial::RegisterInterstitialBindings,          // Modules/Internal/InterstitialAd
    &App::RegisterAppBindings,                                     // Framework/Scripts/App
    &Modules::Audio::RegisterAudioBindings,                        // Modules/Internal/Audio
    &Modules::SubAppSys::RegisterSubAppDownloadBindings,           // Modules/Internal/SubAppSys/Download
    &Modules::Animators::RegisterAnimatorsBindings,                // Modules/Internal/Animators
    &Modules::Touch::RegisterTouchBindings,                        // Modules/Internal/Touch
    &Utilities::RegisterUtilitiesBindings,                         // Framework/Scripts/Utilities
    &Tools::RegisterToolsBindings,                                 // Framework/Scripts/Tools
    &Modules::WebDav::RegisterWebDavBindings,                      // Modules/Internal/WebDav
    &Modules::Debug::RegisterPackageManagerBindings,               // Modules/Internal/Debug/PackageManager
    &Modules::RegisterAirTestBindings,                             // Modules/Internal/Others/AirTest
    &Modules::SRDebugger::RegisterSRDebuggerBindings,              // Modules/External/SRDebugger
    &Modules::Effect::RegisterEffectBindings,                      // Modules/Internal/Effect
    &Orbitex::RegisterDynamicAtlasBindings,                        // Modules/Internal/DynamicAtlas
};

}  // namespace

// Walks the table under a once-guard. A caller that arrives from another thread during the first
// pass blocks until that pass ends, so on return the whole table has run. The coroutine and XLua
// registrations carry a guard of their own as well: calling one of them directly beforehand does
// not bind it twice, but it then runs ahead of the order set by the table. A registration function
// must not call back into this one, since entering the same guard from inside its own callable
// deadlocks.
void RegisterScriptSurface() {
  // The flag has to be static: a fresh one for each call would let the whole table run again. It
  // cannot be reset, so the surface is registered once for the process and not once for each Lua
  // environment; a restart of the scripts does not pass through the table a second time.
  static std::once_flag once;
  // If a registration throws, the exception reaches the caller and the flag stays unset, so the
  // next call starts again from the first entry. Modules with their own completed guard then
  // return at once. With RegisterXLuaBindings failing, for instance, the retry skips the finished
  // coroutine registration just before it and runs the XLua one again from its first binding.
  std::call_once(once, [] {
    // The loop takes its length from the array, so a new table line needs no count changed here.
    // Entries are called without a null check, so each must be a real function. The calls run one
    // after another on the calling thread, which is what lets a later module rely on the types of
    // an earlier one.
    for (auto registerModule : kScriptModules) registerModule();
  });
}

}  // namespace Lumeko::Framework::XLuas
