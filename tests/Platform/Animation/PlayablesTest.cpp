// Playable graphs: lifecycle and wiring, preparation before evaluation, clip time and speed, blending
// by weight, outputs overriding the animator's controller, and clip events at weight above 0.
#include <gtest/gtest.h>

#include "Platform/Core/Time.h"
#include "tests/Platform/Animation/AnimationFixture.h"

namespace Lumeko::Testing::Anim {
namespace {

using Engine::Playable;
using Engine::PlayableGraph;

// Builds playable graphs by hand and checks their wiring, timing and effect on an animator. Graphs
// and nodes are handles: once a graph is destroyed its nodes are invalid too, and calls on them do
// nothing. The blending tests share a graph in which a script node sets the weights of a two-input
// mixer just before each evaluation, and an output carries the result to the animator. As with
// animator states, a clip shows its start time in the first evaluated frame and advances from the
// next.
class PlayablesTest : public AnimationFixture {};

TEST_F(PlayablesTest, GraphsLiveUntilDestroyedAndStaleHandlesDoNothing) {
  PlayableGraph g = PlayableGraph::Create("my_graph");
  EXPECT_TRUE(g.IsValid());
  EXPECT_EQ(g.GetEditorName(), "my_graph");
  EXPECT_EQ(g.GetTimeUpdateMode(), Engine::DirectorUpdateMode::GameTime);
  EXPECT_FALSE(g.IsPlaying());
  g.Play();
  EXPECT_TRUE(g.IsPlaying());
  g.Stop();
  EXPECT_FALSE(g.IsPlaying());
  Playable mixer = Playable::CreateAnimationMixer(g, 2);
  EXPECT_TRUE(mixer.IsValid());
  EXPECT_EQ(mixer.GetInputCount(), 2);
  g.Destroy();
  EXPECT_FALSE(g.IsValid());
  EXPECT_FALSE(mixer.IsValid());
  mixer.SetInputWeight(0, 1);  // nothing, no crash
  EXPECT_EQ(mixer.GetInputCount(), 0);
  g.Play();
  EXPECT_FALSE(g.IsPlaying());
  // Creating a node in a destroyed graph gives an invalid handle instead of throwing.
  EXPECT_FALSE(Playable::CreateAnimationMixer(g, 1).IsValid());
  PlayableGraph next = PlayableGraph::Create();
  EXPECT_NE(next.id(), g.id());  // ids are never reused
}

TEST_F(PlayablesTest, ConnectRefusesWhatCannotBeWired) {
  PlayableGraph g = PlayableGraph::Create(), other = PlayableGraph::Create();
  // a has a single input and b has two, which the taken and out-of-range cases depend on.
  Playable a = Playable::CreateAnimationMixer(g, 1), b = Playable::CreateAnimationMixer(g, 2);
  Playable c = Playable::CreateAnimationClip(g, Clip("c", true));
  Playable foreign = Playable::CreateAnimationClip(other, Clip("f", true));
  struct Case {
    // The rows run in order on the same graph and build on each other. The first puts c into input
    // 0 of b, which makes the next two fail, and the accepted b into a is what turns a into b into
    // a cycle. Input 1 of b stays free throughout, so the refusals aimed at it have other causes.
    const char* why;
    Playable src;
    int srcPort;
    Playable dst;
    int dstPort;
    bool ok;
  } cases[] = {
      {"clip into mixer input 0", c, 0, b, 0, true},
      {"the same source again", c, 0, b, 1, false},
      {"a taken input", a, 0, b, 0, false},
      {"an input out of range", a, 0, b, 2, false},
      {"a negative input", a, 0, b, -1, false},
      {"an output port other than 0", a, 1, b, 1, false},
      {"a node of another graph", foreign, 0, b, 1, false},
      {"a node into itself", a, 0, a, 0, false},
      {"mixer into the other mixer", b, 0, a, 0, true},
      {"a cycle", a, 0, b, 1, false},
      {"an invalid node", Playable::Null(), 0, b, 1, false},
  };
  for (const Case& k : cases) EXPECT_EQ(g.Connect(k.src, k.srcPort, k.dst, k.dstPort), k.ok) << k.why;
  EXPECT_EQ(b.GetInput(0), c);
  // Frees both ends: input 0 of b is empty and c may be connected elsewhere.
  g.Disconnect(b, 0);
  EXPECT_TRUE(b.GetInput(0).IsNull());
  EXPECT_TRUE(g.Connect(c, 0, b, 1));  // free again
  // c sat in input 1, which no longer exists. The refusal below is therefore due to the taken
  // input of a, not to c still being in use.
  b.SetInputCount(1);                  // shrinking disconnects
  EXPECT_TRUE(g.Connect(c, 0, a, 0) == false);  // a's input holds b
  c.Destroy();
  EXPECT_FALSE(c.IsValid());
}

// A behaviour that, before each evaluation, weighs input 0 and 1 of its mixer as the test says.
struct Weigher : Engine::PlayableBehaviour {
  // Set by Build once the mixer exists, and needed before the first evaluation.
  Playable mixer;
  float w0 = 1, w1 = 0;
  int prepared = 0;
  void PrepareFrame(const Playable&, const Engine::FrameData&) override {
    // Counts evaluations, so tests can tell that a graph that isn't playing is not prepared.
    ++prepared;
    mixer.SetInputWeight(0, w0);
    mixer.SetInputWeight(1, w1);
  }
};

// Keeps the handles a test steers: the weigher for the weights, left and right for clip time and
// speed.
struct GraphSetup {
  PlayableGraph graph;
  std::shared_ptr<Weigher> weigher;
  Playable mixer, left, right;
};

// Wires both clips into the mixer, the mixer into the script node, and that node to the target's
// output. The graph is returned stopped, so the caller decides when it takes over from the
// controller.
GraphSetup Build(Engine::Animator& target, std::shared_ptr<Engine::AnimationClip> a, std::shared_ptr<Engine::AnimationClip> b) {
  GraphSetup s;
  s.graph = PlayableGraph::Create("g");
  s.weigher = std::make_shared<Weigher>();
  Playable owner = Playable::CreateScript(s.graph, s.weigher, 1);
  s.mixer = Playable::CreateAnimationMixer(s.graph, 2);
  s.weigher->mixer = s.mixer;
  s.graph.Connect(s.mixer, 0, owner, 0);
  // Passes the mixer's result through the script node at full weight, leaving the weigher's values
  // as the only blend.
  owner.SetInputWeight(0, 1);
  s.left = Playable::CreateAnimationClip(s.graph, std::move(a));
  s.right = Playable::CreateAnimationClip(s.graph, std::move(b));
  s.graph.Connect(s.left, 0, s.mixer, 0);
  s.graph.Connect(s.right, 0, s.mixer, 1);
  Engine::AnimationPlayableOutput::Create(s.graph, "Animation", &target).SetSourcePlayable(owner);
  return s;
}

TEST_F(PlayablesTest, APlayingGraphBlendsItsClipsByWeightInPlaceOfTheController) {
  // A flat 500 lies far outside the 0 to 110 of the graph's clips, so x shows at once which side
  // is driving.
  auto& a = Animated({Clip("ctrl", true, 500, 500)});
  GraphSetup s = Build(a, Clip("left", true, 0, 10), Clip("right", true, 100, 110));
  Frames(1, 0.25);  // not played yet: the controller drives
  EXPECT_EQ(a.transform()->localPosition().x, 500);
  s.graph.Play();
  s.weigher->w0 = 0.25f;
  s.weigher->w1 = 0.75f;
  Frames(1, 0.25);  // the clips show their time 0 first; the weights of this frame's preparation hold
  EXPECT_FLOAT_EQ(a.transform()->localPosition().x, 0.25f * 0 + 0.75f * 100);
  Frames(1, 0.25);
  // Both clips are at 0.25: 0.625 + 76.875 = 77.5.
  EXPECT_FLOAT_EQ(a.transform()->localPosition().x, 0.25f * 2.5f + 0.75f * 102.5f);
  // The frame before Play is not counted.
  EXPECT_EQ(s.weigher->prepared, 2);
  auto infos = a.GetCurrentAnimatorClipInfo(0);
  // The clip information now comes from the graph, in the order of the mixer's inputs.
  ASSERT_EQ(infos.size(), 2u);
  EXPECT_EQ(infos[0].clip->name(), "left");
  EXPECT_FLOAT_EQ(infos[1].weight, 0.75f);
  // Speed scales a clip's own time; a set time is shown first, then advances.
  s.right.SetSpeed(2);
  s.weigher->w0 = 0;
  s.weigher->w1 = 1;
  Frames(1, 0.25);
  // 0.25 + 0.25 x 2 = 0.75; only the right clip runs at double speed.
  EXPECT_DOUBLE_EQ(s.right.GetTime(), 0.75);
  s.right.SetTime(0.1);
  Frames(1, 0.25);
  // The set time 0.1 is shown without advancing, giving 101. The next frame adds 0.5, and 0.6
  // gives 106.
  EXPECT_FLOAT_EQ(a.transform()->localPosition().x, 101);
  Frames(1, 0.25);
  EXPECT_FLOAT_EQ(a.transform()->localPosition().x, 106);
  // Stopped, the controller takes over again where it was.
  s.graph.Stop();
  Frames(1, 0.25);
  EXPECT_EQ(a.transform()->localPosition().x, 500);
  EXPECT_EQ(a.GetCurrentAnimatorClipInfo(0).front().clip->name(), "ctrl");
  EXPECT_EQ(s.weigher->prepared, 5);  // none while stopped
}

TEST_F(PlayablesTest, OnlyClipsOfWeightAboveZeroFireTheirEvents) {
  // No controller here, so all logged events come from the graph's clips.
  auto& a = Animated({});
  GraphSetup s = Build(a, Clip("left", true), Clip("right", true));
  s.graph.Play();
  s.weigher->w0 = 1;
  s.weigher->w1 = 0;
  Frames(3, 0.25);  // left: [0], (0, .25], (.25, .5]
  // Both clips pass the same times; had the unweighted one fired as well, each entry would appear
  // twice.
  EXPECT_EQ(Joined(), "0 0.5");
  Calls().clear();
  s.weigher->w0 = 0;
  s.weigher->w1 = 1;
  Frames(1, 0.25);  // right was advancing unweighted: (.5, .75]
  EXPECT_EQ(Joined(), "");
  Frames(1, 0.25);
  // Reaching 1 fires the end and the next round's 0. The right clip is there already because it
  // kept advancing at weight 0, and the left one now passes the same events in silence.
  EXPECT_EQ(Joined(), "1 0");
}

TEST_F(PlayablesTest, UpdateModesAndManualEvaluation) {
  auto& a = Animated({});
  GraphSetup s = Build(a, Clip("left", true), Clip("right", true));
  s.graph.Play();
  s.graph.SetTimeUpdateMode(Engine::DirectorUpdateMode::UnscaledGameTime);
  Engine::Time::SetTimeScale(0);
  Frames(2, 0.25);
  // At scale 0 only unscaled time moves: the first frame shows 0, the second adds 0.25.
  EXPECT_DOUBLE_EQ(s.left.GetTime(), 0.25);
  s.graph.SetTimeUpdateMode(Engine::DirectorUpdateMode::Manual);
  Frames(2, 0.25);
  // Frames leave a manual graph alone; only Evaluate moves it, by its argument: 0.25 + 0.5 = 0.75.
  EXPECT_DOUBLE_EQ(s.left.GetTime(), 0.25);
  s.graph.Evaluate(0.5f);
  EXPECT_DOUBLE_EQ(s.left.GetTime(), 0.75);
  EXPECT_FLOAT_EQ(a.transform()->localPosition().x, 7.5f);
  // An output on a destroyed animator drives nothing; the graph goes on.
  Engine::Object::DestroyImmediate(a.gameObject());
  s.graph.Evaluate(0.5f);
  EXPECT_TRUE(s.graph.IsValid());
}

// A behaviour that destroys its graph while it is being prepared.
struct Wrecker : Engine::PlayableBehaviour {
  // A handle to the graph that owns this behaviour, so the callback can end it from inside its own
  // evaluation.
  PlayableGraph graph;
  void PrepareFrame(const Playable&, const Engine::FrameData&) override { graph.Destroy(); }
};

TEST_F(PlayablesTest, AGraphDestroyedDuringItsPreparationStopsCleanly) {
  auto& a = Animated({});
  PlayableGraph g = PlayableGraph::Create();
  auto w = std::make_shared<Wrecker>();
  w->graph = g;
  Playable owner = Playable::CreateScript(g, w);
  Engine::AnimationPlayableOutput::Create(g, "Animation", &a).SetSourcePlayable(owner);
  g.Play();
  // The first frame prepares and so destroys the graph; the second runs with it gone.
  Frames(2);
  // Also shows that the preparation ran, as nothing else in the test destroys the graph.
  EXPECT_FALSE(g.IsValid());
}

}  // namespace
}  // namespace Lumeko::Testing::Anim
