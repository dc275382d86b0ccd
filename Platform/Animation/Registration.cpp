// The registered members of the animation types: the event's argument shapes, the values scripts read,
// and the animator's members reached by name.
#include "Platform/Animation/AnimationEvent.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Reflection/Reflect.h"

namespace Engine {

using Reflection::TypeKind;

LUMEKO_REFLECT(AnimationEvent) {
  r.Name("Engine.AnimationEvent");
  r.Field("time", &AnimationEvent::time);
  r.Field("functionName", &AnimationEvent::functionName);
  r.Field("stringParameter", &AnimationEvent::stringParameter);
  r.Field("floatParameter", &AnimationEvent::floatParameter);
}

LUMEKO_REFLECT(AnimatorStateInfo) {
  r.Name("Engine.AnimatorStateInfo").Kind(TypeKind::Value);
  r.Field("shortNameHash", &AnimatorStateInfo::shortNameHash);
  r.Field("fullPathHash", &AnimatorStateInfo::fullPathHash);
  r.Field("normalizedTime", &AnimatorStateInfo::normalizedTime);
  r.Field("length", &AnimatorStateInfo::length);
  r.Field("speed", &AnimatorStateInfo::speed);
  r.Field("loop", &AnimatorStateInfo::loop);
  r.Method("IsName", &AnimatorStateInfo::IsName).Names("name");
}

}  // namespace Engine
