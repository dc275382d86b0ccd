// Scripts drive particle systems and skinned meshes through CS.Engine: module views write through to
// their system, bursts and values cross, a destroyed system's module raises instead of writing nowhere,
// and bones set from a script bend the mesh.
#include <gtest/gtest.h>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/GraphicsBindings.h"
#include "Platform/Graphics/SkinnedMeshRenderer.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Lua/LuaTable.h"
#include "Platform/Particles/ParticleSystem.h"
#include "Platform/Particles/ParticlesBindings.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;

namespace {

// Runs Lua against the live engine, so a test can set something from a script and read it back in
// C++, or the other way round.
class ParticlesBindingsTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The bindings are registered before the environment is created, so that scripts find the
    // CS.Engine types they name.
    RegisterParticlesBindings();
    RegisterGraphicsBindings();
    env = std::make_unique<Lua::LuaEnv>();
  }
  void TearDown() override {
    // Reset by hand, because as a member it would otherwise live until the fixture's destructor,
    // after the engine has been torn down.
    env.reset();
    EngineFixture::TearDown();
  }
  std::unique_ptr<Lua::LuaEnv> env;
};

// The script finds the same system that ps refers to, so the C++ checks see whether writes to
// module views reached it. With the rate at 0, the burst is the sole source of particles.
TEST_F(ParticlesBindingsTest, AScriptSetsUpAndPlaysABurst) {
  ParticleSystem& ps = GameObject::Create("fx").AddComponent<ParticleSystem>();
  env->DoString(R"(
    local ps = CS.Engine.GameObject.Find("fx"):GetComponent(typeof(CS.Engine.ParticleSystem))
    local main = ps.main
    main.playOnAwake = false
    main.loop = false
    main.duration = 1
    main.startLifetime = CS.Engine.ParticleSystem.MinMaxCurve(0.5)
    main.startSpeed = CS.Engine.ParticleSystem.MinMaxCurve(1, 2)
    main.startColor = CS.Engine.ParticleSystem.MinMaxGradient(CS.Engine.Color(1, 0, 0, 1))
    main.simulationSpace = CS.Engine.ParticleSystemSimulationSpace.World
    ps.randomSeed = 42
    local emission = ps.emission
    emission.rateOverTime = CS.Engine.ParticleSystem.MinMaxCurve(0)
    emission:SetBursts({ CS.Engine.ParticleSystem.Burst(0.1, 20) })
    local shape = ps.shape
    shape.shapeType = CS.Engine.ParticleSystemShapeType.Circle
    shape.radius = 0.5
    local fade = CS.Engine.Gradient()
    fade:SetKeys({ CS.Engine.GradientColorKey(CS.Engine.Color(1, 1, 1, 1), 0) },
                 { CS.Engine.GradientAlphaKey(1, 0), CS.Engine.GradientAlphaKey(0, 1) })
    ps.colorOverLifetime.enabled = true
    ps.colorOverLifetime.color = CS.Engine.ParticleSystem.MinMaxGradient(fade)
    ps.gameObject:GetComponent(typeof(CS.Engine.ParticleSystemRenderer)).sortMode = CS.Engine.ParticleSystemSortMode.OldestInFront
    ps:Play()
  )");
  EXPECT_FALSE(ps.main.loop) << "written through the module view";
  // Two numbers passed to MinMaxCurve must select the random range, not a constant or a curve.
  EXPECT_EQ(ps.main.startSpeed.mode, ParticleSystemCurveMode::TwoConstants);
  EXPECT_EQ(ps.main.simulationSpace, ParticleSystemSimulationSpace::World);
  ASSERT_EQ(ps.emission.bursts.size(), 1u);
  EXPECT_EQ(ps.emission.bursts[0].count.constant(), 20);
  EXPECT_EQ(ps.shape.shapeType, ParticleSystemShapeType::Circle);
  EXPECT_TRUE(ps.colorOverLifetime.enabled);
  // The burst fires at 0.1 s and its particles live 0.5 s, so at 0.2 s all 20 are alive and the 1
  // s duration is still running.
  Frames(12);  // 0.2 s
  // A separate chunk looks the system up again, since the first one's locals are gone, and reads
  // the values back the opposite way, from C++ to Lua.
  auto got = env->DoString(R"(
    local ps = CS.Engine.GameObject.Find("fx"):GetComponent(typeof(CS.Engine.ParticleSystem))
    return ps.particleCount, ps.isPlaying, ps.emission.burstCount, ps.main.duration
  )");
  EXPECT_EQ(got.at(0).As<int>(), 20);
  EXPECT_TRUE(got.at(1).As<bool>());
  EXPECT_EQ(got.at(2).As<int>(), 1);
  EXPECT_EQ(got.at(3).As<float>(), 1);
  env->DoString(R"(
    local ps = CS.Engine.GameObject.Find("fx"):GetComponent(typeof(CS.Engine.ParticleSystem))
    ps:Stop(true, CS.Engine.ParticleSystemStopBehavior.StopEmittingAndClear)
  )");
  EXPECT_EQ(ps.particleCount(), 0);
  // Catches errors that were logged without failing DoString.
  EXPECT_EQ(CountLog(LogType::Error) + CountLog(LogType::Exception), 0u);
}

