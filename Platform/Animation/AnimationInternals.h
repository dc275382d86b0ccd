// What the animator and the playable graphs share (internal to Platform/Animation): sampling clips onto
// objects, firing clip events, and the animation step.
#pragma once

#include <map>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Platform/Animation/AnimationClip.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Core/Handle.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Engine::Animation::detail {

// The clip time shown at `elapsed` seconds into a play: wrapped for a looping clip, held at the end
// otherwise.
double SampleTime(const AnimationClip& clip, double elapsed);

// Clip samples blended by weight onto the objects they name, applied together.
class Pose {
 public:
  void Add(GameObject& root, const AnimationClip& clip, double sampleTime, float weight);
  void Apply();

 private:
  struct Channel {
    Handle<Transform> target;
    double sum = 0, weight = 0;
  };
  struct SpriteChoice {
    Handle<GameObject> target;
    std::shared_ptr<Assets::Sprite> sprite;
    float weight = 0;
  };
  std::map<std::pair<InstanceId, int>, Channel> channels_;
  std::map<InstanceId, SpriteChoice> sprites_;
};

// Fires the clip's events passed from `from` to `to` (seconds into the play, not wrapped) on the
// animator's object. False once the animator is gone (a receiver destroyed it): the caller stops.
bool FireEvents(Animator& animator, const AnimationClip& clip, double from, double to, bool inclusiveFrom);

// Graphs: the animators outputs of playing graphs drive, one step of every playing graph, and the clips a
// graph last fed an animator.
void CollectDriven(std::unordered_set<InstanceId>& out);
void StepGraphs(float deltaTime, float unscaledDeltaTime);
bool GraphClipInfos(const Animator& animator, std::vector<AnimatorClipInfo>& out);

// Registers the animation step with the frame loop (once).
void EnsureStep();

}  // namespace Engine::Animation::detail
