// Members scripts use on animation clips, curves, events and animators.
#include "Platform/Animation/AnimationBindings.h"

#include <mutex>

#include "Platform/Animation/AnimatorController.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Lua/ClassBinder.h"

namespace Engine {

// Publishes the animation types to Lua, one Bind chain per type, each giving its script name and
// the members scripts may use. A once flag guards the whole set, so repeated calls do nothing
// after the first has succeeded. Properties given only a getter have no setter for scripts.
void RegisterAnimationBindings() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    // Must come first: the chains below name Object and Behaviour as bases, and neither is bound
    // here.
    RegisterCoreBindings();
    Bind<Keyframe>("Engine.Keyframe")
        .RegisteredFields()
        .Constructor<>()
        .Constructor<float, float>()
        .Constructor<float, float, float, float>();
    // AddKey has two forms, a whole keyframe or a time and a value; the lambda builds the keyframe
    // for the second.
    Bind<AnimationCurve>("Engine.AnimationCurve")
        .Constructor<>()
        .Field("keys", &AnimationCurve::keys)
        .Property("length", &AnimationCurve::length)
        .Method("AddKey", &AnimationCurve::AddKey)
        .Method("AddKey", [](AnimationCurve& c, float t, float v) { return c.AddKey({t, v}); })
        .Method("Evaluate", &AnimationCurve::Evaluate);
    Bind<AnimationEvent>("Engine.AnimationEvent")
        .Constructor<>()
        .Field("time", &AnimationEvent::time)
        .Field("functionName", &AnimationEvent::functionName)
        .Field("stringParameter", &AnimationEvent::stringParameter)
        .Field("floatParameter", &AnimationEvent::floatParameter);
    // No constructor is bound. Assigning events goes through SetEvents, which sorts the list
    // again.
    Bind<AnimationClip>("Engine.AnimationClip")
        .Base<Object>()
        .Property("length", &AnimationClip::length)
        .Property("isLooping", &AnimationClip::isLooping)
        .Property("empty", &AnimationClip::empty)
        .Property("events", &AnimationClip::events, &AnimationClip::SetEvents)
        .Method("AddEvent", &AnimationClip::AddEvent);
    Bind<AnimatorController>("Engine.RuntimeAnimatorController")
        .Base<Object>()
        .Property("animationClips", &AnimatorController::animationClips);
    Bind<AnimatorStateInfo>("Engine.AnimatorStateInfo")
        .RegisteredFields()
        .Method("IsName", &AnimatorStateInfo::IsName);
    // The defaults let Play("Run") search the layers from the first and start the state at its
    // beginning.
    Bind<Animator>("Engine.Animator")
        .Base<Behaviour>()
        .Property("speed", &Animator::speed, &Animator::SetSpeed)
        .Property("runtimeAnimatorController", &Animator::runtimeAnimatorController, &Animator::SetRuntimeAnimatorController)
        .Property("layerCount", &Animator::layerCount)
        .Method("GetLayerName", &Animator::GetLayerName)
        .Method("GetLayerIndex", &Animator::GetLayerIndex)
        .Method("Play", &Animator::Play, -1, 0.0f)
        .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
        .StaticMethod("StringToHash", &Animator::StringToHash);
  });
}

}  // namespace Engine
