// Clip documents ("*.anim"; the clip's name is the document's "name", else the asset's):
//   {"name":"walk","length":1,"wrap":"loop",
//    "events":[{"time":0.5,"function":"DoAction","text":"","number":0}],
//    "curves":[{"path":"","property":"localPosition.x","keys":[{"time":0,"value":0},{"time":1,"value":2}]}],
//    "sprites":[{"path":"Body","keys":[{"time":0,"sprite":"<address>"},{"time":0.5,"sprite":"<address>"}]}]}
// "wrap" is "loop" or "once" (the default); "length" defaults to the last key or event time.
// Controller document ("*.controller"):
//   {"layers":[{"name":"Base Layer","states":[{"name":"walk","clip":"<address>","speed":1}]}]}
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Platform/Animation/AnimatorController.h"

namespace Lumeko::Modules::Animators {

// Both throw Engine::Assets::AssetFormatError saying what is wrong.
std::shared_ptr<Engine::AnimationClip> ReadAnimationClip(const std::string& name, std::string_view text);
std::shared_ptr<Engine::AnimatorController> ReadAnimatorController(const std::string& name, std::string_view text);

}  // namespace Lumeko::Modules::Animators
