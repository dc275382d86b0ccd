// Scene documents with particle systems and skinned meshes: every module read, bones found by node id
// across the document, and values of the wrong kind skipped with a warning while the rest is read.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Scripts/App/EngineEffectComponents.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/SkinnedMeshRenderer.h"
#include "Platform/Particles/ParticleSystem.h"
#include "Platform/Particles/ParticleSystemRenderer.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using Engine::Assets::SceneDocument;
using Engine::Assets::SceneNode;

namespace {

// Builds small scene documents in memory, hands them to SceneDocument::BuildAll and compares the
// components in the active scene with the JSON they came from. SetUp registers the readers first,
// since a node names its component only by a type string with settings text beside it. Node makes
// such a node, and each test finds the built object again by name. The count of logged warnings
// tells a full read from one where values were skipped.
class EngineEffectComponentsTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Lumeko::Framework::App::EngineEffectComponents::Register();
  }
  // Without a type the node carries no component at all, which is how the bare bones hip and knee
  // are made. With one it gets a single component whose settings stay unparsed JSON until the
  // build.
  static SceneNode Node(const char* id, const char* name, const char* type = nullptr, const char* json = "{}") {
    SceneNode n;
    n.id = id;
    n.name = name;
    if (type) n.components.push_back({type, json});
    return n;
  }
};

TEST_F(EngineEffectComponentsTest, AParticleSystemReadsEveryModule) {
  // Settings come in several forms on purpose: a plain number, a pair of bounds, a curve of [time,
  // value] keys with a multiplier, and a pair of colors.
  SceneNode n = Node("fx", "fx", "Engine.ParticleSystem", R"({
    "randomSeed": 7,
    "main": {"duration": 2, "loop": false, "playOnAwake": false, "startLifetime": [0.5, 1], "startSpeed": 3,
             "startSize": {"curve": [[0, 1], [1, 2]], "multiplier": 0.5}, "startColor": {"min": [1,0,0,1], "max": [0,0,1,1]},
             "gravityModifier": 1, "simulationSpace": 1, "maxParticles": 50},
    "emission": {"rateOverTime": 0, "bursts": [{"time": 0.25, "count": 12, "cycleCount": 2, "repeatInterval": 0.5}]},
    "shape": {"shapeType": 10, "radius": 2, "arc": 180, "rotation": [0, 0, 90]},
    "colorOverLifetime": {"enabled": true, "color": {"colorKeys": [[1,1,1,0], [1,0,0,1]], "alphaKeys": [[1,0], [0,1]]}},
    "sizeOverLifetime": {"enabled": true, "size": {"curve": [[0, 1], [1, 0]]}},
    "textureSheetAnimation": {"enabled": true, "numTilesX": 4, "numTilesY": 2, "animation": 1, "rowIndex": 1},
    "renderer": {"sortMode": 2, "sortingOrder": 5}
  })");
  SceneDocument::BuildAll({n}, SceneManagement::SceneManager::GetActiveScene());
  auto* ps = GameObject::Find("fx")->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->randomSeed, 7u);
  EXPECT_EQ(ps->main.duration, 2);
  EXPECT_FALSE(ps->main.loop);
  EXPECT_FALSE(ps->main.playOnAwake);
  EXPECT_EQ(ps->main.startLifetime.mode, ParticleSystemCurveMode::TwoConstants);
  EXPECT_EQ(ps->main.startLifetime.constantMin, 0.5f);
  EXPECT_EQ(ps->main.startSpeed.constant(), 3);
  // Halfway between the keys 1 and 2 the curve gives 1.5, and the multiplier 0.5 makes that 0.75.
  EXPECT_FLOAT_EQ(ps->main.startSize.Evaluate(0.5f), 0.75f);
  EXPECT_EQ(ps->main.startColor.mode, ParticleSystemGradientMode::TwoColors);
  EXPECT_EQ(ps->main.simulationSpace, ParticleSystemSimulationSpace::World);
  EXPECT_EQ(ps->main.maxParticles, 50);
  ASSERT_EQ(ps->emission.bursts.size(), 1u);
  EXPECT_EQ(ps->emission.bursts[0].cycleCount, 2);
  EXPECT_EQ(ps->emission.bursts[0].count.constant(), 12);
  EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Circle);
  EXPECT_EQ(ps->shape.arc, 180);
  EXPECT_EQ(ps->shape.rotation.z, 90);
  // Color keys carry their time last: white at 0 and red at 1, so green is halfway from 1 to 0.
  // Alpha falls from 1 to 0 over the same span.
  EXPECT_NEAR(ps->colorOverLifetime.color.Evaluate(0.5f).g, 0.5f, 1e-5f);
  EXPECT_NEAR(ps->colorOverLifetime.color.Evaluate(0.5f).a, 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(ps->sizeOverLifetime.size.Evaluate(0.25f), 0.75f);
  EXPECT_EQ(ps->textureSheetAnimation.numTilesX, 4);
  EXPECT_EQ(ps->textureSheetAnimation.animation, ParticleSystemAnimationType::SingleRow);
  auto* r = ps->GetComponent<ParticleSystemRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->sortMode, ParticleSystemSortMode::OldestInFront);
  EXPECT_EQ(r->sortingOrder, 5);
  // The renderer block must land on a single renderer, not on a second one added beside it.
  EXPECT_EQ(ps->gameObject()->GetComponents<ParticleSystemRenderer>().size(), 1u);
  EXPECT_EQ(CountLog(LogType::Warning), 0u);
  // The document's settings play: one burst of 12 at 0.25 s.
  ps->Play();
  // The rate is 0, so bursts are the sole source. The frames must pass 0.25 s but stop before 0.75
  // s, when the burst repeats and the shortest-lived particles (0.5 s) start to die.
  Frames(18);
  EXPECT_EQ(ps->particleCount(), 12);
}

