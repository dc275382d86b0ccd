// A label under an animator: the clip it is playing (its playable controller's current clip where it has
// one, else the first clip of layer 0), kept at a unit x scale so that it reads unmirrored.
#pragma once

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Font/Text.h"

namespace Engine {
class Animator;
}

namespace Lumeko::Modules::AnimationPlayable {
class MainAnimationPlayableController;
}

namespace Lumeko::Others {

class ShowAnimationName : public Engine::ScriptBehaviour {
 public:
  Engine::Handle<Engine::UI::Text> textCpmt;  // assigned in the scene
  Engine::Handle<Engine::Animator> animator;
  Engine::Transform* parentTramsform = nullptr;
  Engine::Handle<Modules::AnimationPlayable::MainAnimationPlayableController> controller;

  void Start() override;
  void Update() override;
};

}  // namespace Lumeko::Others
