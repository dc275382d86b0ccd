// Registration of the animation types scripts reach under CS.Engine: clips, curves, keyframes, events,
// animator state information and the animator.
#pragma once

#include "Platform/Core/AnimationCurve.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Lua/ValueTypes.h"

LUMEKO_LUA_VALUE_TYPE(Engine::Keyframe);
LUMEKO_LUA_VALUE_TYPE(Engine::AnimatorStateInfo);

namespace Engine {
// Once per process (registers the core bindings first).
void RegisterAnimationBindings();
}  // namespace Engine
