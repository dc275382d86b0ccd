// Playable graphs: nodes wired into trees that feed animation outputs, evaluated each frame.
//
// A graph is made by name with an update mode, then played, stopped and destroyed. Its nodes are script
// playables (a PlayableBehaviour whose PrepareFrame runs before every evaluation), animation mixers
// (inputs with weights) and animation clip playables (a clip, a local time and a speed). An animation
// output on an animator takes its source node; while the graph plays, the output drives the animator in
// place of the animator's controller.
//
// Evaluation, once per frame in the animation step for each playing graph not in manual mode: for each
// output, PrepareFrame of the script playables under it (a node before its inputs); then every clip
// playable under it advances by delta x speed (one whose time was just set shows that time first); then
// the clips are blended by their weights (the product of the weights on their path) onto the animator's
// object, and the events of clips of weight above 0 fire as an animator's do (Animator.h).
//
// Handles are values: a handle to a destroyed graph or node is invalid and every call on it does nothing
// or answers a neutral value. Main-thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Animation/AnimationClip.h"

namespace Engine {

class Animator;
class Playable;

enum class DirectorUpdateMode { DSPClock = 0, GameTime = 1, UnscaledGameTime = 2, Manual = 3 };

struct FrameData {
  float deltaTime = 0;
  float effectiveWeight = 1;
};

class PlayableGraph {
 public:
  PlayableGraph() = default;
  static PlayableGraph Create(const std::string& name = {});

  bool IsValid() const;
  void Destroy();
  void Play();
  void Stop();
  bool IsPlaying() const;
  void SetTimeUpdateMode(DirectorUpdateMode mode);
  DirectorUpdateMode GetTimeUpdateMode() const;
  std::string GetEditorName() const;
  // Wires output port `sourcePort` of `source` to input `destinationPort` of `destination`; false when
  // either is invalid, of another graph, the input does not exist or is taken, or the source port is.
  bool Connect(const Playable& source, int sourcePort, const Playable& destination, int destinationPort);
  void Disconnect(const Playable& destination, int inputPort);
  int GetOutputCount() const;
  // Evaluates once now by `deltaTime` (any update mode).
  void Evaluate(float deltaTime = 0);

  std::uint32_t id() const { return id_; }
  friend bool operator==(const PlayableGraph&, const PlayableGraph&) = default;

 private:
  friend class Playable;
  friend class AnimationPlayableOutput;
  explicit PlayableGraph(std::uint32_t id) : id_(id) {}
  std::uint32_t id_ = 0;
};

// Lifecycle hooks of a script playable's behaviour, owned by its node (shared with whoever keeps it).
class PlayableBehaviour {
 public:
  virtual ~PlayableBehaviour() = default;
  virtual void OnPlayableCreate(const Playable& /*playable*/) {}
  virtual void OnPlayableDestroy(const Playable& /*playable*/) {}
  virtual void PrepareFrame(const Playable& /*playable*/, const FrameData& /*info*/) {}
};

class Playable {
 public:
  Playable() = default;
  static Playable Null() { return {}; }

  // A script playable running `behaviour` (OnPlayableCreate runs at once), with `inputCount` inputs.
  static Playable CreateScript(const PlayableGraph& graph, std::shared_ptr<PlayableBehaviour> behaviour, int inputCount = 0);
  static Playable CreateAnimationMixer(const PlayableGraph& graph, int inputCount = 0);
  static Playable CreateAnimationClip(const PlayableGraph& graph, std::shared_ptr<AnimationClip> clip);

  bool IsValid() const;
  bool IsNull() const { return !IsValid(); }
  PlayableGraph GetGraph() const;
  void Destroy();

  int GetInputCount() const;
  // Inputs beyond the new count are disconnected.
  void SetInputCount(int count);
  Playable GetInput(int port) const;
  float GetInputWeight(int port) const;
  void SetInputWeight(int port, float weight);
  int GetOutputCount() const { return IsValid() ? 1 : 0; }

  double GetTime() const;
  void SetTime(double time);
  double GetSpeed() const;
  void SetSpeed(double speed);

  std::shared_ptr<PlayableBehaviour> GetBehaviour() const;
  std::shared_ptr<AnimationClip> GetAnimationClip() const;
  bool IsScript() const;
  bool IsAnimationMixer() const;
  bool IsAnimationClip() const;

  friend bool operator==(const Playable&, const Playable&) = default;
  std::uint32_t graphId() const { return graph_; }
  std::uint32_t nodeId() const { return node_; }

 private:
  friend struct PlayableAccess;
  Playable(std::uint32_t graph, std::uint32_t node) : graph_(graph), node_(node) {}
  std::uint32_t graph_ = 0, node_ = 0;
};

class AnimationPlayableOutput {
 public:
  AnimationPlayableOutput() = default;
  static AnimationPlayableOutput Create(const PlayableGraph& graph, const std::string& name, Animator* target);

  bool IsOutputValid() const;
  void SetSourcePlayable(const Playable& source);
  Playable GetSourcePlayable() const;
  Animator* GetTarget() const;
  std::string GetName() const;

 private:
  AnimationPlayableOutput(std::uint32_t graph, std::uint32_t index) : graph_(graph), index_(index) {}
  std::uint32_t graph_ = 0, index_ = 0;
};

// Every live graph destroyed (tests start clean).
void DestroyAllPlayableGraphs();

}  // namespace Engine