TEST_F(EngineEffectComponentsTest, WrongValuesAreSkippedWithAWarning) {
  // Bad values sit beside good ones: text for a number, 9 for a simulation space, a number for a
  // list, two parts of a three-part position. startSize and radius are valid and must still
  // arrive.
  SceneNode n = Node("fx", "fx", "Engine.ParticleSystem", R"({
    "main": {"duration": "long", "startSpeed": {"curve": "up"}, "simulationSpace": 9, "maxParticles": 2000000000, "startSize": 0.3},
    "emission": {"bursts": 3},
    "shape": {"shapeType": 3, "radius": 4, "position": [1, 2]}
  })");
  SceneDocument::BuildAll({n}, SceneManagement::SceneManager::GetActiveScene());
  auto* ps = GameObject::Find("fx")->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  // A skipped value leaves the field at its default, which is 5 for the duration and for the start
  // speed alike.
  EXPECT_EQ(ps->main.duration, 5) << "kept";
  EXPECT_EQ(ps->main.startSpeed.constant(), 5);
  EXPECT_EQ(ps->main.simulationSpace, ParticleSystemSimulationSpace::Local);
  // Two billion still fits an int, so this is a limit on size: the value is cut down, not dropped,
  // and warned about all the same.
  EXPECT_EQ(ps->main.maxParticles, 1000000) << "kept within what memory holds";
  EXPECT_FLOAT_EQ(ps->main.startSize.constant(), 0.3f) << "the rest is read";
  EXPECT_EQ(ps->shape.shapeType, ParticleSystemShapeType::Cone);
  EXPECT_EQ(ps->shape.radius, 4);
  // Exactly one warning must name each field, so neither a silent skip nor a repeated message
  // passes.
  for (const char* what : {"duration", "startSpeed", "simulationSpace", "maxParticles", "bursts", "shapeType", "position"})
    EXPECT_EQ(CountLog(LogType::Warning, what), 1u) << what;
}

TEST_F(EngineEffectComponentsTest, ASkinnedMeshFindsItsBonesByNodeId) {
  // Bone weights are pairs of bone index and weight: vertex 0 follows the hip, vertex 1 the knee,
  // vertex 2 both by half. The second bind pose shifts x by -1, which cancels the knee's resting
  // place at x 1.
  SceneNode body = Node("body", "body", "Engine.SkinnedMeshRenderer", R"({
    "mesh": {"vertices": [[0,0,0], [1,0,0], [0,1,0]], "triangles": [0, 1, 2],
             "boneWeights": [[0, 1], [1, 1], [0, 0.5, 1, 0.5]],
             "bindposes": [[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], [1,0,0,0, 0,1,0,0, 0,0,1,0, -1,0,0,1]]},
    "bones": ["hip", "knee"], "rootBone": "hip", "sortingOrder": 3
  })");
  SceneNode hip = Node("hip", "hip");
  SceneNode knee = Node("knee", "knee");
  knee.position = {1, 0, 0};
  hip.children.push_back(knee);
  // The body stands before the hip, and the knee is a child of the hip, so the bone ids must be
  // found in later roots and below them.
  SceneDocument::BuildAll({body, hip}, SceneManagement::SceneManager::GetActiveScene());
  auto* r = GameObject::Find("body")->GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->bones.size(), 2u);
  ASSERT_NE(r->bones[1].Get(), nullptr);
  EXPECT_EQ(r->bones[1].Get()->gameObject()->name(), "knee");
  EXPECT_EQ(r->rootBone.Get(), r->bones[0].Get());
  EXPECT_EQ(r->sortingOrder, 3);
  // Vertex 1 hangs wholly on the knee and goes from y 0 to 2. Vertex 2 blends y 1 from the hip
  // with y 3 from the knee, which is 2.
  r->bones[1].Get()->SetLocalPosition({1, 2, 0});  // the knee moves up by 2
  auto v = r->SkinnedVertices();
  EXPECT_NEAR(v[1].y, 2, 1e-5f);
  EXPECT_NEAR(v[2].y, 2, 1e-5f) << "half of 0 + half of 2, from y 1";
  EXPECT_EQ(CountLog(LogType::Warning), 0u);
}

}  // namespace
