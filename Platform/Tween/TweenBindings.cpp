// Tweens, sequences, the facade, the enums and the getter/setter shapes scripts supply.
#include "Platform/Tween/TweenBindings.h"

#include <mutex>

#include "Platform/Lua/ClassBinder.h"
#include "Platform/Core/Delegate.h"
#include "Platform/Tween/TweenEngine.h"
#include "Platform/UI/UIBindings.h"

LUMEKO_LUA_VALUE_TYPE(Engine::Tweening::Color2);

namespace Engine::Tweening {

namespace {

// Adapts a script's getter and setter to the engine's To. Being a template, it gives a separate
// function for each value type, and these are registered further down under the single name "To".
template <class T>
Tweener ScriptTo(Engine::Delegate<T()> getter, Engine::Delegate<void(T)> setter, T end, float duration) {
  // The delegates are captured by copy, so they last as long as the tween's own functions. An
  // empty getter makes the tween start from T{}, and an empty setter drops the values while the
  // tween still runs its full time.
  return TweenEngine::To<T>([getter] { return getter ? getter() : T{}; }, [setter](T v) { if (setter) setter(v); },
                            end, duration);
}

template <class E>
void EnumValues(Lua::ClassBinder<E>& b, std::initializer_list<std::pair<const char*, E>> values) {
  for (auto& [n, v] : values) b.Value(n, v);
}

// The members every tween kind shares; chained setters return the handle they were called on.
template <class H>
void TweenMembers(Lua::ClassBinder<H>& b) {
  // Each chained lambda takes the handle by value and returns that copy. The copy carries the same
  // index and generation, so it drives the same tween, and it keeps the type H where the C++
  // setters return Tween&. Script callbacks are wrapped so that an empty delegate becomes a call
  // that does nothing. The id getters have no null to return: a missing text id reads as an empty
  // text and a missing number as -999, just as an id set to those values would.
  b.Method("IsActive", [](const H& t) { return t.IsActive(); })
      .Method("IsPlaying", [](const H& t) { return t.IsPlaying(); })
      .Method("IsComplete", [](const H& t) { return t.IsComplete(); })
      .Method("Duration", [](const H& t, bool loops) { return t.Duration(loops); }, true)
      .Method("Elapsed", [](const H& t) { return t.Elapsed(); })
      .Method("Play", [](H t) { t.Play(); return t; })
      .Method("Pause", [](H t) { t.Pause(); return t; })
      .Method("Restart", [](H t) { t.Restart(); return t; })
      .Method("Complete", [](H t) { t.Complete(); })
      .Method("Kill", [](H t, bool complete) { t.Kill(complete); }, false)
      .Method("SetEase", [](H t, Ease e) { t.SetEase(e); return t; })
      .Method("SetLoops", [](H t, int n, LoopType lt) { t.SetLoops(n, lt); return t; }, LoopType::Restart)
      .Method("SetDelay", [](H t, float d) { t.SetDelay(d); return t; })
      .Method("SetUpdate", [](H t, bool independent) { t.SetUpdate(independent); return t; })
      .Method("SetAutoKill", [](H t, bool k) { t.SetAutoKill(k); return t; }, true)
      .Method("SetId", [](H t, const std::string& id) { t.SetId(id); return t; })
      .Method("OnComplete", [](H t, Engine::Delegate<void()> f) { t.OnComplete([f] { if (f) f(); }); return t; })
      .Method("OnUpdate", [](H t, Engine::Delegate<void()> f) { t.OnUpdate([f] { if (f) f(); }); return t; })
      .Method("OnKill", [](H t, Engine::Delegate<void()> f) { t.OnKill([f] { if (f) f(); }); return t; })
      .Method("OnStart", [](H t, Engine::Delegate<void()> f) { t.OnStart([f] { if (f) f(); }); return t; })
      .Property("stringId", [](const H& t) { return t.StringId() ? *t.StringId() : std::string(); })
      .Property("intId", [](const H& t) { return t.IntId() ? *t.IntId() : -999; });
}

// An empty type for Bind to work on; the facade has static members only, so it needs no instance
// and no state.
struct FacadeTag {};

}  // namespace

void RegisterTweenBindings() {
  static std::once_flag once;
  // Later calls return without registering again, and a concurrent caller waits for the first to
  // finish. If registration throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // Goes first because Color2 and the To overloads below are built on types such as Color.
    RegisterUIBindings();
    auto ease = Bind<Ease>("Engine.Tweening.Ease");
    // The names are typed by hand, since C++ keeps no enumerator names at run time. An ease added
    // to the enum needs an entry here for scripts to see it, and a case in Evaluate, or it moves
    // linearly.
    EnumValues(ease, {{"Unset", Ease::Unset}, {"Linear", Ease::Linear}, {"InSine", Ease::InSine},
                      {"OutSine", Ease::OutSine}, {"InOutSine", Ease::InOutSine}, {"InQuad", Ease::InQuad},
                      {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad}, {"InCubic", Ease::InCubic},
                      {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart},
                      {"OutQuart", Ease::OutQuart}, {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint},
                      {"OutQuint", Ease::OutQuint}, {"InOutQuint", Ease::InOutQuint}, {"InExpo", Ease::InExpo},
                      {"OutExpo", Ease::OutExpo}, {"InOutExpo", Ease::InOutExpo}, {"InCirc", Ease::InCirc},
                      {"OutCirc", Ease::OutCirc}, {"InOutCirc", Ease::InOutCirc}, {"InElastic", Ease::InElastic},
                      {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
                      {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
                      {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce},
                      {"InOutBounce", Ease::InOutBounce}});
    auto loop = Bind<LoopType>("Engine.Tweening.LoopType");
    EnumValues(loop, {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}});
    auto log = Bind<LogBehaviour>("Engine.Tweening.LogBehaviour");
    EnumValues(log, {{"Default", LogBehaviour::Default}, {"Verbose", LogBehaviour::Verbose},
                     {"ErrorsOnly", LogBehaviour::ErrorsOnly}});
    auto update = Bind<UpdateType>("Engine.Tweening.UpdateType");
    EnumValues(update, {{"Normal", UpdateType::Normal}, {"Late", UpdateType::Late}, {"Fixed", UpdateType::Fixed},
                        {"Manual", UpdateType::Manual}});
    auto type = Bind<TweenType>("Engine.Tweening.TweenType");
    EnumValues(type, {{"Tweener", TweenType::Tweener}, {"Sequence", TweenType::Sequence},
                      {"Callback", TweenType::Callback}});
    auto autoPlay = Bind<AutoPlay>("Engine.Tweening.AutoPlay");
    EnumValues(autoPlay, {{"None", AutoPlay::None}, {"AutoPlaySequences", AutoPlay::AutoPlaySequences},
                          {"AutoPlayTweeners", AutoPlay::AutoPlayTweeners}, {"All", AutoPlay::All}});

    Bind<Color2>("Engine.Tweening.Color2")
        .Factory([](Color a, Color b) { return Color2{a, b}; })
        .Field("ca", &Color2::ca)
        .Field("cb", &Color2::cb);

    auto tween = Bind<Tween>("Engine.Tweening.Tween");
    TweenMembers(tween);
    // The shared members are bound again for this type and for Sequence, although both name Tween
    // as their base. With the base's versions alone, a chain such as SetEase on a sequence would
    // hand back a plain Tween, and Append could not follow it.
    auto tweener = Bind<Tweener>("Engine.Tweening.Tweener").Base<Tween>();
    TweenMembers(tweener);
    auto seq = Bind<Sequence>("Engine.Tweening.Sequence").Base<Tween>();
    TweenMembers(seq);
    // The tween arguments are plain Tween handles, so tweeners and nested sequences both fit. A
    // dead or already nested tween is refused by the engine, and the chain goes on with the
    // sequence unchanged.
    seq.Method("Append", [](Sequence s, const Tween& t) { s.Append(t); return s; })
        .Method("Join", [](Sequence s, const Tween& t) { s.Join(t); return s; })
        .Method("Insert", [](Sequence s, float at, const Tween& t) { s.Insert(at, t); return s; })
        .Method("AppendInterval", [](Sequence s, float d) { s.AppendInterval(d); return s; })
        .Method("PrependInterval", [](Sequence s, float d) { s.PrependInterval(d); return s; })
        .Method("AppendCallback", [](Sequence s, Engine::Delegate<void()> f) { s.AppendCallback([f] { if (f) f(); }); return s; })
        .Method("InsertCallback",
                [](Sequence s, float at, Engine::Delegate<void()> f) { s.InsertCallback(at, [f] { if (f) f(); }); return s; });

    // Kill goes through lambdas because the name alone would not say which overload is meant; both
    // return how many tweens were killed. The properties read the settings at each access. Changes
    // differ in reach: the default ease and auto-kill are copied into a tween when it is created,
    // so they affect later tweens only, while safe mode is looked up during the tick and so
    // affects running ones as well.
    Bind<FacadeTag>("Engine.Tweening.TweenEngine")
        .StaticMethod("Init", &TweenEngine::Init)
        .StaticMethod("Sequence", &TweenEngine::CreateSequence)
        .StaticMethod("To", &ScriptTo<float>)
        .StaticMethod("To", &ScriptTo<double>)
        .StaticMethod("To", &ScriptTo<int>)
        .StaticMethod("To", &ScriptTo<Vector2>)
        .StaticMethod("To", &ScriptTo<Vector3>)
        .StaticMethod("To", &ScriptTo<Vector4>)
        .StaticMethod("To", &ScriptTo<Color>)
        .StaticMethod("To", &ScriptTo<Color2>)
        .StaticMethod("To", &ScriptTo<Quaternion>)
        .StaticMethod("To", &ScriptTo<Rect>)
        .StaticMethod("To", &ScriptTo<RectOffset>)
        .StaticMethod("DelayedCall",
                      [](float d, Engine::Delegate<void()> f, bool ignore) { return TweenEngine::DelayedCall(d, [f] { if (f) f(); }, ignore); },
                      true)
        .StaticMethod("Kill", [](const std::string& id, bool c) { return TweenEngine::Kill(id, c); }, false)
        .StaticMethod("Kill", [](int id, bool c) { return TweenEngine::Kill(id, c); }, false)
        .StaticMethod("KillAll", &TweenEngine::KillAll, false)
        .StaticMethod("TotalActiveTweens", &TweenEngine::TotalActiveTweens)
        .StaticMethod("TotalPlayingTweens", &TweenEngine::TotalPlayingTweens)
        .StaticProperty("defaultEaseType", [] { return TweenEngine::Settings().defaultEaseType; },
                        [](Ease e) { TweenEngine::SetDefaultEaseType(e); })
        .StaticProperty("defaultAutoKill", [] { return TweenEngine::Settings().defaultAutoKill; },
                        [](bool v) { TweenEngine::SetDefaultAutoKill(v); })
        .StaticProperty("logBehaviour", [] { return TweenEngine::Settings().logBehaviour; },
                        [](LogBehaviour v) { TweenEngine::SetLogBehaviour(v); })
        .StaticProperty("useSafeMode", [] { return TweenEngine::Settings().safeMode; },
                        [](bool v) { TweenEngine::Settings().safeMode = v; });
  });
}

}  // namespace Engine::Tweening
