// The animator: plays the states of its controller, one per layer, on the object it sits on and the
// children its clips name; or, while a playing graph has an output on it, whatever that graph feeds it.
//
// Time: animators advance on scaled time (times `speed` and the state's speed) in the frame loop's
// animation step, after Update and its routines, before LateUpdate. A state started by Play shows its
// start pose at the next step and advances from the one after. Looping clips wrap; others hold their
// last pose while the state's normalised time keeps growing past 1.
//
// Clip events: when playback passes an event's time (previous < t <= now, across wraps), its function is
// called on every component of the animator's object whose registered type has a public method of that
// name taking nothing, a text, a number or the event, in component order; events of one time in clip
// order. An event at 0 fires when a state starts at 0; what a jump to a state or time skips never fires.
// An event nobody receives is warned about.
//
// Layers apply in order, a later layer's curves over an earlier one's. Main-thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Animation/AnimatorController.h"
#include "Platform/Core/Behaviour.h"
#include "Platform/Reflection/TypeBuilder.h"

namespace Engine {

struct AnimatorStateInfo {
  int shortNameHash = 0;   // Animator::StringToHash of the state's name
  int fullPathHash = 0;    // of "<layer name>.<state name>"
  float normalizedTime = 0;
  float length = 0;        // the clip's length in seconds
  float speed = 1;
  bool loop = false;
  bool IsName(const std::string& name) const;
  bool operator==(const AnimatorStateInfo&) const = default;
};
LUMEKO_REFLECTABLE(AnimatorStateInfo);

struct AnimatorClipInfo {
  std::shared_ptr<AnimationClip> clip;
  float weight = 0;
};

class Animator : public Behaviour {
 public:
  Animator();
  ~Animator() override;

  const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
  // Every layer restarts in its first state.
  void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);
  float speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }

  int layerCount() const;
  std::string GetLayerName(int layer) const;  // empty when out of range
  int GetLayerIndex(const std::string& name) const;  // -1 when absent

  // Plays the state on `layer` (-1: the first layer that has it) from `normalizedTime` (0..1 of the
  // clip). An unknown state or layer is warned about and changes nothing.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = 0);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  // The clips now playing on the layer with their weights: the state's clip, or, while a graph drives the
  // animator, the graph's clips of weight above 0 (layer 0).
  std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;

  static int StringToHash(const std::string& name);

  // The animation step of every enabled animator and playing graph (the frame loop calls it once per
  // frame through PlayerLoop::Step::Animation).
  static void StepAll(float deltaTime, float unscaledDeltaTime);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct LayerState {
    int state = -1;
    double elapsed = 0;      // seconds into the state, not wrapped
    bool pending = true;     // started but not shown yet
  };
  void Step(float deltaTime);
  void StartLayer(int layer, int state, float normalizedTime);

  std::shared_ptr<AnimatorController> controller_;
  std::vector<LayerState> layers_;
  float speed_ = 1;
};

}  // namespace Engine
