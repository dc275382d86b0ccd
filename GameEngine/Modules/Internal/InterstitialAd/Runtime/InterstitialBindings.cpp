// Script registration of SceneInfo: its static entry points and the pending request's fields.
#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/InterstitialBindings.h"

#include <mutex>

#include "GameEngine/Modules/Internal/InterstitialAd/Runtime/SceneInfo.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Lua/ClassBinder.h"

namespace Lumeko::Modules::Interstitial {

void RegisterInterstitialBindings() {
  static std::once_flag once;
  // If a binding throws, the flag stays unset and the next call runs the whole block again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using Mode = Engine::SceneManagement::LoadSceneMode;
    using Callback = Engine::Delegate<void()>;
    // An empty script delegate becomes an empty std::function, not a callable around nothing, so
    // the manager's test before calling the callback still sees that none was given.
    auto wrap = [](const Callback& cb) { return cb ? std::function<void()>([cb] { cb(); }) : std::function<void()>(); };
    // Scripts that read endCallback learn only whether one is set, while writing it takes a
    // function. The other fields are bound straight to the statics, so a script's write changes
    // what the interstitial scene reads next.
    Bind<SceneInfo>("Lumeko.Modules.Interstitial.SceneInfo")
        .Constructor<>()
        .StaticMethod("GetCapture", &SceneInfo::GetCapture)
        .StaticMethod("LoadSceneAsync",
                      [wrap](const std::string& key, Mode mode, bool activate, Callback cb) {
                        // Goes through the same wrapping as the endCallback setter, so both routes
                        // store the same kind of callable.
                        SceneInfo::LoadSceneAsync(key, mode, activate, wrap(cb));
                      })
        .StaticField("activateOnLoad", &SceneInfo::activateOnLoad)
        // The callback a script set is kept as the script function it gave.
        .StaticProperty("endCallback", [] { return static_cast<bool>(SceneInfo::endCallback); },
                        [wrap](Callback cb) { SceneInfo::endCallback = wrap(cb); })
        .StaticField("interstitialBgKey", &SceneInfo::interstitialBgKey)
        .StaticField("loadMode", &SceneInfo::loadMode)
        .StaticField("nextScenekey", &SceneInfo::nextScenekey)
        .StaticField("screenTexture2D", &SceneInfo::screenTexture2D);
  });
}

}  // namespace Lumeko::Modules::Interstitial
