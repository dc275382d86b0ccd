// The receiver of the "DoAction" and "DoStringAction" events that AnimatorExtension adds, with a use
// count: when the count runs out the listener is destroyed, and later events of its clips find no one.
//
// Events added through AnimatorExtension.AddAnimationEvent are recorded, and a scene unload removes
// those events again (and only those: the events a clip was authored with stay), then forgets the
// clips. One scene-unload subscription serves every listener, and outlives them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Animation/AnimationClip.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::Modules::Animators {

class AnimationEventListener : public Engine::ScriptBehaviour {
 public:
  // The text of a "DoStringAction" event: {"animationName": clip name, "eventType": carried, unused}.
  struct AnimationInfo {
    std::string animationName;
    int eventType = 0;
  };

  AnimationEventListener();

  std::function<void()> Action;
  std::function<void(const std::string&)> StringAction;
  int Times = 0;  // remaining uses; 0 or less: unlimited
  std::vector<std::string> ClipNames;
  static std::vector<std::shared_ptr<Engine::AnimationClip>> clips;

  void Once() { Times = 1; }
  void DoAction();
  void DoStringAction(const std::string& stringParameter);

  Engine::Animator* animator();

  // An event AnimatorExtension added to a clip, removed at the next scene unload.
  static void RecordAddedEvent(const std::shared_ptr<Engine::AnimationClip>& clip, const Engine::AnimationEvent& e);
  static void OnSceneUnloaded();
  // The scene-unload subscription, made once (again after an engine reset).
  static void Subscribe();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void UseCount();
  Engine::Handle<Engine::Animator> _animator;
};
LUMEKO_REFLECTABLE(AnimationEventListener);

}  // namespace Lumeko::Modules::Animators
