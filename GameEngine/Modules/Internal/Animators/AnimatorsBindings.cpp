// Script registration of the animator helpers: AnimationEventListener and AnimatorExtension with their
// script-visible members, and the engine's animation types.
#include "GameEngine/Modules/Internal/Animators/AnimatorsBindings.h"

#include <mutex>

#include "GameEngine/Modules/Internal/Animators/AnimatorAssets.h"
#include "GameEngine/Modules/Internal/Animators/AnimatorExtension.h"
#include "Platform/Animation/AnimationBindings.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Core/Delegate.h"

namespace Lumeko::Modules::Animators {

void RegisterAnimatorsBindings() {
  static std::once_flag once;
  // Shares RegisterAnimationTypes with RegisterAnimatorAssets; that function has its own guard, so
  // the two can run in either order.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using L = AnimationEventListener;
    using X = AnimatorExtension;
    using Action = Engine::Delegate<void()>;
    using StringAction = Engine::Delegate<void(std::string)>;
    Engine::RegisterAnimationBindings();
    RegisterAnimationTypes();
    // Scripts use Engine::Delegate while the listener stores std::function, so the callback
    // properties convert both ways. An unset callback has to stay unset in each direction, because
    // DoAction and the chaining in AddAnimationEvent test for it.
    Bind<L>("Lumeko.Modules.Animators.AnimationEventListener")
        .Base<Engine::ScriptBehaviour>()
        .Method("Once", &L::Once)
        .Property("Action", [](const L& l) { return Action(l.Action ? Action(l.Action) : Action()); },
                  [](L& l, Action f) { l.Action = f ? std::function<void()>([f] { f(); }) : nullptr; })
        .Field("ClipNames", &L::ClipNames)
        .StaticProperty("clips", [] { return L::clips; }, [](std::vector<X::ClipPtr> c) { L::clips = std::move(c); })
        .Property("StringAction",
                  [](const L& l) {
                    // Wrapping an empty function in the lambda below would give a delegate that
                    // looks set and throws when called, so the empty case returns first.
                    if (!l.StringAction) return StringAction();
                    auto f = l.StringAction;
                    // The lambda holds its own copy, so a delegate a script has fetched keeps
                    // working after the property is changed.
                    return StringAction([f](std::string s) { f(s); });
                  },
                  [](L& l, StringAction f) {
                    l.StringAction = f ? std::function<void(const std::string&)>([f](const std::string& s) { f(s); }) : nullptr;
                  })
        .Field("Times", &L::Times);
    // The values after each lambda are the defaults of its last parameters. Default arguments are
    // not part of a C++ function's type, so they are repeated here and must be kept in step with
    // AnimatorExtension.h.
    Bind<X>("Lumeko.Modules.Animators.AnimatorExtension")
        .StaticMethod("AddAnimationEvent",
                      [](Engine::Animator& a, const std::string& clip, const std::string& fn, float time, const std::string& text) {
                        X::AddAnimationEvent(a, clip, fn, time, text);
                      },
                      0.0f, std::string())
        .StaticMethod("AddAnimationEvent",
                      [](Engine::Animator& a, const std::string& clip, float time, Action f, int times, bool overwrite) {
                        // An empty delegate becomes a null action, which with overwrite at its
                        // default of true clears the listener's slot.
                        return X::AddAnimationEvent(a, clip, time, f ? X::Action([f] { f(); }) : nullptr, times, overwrite);
                      },
                      -1, true)
        .StaticMethod("AddAnimationEvent",
                      [](Engine::Animator& a, const std::string& clip, float time, StringAction f, const std::string& text,
                         int times, bool overwrite) {
                        // Only times and overwrite have defaults here, so a script must pass the
                        // text, as in the C++ signature.
                        return X::AddAnimationEvent(a, clip, time,
                                                    f ? X::StringAction([f](const std::string& s) { f(s); }) : nullptr, text,
                                                    times, overwrite);
                      },
                      -1, true)
        .StaticMethod("hasEventInClipNameAndTime", &X::hasEventInClipNameAndTime);
  });
}

}  // namespace Lumeko::Modules::Animators
