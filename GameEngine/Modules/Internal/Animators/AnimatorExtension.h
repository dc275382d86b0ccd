// Operations on animators for scripts: finding clips (from the object's playable clip player first),
// jumping to states, adding events that call back into scripts, and the playable graphs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/AnimationPlayable/MainAnimationPlayableController.h"
#include "GameEngine/Modules/Internal/Animators/AnimationEventListener.h"
#include "Platform/Animation/Animator.h"

namespace Lumeko::Modules::Animators {

class AnimatorExtension {
 public:
  using ClipPtr = std::shared_ptr<Engine::AnimationClip>;
  using Action = std::function<void()>;
  using StringAction = std::function<void(const std::string&)>;

  // The loaded clips of the object's MainAnimationPlayableController when it has one, else its
  // controller's clips; none without either.
  static std::optional<std::vector<ClipPtr>> GetClips(Engine::Animator& animator);
  // Logs "找不到该动画：" + name when the clips hold none of that name.
  static ClipPtr GetClip(Engine::Animator& animator, const std::string& clipName);
  static ClipPtr GetClip(Engine::Animator& animator, const std::string& clipName, int layerIndex);
  static std::vector<Engine::AnimatorClipInfo> GetAnimatorClipInfos(Engine::Animator& animator, int layerIndex);
  static float GetAnimationLenghtByName(Engine::Animator& animator, const std::string& name);
  static bool IsPlayAnimation(Engine::Animator& animator, const std::string& animationName, int layerIndex = 0);
  // Progress 1 or more plays as 0.999, so the state shows its end.
  static void GotoAndStop(Engine::Animator& animator, const std::string& stateName, float progress, int layer = -1);
  static void GotoAndPlay(Engine::Animator& animator, const std::string& stateName, float progress, int layer = -1,
                          float speed = 1);

  static AnimationEventListener* AddAnimationStartEvent(Engine::Animator& animator, const std::string& clipName, Action action,
                                                        int times = -1, bool overwriteAction = true);
  static AnimationEventListener* AddAnimationEndEvent(Engine::Animator& animator, const std::string& clipName, Action action,
                                                      int times = -1, bool overwriteAction = true);
  static AnimationEventListener* AddAnimationEvent(Engine::Animator& animator, const std::string& clipName, float time,
                                                   Action action, int times = -1, bool overwriteAction = true);
  static AnimationEventListener* AddAnimationStartEvent(Engine::Animator& animator, const std::string& clipName,
                                                        StringAction action, const std::string& stringParameter,
                                                        int times = -1, bool overwriteAction = true);
  static AnimationEventListener* AddAnimationEndEvent(Engine::Animator& animator, const std::string& clipName,
                                                      StringAction action, const std::string& stringParameter,
                                                      int times = -1, bool overwriteAction = true);
  static AnimationEventListener* AddAnimationEvent(Engine::Animator& animator, const std::string& clipName, float time,
                                                   StringAction action, const std::string& stringParameter,
                                                   int times = -1, bool overwriteAction = true);
  // One event {function, text, time} on the clip, unless it has one of that time and function already.
  static void AddAnimationEvent(Engine::Animator& animator, const std::string& clipName, const std::string& functionName,
                                float time = 0, const std::string& stringParameter = {});
  static bool hasEventInClipNameAndTime(const ClipPtr& clip, float eventInTime, const std::string& eventName);
  static void UnSubscription(const ClipPtr& animationClip);

  static void InitGraph(Engine::Animator& animator);
  static AnimationPlayable::MainAnimationPlayableController* AddAnimationPlayableController(Engine::Animator& animator);
  static AnimationPlayable::MainAnimationPlayableController* GetAnimationPlayableController(Engine::Animator& animator);
  static void GraphPlay(Engine::Animator& animator);
  static void GraphStop(Engine::Animator& animator);

 private:
  static AnimationEventListener* Listener(Engine::Animator& animator, int times);
};

}  // namespace Lumeko::Modules::Animators
