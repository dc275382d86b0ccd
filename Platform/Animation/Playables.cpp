// Playable graphs: the node store, wiring, and each frame's prepare, advance, blend and events.
#include "Platform/Animation/Playables.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "Platform/Animation/AnimationInternals.h"
#include "Platform/Animation/Animator.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"

namespace Engine {

// Keeps playable graphs in one table and blends their clips onto animators. Handles hold only ids,
// so a call looks its graph or node up again before touching it. Wiring is stored twice, as the
// input's node id and as the child's parent id, and the two must change together. An evaluation
// prepares scripts, collects the clips an output reaches with their weights, advances them,
// applies the blended pose and then fires clip events. Behaviours and event receivers may create
// or destroy graphs and nodes, so pointers are looked up again after such calls.
struct PlayableAccess {
  static Playable Make(std::uint32_t graph, std::uint32_t node) { return Playable(graph, node); }
};

namespace {

namespace AD = Animation::detail;

// Set once when the node is made. Prepare calls behaviours on Script nodes, and Collect stops at
// Clip nodes and descends through the other two.
enum class NodeKind { Script, Mixer, Clip };

// A node id of 0 marks a free port. The weight belongs to the port, not to the connection: it
// starts at 0, so a newly wired input adds nothing until SetInputWeight, and it survives a
// disconnect.
struct Input {
  std::uint32_t node = 0;
  float weight = 0;
};

// A node feeds at most one parent, so the wiring forms trees and a clip is reached by one path
// from a given source.
struct Node {
  NodeKind kind = NodeKind::Mixer;
  std::vector<Input> inputs;
  std::uint32_t parent = 0;  // the node this one feeds, 0 when none
  std::shared_ptr<PlayableBehaviour> behaviour;
  std::shared_ptr<AnimationClip> clip;
  // Time is not wrapped to the clip's length; SampleTime does that when the pose is taken.
  // Evaluation advances it on clip nodes only.
  double time = 0, speed = 1;
  bool jumped = true;  // the time was set: shown before it advances
};

// Addressed by its position in Graph::outputs, so entries must not be removed or reordered while
// handles to them exist.
struct Output {
  std::string name;
  Handle<Animator> target;
  std::uint32_t source = 0;
  std::vector<AnimatorClipInfo> current;  // what the last evaluation fed the animator
};

// Nodes live in a std::map, so adding one leaves pointers to the others valid; erasing a node ends
// only pointers to that one.
struct Graph {
  std::string name;
  DirectorUpdateMode mode = DirectorUpdateMode::GameTime;
  bool playing = false;
  std::map<std::uint32_t, Node> nodes;
  // Starts at 1 because 0 stands for no node in inputs, parents and output sources.
  std::uint32_t nextNode = 1;
  std::vector<Output> outputs;
};

// Graph and node ids are never reused, so a stale handle never reaches a new graph or node.
std::map<std::uint32_t, Graph>& Graphs() {
  static std::map<std::uint32_t, Graph> graphs;
  return graphs;
}
std::uint32_t& NextGraph() {
  // Starts at 1, so a default-made handle, whose id is 0, finds no graph.
  static std::uint32_t next = 1;
  return next;
}

// The pointer stays good while other graphs are added, but not past the erasure of this one; look
// it up again after running a behaviour or event receiver.
Graph* FindGraph(std::uint32_t id) {
  auto it = Graphs().find(id);
  return it == Graphs().end() ? nullptr : &it->second;
}
Node* FindNode(std::uint32_t graph, std::uint32_t node) {
  Graph* g = FindGraph(graph);
  if (!g) return nullptr;
  auto it = g->nodes.find(node);
  return it == g->nodes.end() ? nullptr : &it->second;
}

// Clears both ends of a connection, which frees the child to be connected elsewhere. A port out of
// range or already free is left alone, and the port's weight is kept.
void DetachInput(Graph& g, Node& n, std::size_t port) {
  if (port >= n.inputs.size() || n.inputs[port].node == 0) return;
  auto child = g.nodes.find(n.inputs[port].node);
  if (child != g.nodes.end()) child->second.parent = 0;
  n.inputs[port].node = 0;
}

}  // namespace

// ---- graphs ---------------------------------------------------------------------------------------

PlayableGraph PlayableGraph::Create(const std::string& name) {
  AD::EnsureStep();
  std::uint32_t id = NextGraph()++;
  Graphs()[id].name = name;
  return PlayableGraph(id);
}

bool PlayableGraph::IsValid() const { return FindGraph(id_) != nullptr; }

void PlayableGraph::Destroy() {
  Graph* g = FindGraph(id_);
  if (!g) return;
  // Behaviours are copied out because erasing the graph frees its nodes. Their callbacks then run
  // over this local list, so they may create or destroy graphs without disturbing the loop.
  std::vector<std::pair<std::uint32_t, std::shared_ptr<PlayableBehaviour>>> behaviours;
  for (auto& [nid, n] : g->nodes)
    if (n.behaviour) behaviours.emplace_back(nid, n.behaviour);
  Graphs().erase(id_);
  for (auto& [nid, b] : behaviours) {
    // Caught one by one, so a throwing behaviour does not keep the rest from being told.
    try {
      b->OnPlayableDestroy(Playable::Null());
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
}

void PlayableGraph::Play() {
  if (Graph* g = FindGraph(id_)) g->playing = true;
}
void PlayableGraph::Stop() {
  if (Graph* g = FindGraph(id_)) g->playing = false;
}
bool PlayableGraph::IsPlaying() const {
  Graph* g = FindGraph(id_);
  return g && g->playing;
}
void PlayableGraph::SetTimeUpdateMode(DirectorUpdateMode mode) {
  if (Graph* g = FindGraph(id_)) g->mode = mode;
}
DirectorUpdateMode PlayableGraph::GetTimeUpdateMode() const {
  Graph* g = FindGraph(id_);
  return g ? g->mode : DirectorUpdateMode::GameTime;
}
std::string PlayableGraph::GetEditorName() const {
  Graph* g = FindGraph(id_);
  return g ? g->name : std::string();
}
int PlayableGraph::GetOutputCount() const {
  Graph* g = FindGraph(id_);
  return g ? static_cast<int>(g->outputs.size()) : 0;
}

bool PlayableGraph::Connect(const Playable& source, int sourcePort, const Playable& destination, int destinationPort) {
  Graph* g = FindGraph(id_);
  // A node has a single output, so 0 is the only source port accepted.
  if (!g || source.graphId() != id_ || destination.graphId() != id_ || sourcePort != 0) return false;
  Node* src = FindNode(id_, source.nodeId());
  Node* dst = FindNode(id_, destination.nodeId());
  if (!src || !dst || src == dst || destinationPort < 0 || destinationPort >= static_cast<int>(dst->inputs.size())) return false;
  // Nothing is rewired implicitly: a source that already feeds a node, or an input already taken,
  // must be disconnected first.
  if (src->parent != 0 || dst->inputs[static_cast<std::size_t>(destinationPort)].node != 0) return false;
  // No cycles: the destination must not lie below the source.
  for (std::uint32_t up = destination.nodeId(); up != 0;) {
    if (up == source.nodeId()) return false;
    Node* n = FindNode(id_, up);
    up = n ? n->parent : 0;
  }
  dst->inputs[static_cast<std::size_t>(destinationPort)].node = source.nodeId();
  src->parent = destination.nodeId();
  return true;
}

void PlayableGraph::Disconnect(const Playable& destination, int inputPort) {
  Graph* g = FindGraph(id_);
  Node* n = FindNode(id_, destination.nodeId());
  // Node ids count separately in each graph, so a foreign handle could carry the number of a node
  // here; the graph id check rules that out.
  if (g && n && destination.graphId() == id_ && inputPort >= 0) DetachInput(*g, *n, static_cast<std::size_t>(inputPort));
}

// ---- nodes ----------------------------------------------------------------------------------------

namespace {
// The new node's id, 0 when the graph is gone.
std::uint32_t MakeNode(const PlayableGraph& graph, Node node) {
  Graph* g = FindGraph(graph.id());
  if (!g) return 0;
  std::uint32_t id = g->nextNode++;
  g->nodes[id] = std::move(node);
  return id;
}
}  // namespace

Playable Playable::CreateScript(const PlayableGraph& graph, std::shared_ptr<PlayableBehaviour> behaviour, int inputCount) {
  Node n;
  n.kind = NodeKind::Script;
  n.behaviour = std::move(behaviour);
  n.inputs.resize(static_cast<std::size_t>(std::max(0, inputCount)));
  // Passes a copy, so n.behaviour is still held here for the callback below. The node is already
  // stored by then, so OnPlayableCreate gets a working handle, and the node stays even if the
  // callback throws.
  std::uint32_t id = MakeNode(graph, n);
  if (!id) return Null();
  Playable p(graph.id(), id);
  if (n.behaviour) {
    try {
      n.behaviour->OnPlayableCreate(p);
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
  return p;
}

Playable Playable::CreateAnimationMixer(const PlayableGraph& graph, int inputCount) {
  Node n;
  n.kind = NodeKind::Mixer;
  // A negative count gives no inputs.
  n.inputs.resize(static_cast<std::size_t>(std::max(0, inputCount)));
  std::uint32_t id = MakeNode(graph, std::move(n));
  return id ? Playable(graph.id(), id) : Null();
}

Playable Playable::CreateAnimationClip(const PlayableGraph& graph, std::shared_ptr<AnimationClip> clip) {
  Node n;
  n.kind = NodeKind::Clip;
  // A null clip is accepted; the node still keeps time, but Evaluate leaves it out of the pose and
  // the events.
  n.clip = std::move(clip);
  std::uint32_t id = MakeNode(graph, std::move(n));
  return id ? Playable(graph.id(), id) : Null();
}

bool Playable::IsValid() const { return FindNode(graph_, node_) != nullptr; }
PlayableGraph Playable::GetGraph() const { return IsValid() ? PlayableGraph(graph_) : PlayableGraph(); }

void Playable::Destroy() {
  Graph* g = FindGraph(graph_);
  Node* n = FindNode(graph_, node_);
  if (!g || !n) return;
  // Children are detached, not destroyed; they stay in the graph without a parent and can be wired
  // again.
  for (std::size_t i = 0; i < n->inputs.size(); ++i) DetachInput(*g, *n, i);
  // A node without a parent has 0 here, which finds nothing.
  if (Node* parent = FindNode(graph_, n->parent))
    for (Input& in : parent->inputs)
      if (in.node == node_) in.node = 0;
  for (Output& o : g->outputs)
    if (o.source == node_) o.source = 0;
  // Erasing the node ends n, so the behaviour is kept alive here for its callback. The handle it
  // receives still carries the ids but is no longer valid.
  auto behaviour = n->behaviour;
  g->nodes.erase(node_);
  if (behaviour) {
    try {
      behaviour->OnPlayableDestroy(*this);
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
}

int Playable::GetInputCount() const {
  Node* n = FindNode(graph_, node_);
  return n ? static_cast<int>(n->inputs.size()) : 0;
}

void Playable::SetInputCount(int count) {
  Graph* g = FindGraph(graph_);
  Node* n = FindNode(graph_, node_);
  if (!g || !n) return;
  auto c = static_cast<std::size_t>(std::max(0, count));
  // Must come before the resize: a dropped child would otherwise keep its parent id, and Connect
  // would refuse it from then on.
  for (std::size_t i = c; i < n->inputs.size(); ++i) DetachInput(*g, *n, i);
  n->inputs.resize(c);
}

Playable Playable::GetInput(int port) const {
  Node* n = FindNode(graph_, node_);
  if (!n || port < 0 || port >= static_cast<int>(n->inputs.size())) return Null();
  std::uint32_t child = n->inputs[static_cast<std::size_t>(port)].node;
  return child ? Playable(graph_, child) : Null();
}

float Playable::GetInputWeight(int port) const {
  Node* n = FindNode(graph_, node_);
  if (!n || port < 0 || port >= static_cast<int>(n->inputs.size())) return 0;
  return n->inputs[static_cast<std::size_t>(port)].weight;
}

void Playable::SetInputWeight(int port, float weight) {
  Node* n = FindNode(graph_, node_);
  if (!n || port < 0 || port >= static_cast<int>(n->inputs.size())) return;
  // Weights are not clamped or normalised here; a NaN or infinite one becomes 0 so that it cannot
  // spread through the products in Collect.
  n->inputs[static_cast<std::size_t>(port)].weight = std::isfinite(weight) ? weight : 0;
}

double Playable::GetTime() const {
  Node* n = FindNode(graph_, node_);
  return n ? n->time : 0;
}
void Playable::SetTime(double time) {
  if (Node* n = FindNode(graph_, node_)) {
    n->time = std::isfinite(time) ? time : 0;
    // The next evaluation shows exactly this time instead of stepping past it. Jumping to 0 makes
    // events at 0 fire again; a jump elsewhere fires none.
    n->jumped = true;
  }
}
double Playable::GetSpeed() const {
  Node* n = FindNode(graph_, node_);
  return n ? n->speed : 0;
}
void Playable::SetSpeed(double speed) {
  if (Node* n = FindNode(graph_, node_)) n->speed = std::isfinite(speed) ? speed : 0;
}

std::shared_ptr<PlayableBehaviour> Playable::GetBehaviour() const {
  Node* n = FindNode(graph_, node_);
  return n ? n->behaviour : nullptr;
}
std::shared_ptr<AnimationClip> Playable::GetAnimationClip() const {
  Node* n = FindNode(graph_, node_);
  return n ? n->clip : nullptr;
}
bool Playable::IsScript() const {
  Node* n = FindNode(graph_, node_);
  return n && n->kind == NodeKind::Script;
}
bool Playable::IsAnimationMixer() const {
  Node* n = FindNode(graph_, node_);
  return n && n->kind == NodeKind::Mixer;
}
bool Playable::IsAnimationClip() const {
  Node* n = FindNode(graph_, node_);
  return n && n->kind == NodeKind::Clip;
}

// ---- outputs --------------------------------------------------------------------------------------

AnimationPlayableOutput AnimationPlayableOutput::Create(const PlayableGraph& graph, const std::string& name, Animator* target) {
  Graph* g = FindGraph(graph.id());
  if (!g) return {};
  g->outputs.push_back({name, Handle<Animator>(target), 0, {}});
  return AnimationPlayableOutput(graph.id(), static_cast<std::uint32_t>(g->outputs.size() - 1));
}

bool AnimationPlayableOutput::IsOutputValid() const {
  Graph* g = FindGraph(graph_);
  return g && index_ < g->outputs.size();
}
void AnimationPlayableOutput::SetSourcePlayable(const Playable& source) {
  Graph* g = FindGraph(graph_);
  if (!g || index_ >= g->outputs.size()) return;
  // An invalid playable, or one from another graph, clears the source.
  g->outputs[index_].source = source.graphId() == graph_ && source.IsValid() ? source.nodeId() : 0;
}
Playable AnimationPlayableOutput::GetSourcePlayable() const {
  Graph* g = FindGraph(graph_);
  if (!g || index_ >= g->outputs.size() || !g->outputs[index_].source) return Playable::Null();
  return FindNode(graph_, g->outputs[index_].source) ? PlayableAccess::Make(graph_, g->outputs[index_].source) : Playable::Null();
}
Animator* AnimationPlayableOutput::GetTarget() const {
  Graph* g = FindGraph(graph_);
  return g && index_ < g->outputs.size() ? g->outputs[index_].target.Get() : nullptr;
}
std::string AnimationPlayableOutput::GetName() const {
  Graph* g = FindGraph(graph_);
  return g && index_ < g->outputs.size() ? g->outputs[index_].name : std::string();
}

void DestroyAllPlayableGraphs() {
  std::vector<std::shared_ptr<PlayableBehaviour>> behaviours;
  for (auto& [id, g] : Graphs())
    for (auto& [nid, n] : g.nodes)
      if (n.behaviour) behaviours.push_back(n.behaviour);
  // The id counters of graphs are not reset, so handles from before stay dead when new graphs are
  // made.
  Graphs().clear();
  for (auto& b : behaviours) {
    try {
      b->OnPlayableDestroy(Playable::Null());
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
}

// ---- evaluation -----------------------------------------------------------------------------------

namespace {

// Manual graphs are left out of the frame step and do not count as driving an animator, even while
// playing; they move only through PlayableGraph::Evaluate.
bool Auto(const Graph& g) { return g.playing && g.mode != DirectorUpdateMode::Manual; }

// Does not look at the source: an output with none still counts as driving its animator, though it
// feeds no clips.
bool Drives(const Output& o) {
  Animator* a = o.target.Get();
  return a && a->isActiveAndEnabled();
}

// Prepare: script playables below `node`, each before its inputs; the graph may change under a call.
void Prepare(std::uint32_t graph, std::uint32_t node, float dt, std::set<std::uint32_t>& seen, int depth) {
  if (depth > 256 || !seen.insert(node).second) return;
  Node* n = FindNode(graph, node);
  if (!n) return;
  if (n->kind == NodeKind::Script && n->behaviour) {
    // Holds the behaviour through the call, since PrepareFrame may destroy its own node.
    auto behaviour = n->behaviour;
    try {
      behaviour->PrepareFrame(PlayableAccess::Make(graph, node), FrameData{dt, 1.0f});
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
    n = FindNode(graph, node);
    if (!n) return;
  }
  // Copied because a child's PrepareFrame may rewire or destroy this node while the children are
  // visited.
  std::vector<std::uint32_t> children;
  for (const Input& in : n->inputs)
    if (in.node) children.push_back(in.node);
  for (std::uint32_t c : children) Prepare(graph, c, dt, seen, depth + 1);
}

struct Reached {
  std::uint32_t node;
  float weight;
};

// Multiplies weights down the path: a clip at 0.5 in a mixer that is itself at 0.4 is reached at
// 0.2. Clips at weight 0 are listed too, so they keep advancing while silent.
void Collect(Graph& g, std::uint32_t node, float weight, std::vector<Reached>& out, int depth) {
  if (depth > 256) return;
  auto it = g.nodes.find(node);
  if (it == g.nodes.end()) return;
  Node& n = it->second;
  if (n.kind == NodeKind::Clip) {
    out.push_back({node, weight});
    return;
  }
  // A script playable passes its inputs through at their weights, as a mixer does.
  for (const Input& in : n.inputs)
    if (in.node) Collect(g, in.node, weight * in.weight, out, depth + 1);
}

// The span of time a clip covered in this evaluation; inclusive makes events exactly at from fire
// as well.
struct Advanced {
  double from, to;
  bool inclusive;
};

void Evaluate(std::uint32_t graphId, float dt) {
  Graph* g = FindGraph(graphId);
  if (!g) return;
  // Shared by the outputs, so a clip under two of them moves once and both show the same time.
  std::map<std::uint32_t, Advanced> advanced;  // each clip playable advances once a frame
  for (std::size_t o = 0; (g = FindGraph(graphId)) && o < g->outputs.size(); ++o) {
    if (!Drives(g->outputs[o])) continue;
    std::set<std::uint32_t> seen;
    if (std::uint32_t src = g->outputs[o].source) Prepare(graphId, src, dt, seen, 0);
    // PrepareFrame may have destroyed the graph or disabled the animator, so everything checked
    // before it is checked again.
    if (!(g = FindGraph(graphId)) || o >= g->outputs.size() || !Drives(g->outputs[o])) continue;
    std::vector<Reached> reached;
    if (g->outputs[o].source) Collect(*g, g->outputs[o].source, 1.0f, reached, 0);
    for (const Reached& r : reached) {
      if (advanced.count(r.node)) continue;
      Node& n = g->nodes[r.node];
      Advanced a{n.time, n.time, false};
      // After a jump, from and to stay equal, so the span is empty. Otherwise a clip at 1.0 with
      // speed 2 and a delta of 0.02 covers 1.0 to 1.04.
      if (n.jumped) {
        n.jumped = false;
        a.inclusive = n.time == 0;
      } else {
        n.time += static_cast<double>(dt) * n.speed;
        a.to = n.time;
      }
      advanced[r.node] = a;
    }
    Animator* animator = g->outputs[o].target.Get();
    AD::Pose pose;
    std::vector<AnimatorClipInfo> infos;
    std::vector<std::pair<std::shared_ptr<AnimationClip>, Advanced>> firing;
    for (const Reached& r : reached) {
      const Node& n = g->nodes[r.node];
      // Written as a negated comparison so that a NaN weight is skipped too.
      if (!n.clip || !(r.weight > 0)) continue;
      const Advanced& a = advanced[r.node];
      pose.Add(*animator->gameObject(), *n.clip, AD::SampleTime(*n.clip, std::max(0.0, a.to)), r.weight);
      infos.push_back({n.clip, r.weight});
      firing.emplace_back(n.clip, a);
    }
    // Stored before events fire, so a receiver asking for the current clips sees this
    // evaluation's.
    g->outputs[o].current = infos;
    pose.Apply();
    Handle<Animator> target(animator);
    for (auto& [clip, a] : firing) {
      if (target.IsNull() || !FindGraph(graphId)) return;
      // Backward or paused playback fires nothing unless the clip has just jumped to 0.
      if (a.to > a.from || a.inclusive) AD::FireEvents(*target.Get(), *clip, std::max(0.0, a.from), std::max(0.0, a.to), a.inclusive);
    }
  }
}

}  // namespace

// Checks neither playing nor the update mode, so a stopped graph can be evaluated by hand.
void PlayableGraph::Evaluate(float deltaTime) { ::Engine::Evaluate(id_, deltaTime); }

namespace Animation::detail {

void CollectDriven(std::unordered_set<InstanceId>& out) {
  for (auto& [id, g] : Graphs()) {
    if (!Auto(g)) continue;
    for (const Output& o : g.outputs)
      if (Drives(o)) out.insert(o.target.id());
  }
}

void StepGraphs(float deltaTime, float unscaledDeltaTime) {
  // Ids are gathered first because evaluating runs code that may add or erase graphs; a graph made
  // meanwhile waits for the next step.
  std::vector<std::uint32_t> ids;
  for (auto& [id, g] : Graphs())
    if (Auto(g)) ids.push_back(id);
  for (std::uint32_t id : ids) {
    Graph* g = FindGraph(id);
    // An earlier graph in this loop may have destroyed or stopped this one.
    if (!g || !Auto(*g)) continue;
    bool unscaled = g->mode == DirectorUpdateMode::UnscaledGameTime || g->mode == DirectorUpdateMode::DSPClock;
    ::Engine::Evaluate(id, unscaled ? unscaledDeltaTime : deltaTime);
  }
}

// Appends the stored clips of each matching output. True with nothing added means a graph drives
// the animator but feeds it no clip.
bool GraphClipInfos(const Animator& animator, std::vector<AnimatorClipInfo>& out) {
  bool driven = false;
  for (auto& [id, g] : Graphs()) {
    if (!Auto(g)) continue;
    for (const Output& o : g.outputs)
      if (o.target.id() == animator.GetInstanceID() && Drives(o)) {
        driven = true;
        out.insert(out.end(), o.current.begin(), o.current.end());
      }
  }
  return driven;
}

}  // namespace Animation::detail

}  // namespace Engine
