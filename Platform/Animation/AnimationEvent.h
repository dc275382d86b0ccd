// One clip event: at `time` seconds into the clip, `functionName` is called on the components of the
// animated object (see Animator.h), with nothing, the text, the number or the event itself.
#pragma once

#include <string>

#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
  float floatParameter = 0;
  bool operator==(const AnimationEvent&) const = default;
};
LUMEKO_REFLECTABLE(AnimationEvent);

}  // namespace Engine