// Takes the module view before destroying the object, so the failure comes from the write through
// a stale view and not from looking up the module. pcall turns the error into values that the test
// can read.
TEST_F(ParticlesBindingsTest, AModuleOfADestroyedSystemRaises) {
  GameObject::Create("fx").AddComponent<ParticleSystem>();
  auto result = env->DoString(R"(
    local ps = CS.Engine.GameObject.Find("fx"):GetComponent(typeof(CS.Engine.ParticleSystem))
    local main = ps.main
    CS.Engine.Object.DestroyImmediate(ps.gameObject)
    local ok, err = pcall(function() main.duration = 3 end)
    return ok, tostring(err)
  )");
  EXPECT_FALSE(result.at(0).As<bool>());
  // The message has to name the cause; any other Lua error would also make pcall return false.
  EXPECT_NE(result.at(1).As<std::string>().find("destroyed"), std::string::npos) << result.at(1).As<std::string>();
}

// The three vertices hang on bone 0 with full weight and an identity bind pose, so skinning
// reduces to the bone's own transform. Body stays at the origin, which keeps mesh space and world
// space equal.
TEST_F(ParticlesBindingsTest, BonesSetFromAScriptBendTheMesh) {
  GameObject& go = GameObject::Create("body");
  GameObject::Create("bone");
  go.AddComponent<SkinnedMeshRenderer>();
  // Returns the baked x of vertex 0, the right edge of the bounds, the number of bones, and x and
  // z of a point sent through a matrix times its inverse.
  auto got = env->DoString(R"(
    local body = CS.Engine.GameObject.Find("body")
    local bone = CS.Engine.GameObject.Find("bone").transform
    local r = body:GetComponent(typeof(CS.Engine.SkinnedMeshRenderer))
    local mesh = CS.Engine.Mesh()
    mesh.vertices = { CS.Engine.Vector3(1, 0, 0), CS.Engine.Vector3(0, 1, 0), CS.Engine.Vector3(0, 0, 0) }
    mesh.triangles = { 0, 1, 2 }
    local w = CS.Engine.BoneWeight()
    w.boneIndex0 = 0
    w.weight0 = 1
    mesh.boneWeights = { w, w, w }
    mesh.bindposes = { CS.Engine.Matrix4x4.identity }
    r.sharedMesh = mesh
    r.bones = { bone }
    r.rootBone = bone
    bone.position = CS.Engine.Vector3(5, 0, 0)
    local baked = CS.Engine.Mesh()
    r:BakeMesh(baked)
    local m = CS.Engine.Matrix4x4.TRS(CS.Engine.Vector3(1, 2, 3), CS.Engine.Quaternion.identity, CS.Engine.Vector3(1, 1, 1))
    local p = (m * m.inverse):MultiplyPoint3x4(CS.Engine.Vector3(4, 5, 6))
    return baked.vertices[0].x, r.bounds.center.x + r.bounds.extents.x, #r.bones, p.x, p.z
  )");
  // The vertex at x 1 follows the bone to x 5 and lands at 6. The other two end at x 5, so 6 is
  // the right edge of the bounds as well.
  EXPECT_FLOAT_EQ(got.at(0).As<float>(), 6) << "vertex 0 moved with its bone";
  EXPECT_FLOAT_EQ(got.at(1).As<float>(), 6);
  EXPECT_EQ(got.at(2).As<int>(), 1);
  // A matrix times its inverse is the identity, so (4, 5, 6) must come back unchanged up to
  // rounding.
  EXPECT_NEAR(got.at(3).As<float>(), 4, 1e-5f);
  EXPECT_NEAR(got.at(4).As<float>(), 6, 1e-5f);
}

}  // namespace
