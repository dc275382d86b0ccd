// Sliced bodies in headless scenes over the real physics module, cut from Lua outside any frame: the
// result, the objects left, their outlines and holes, the mesh each renders (its triangles cover the
// outline minus the holes) and a rendered frame (holes show the background, pieces the texture that
// lay under them).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/AQBody.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQManager.h"
#include "GameEngine/Modules/External/Aqualoom2D/Fixtures/AQFixtureChainShape.h"
#include "GameEngine/Modules/External/MathLib/Geometric.h"
#include "GameEngine/Modules/External/Slicer2D/SliceManager.h"
#include "GameEngine/Modules/External/Slicer2D/SliceMeshRenderer.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2D.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2DTypes.h"
#include "Platform/Assets/Material.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Core/LayerMask.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/MeshFilter.h"
#include "Platform/Graphics/MeshRenderer.h"
#include "Platform/Input/PolygonCollider2D.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Render/Renderer.h"
#include "tests/GameEngine/Modules/External/Aqualoom2D/PhysicsFixture.h"

namespace {

using Engine::GameObject;
using Engine::Vector3;
using Lumeko::Modules::External::MathLib::Geometric;
using Lumeko::Modules::External::Slice2D::SliceManager;
using Lumeko::Modules::External::Slice2D::SliceMeshRenderer;
using Lumeko::Modules::External::Slice2D::Slicer2D;
using Polygon = std::vector<Vector3>;

Polygon Box(float x0, float y0, float x1, float y1) { return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}}; }

using PhysicsTest::Pixel;
// The texture's quadrants around the plate's centre: top-left red, top-right green, bottom-left blue,
// bottom-right yellow.
Pixel Quadrant(float x, float y) {
  if (y >= 0) return x < 0 ? Pixel{255, 0, 0} : Pixel{0, 255, 0};
  return x < 0 ? Pixel{0, 0, 255} : Pixel{255, 255, 0};
}

std::string Lua(const Polygon& p) {
  std::ostringstream out;
  out << "{";
  for (const Vector3& v : p) out << "V(" << v.x << "," << v.y << ",0),";
  out << "}";
  return out.str();
}

class SlicerScene : public PhysicsTest::PhysicsFixture {
 protected:
  static constexpr int kSize = 200;  // screen pixels each way: 40 to a world unit

  void SetUp() override {
    PhysicsFixture::SetUp();
    Engine::RegisterCoreBindings();
    Lumeko::Modules::External::Slice2D::RegisterTypes();
    Engine::Screen::SetResolution(kSize, kSize);
    // 400 x 400 pixels: 4 x 4 world units, the plate's size.
    std::vector<std::uint8_t> rgba;
    for (int row = 0; row < 400; ++row)
      for (int col = 0; col < 400; ++col) {
        Pixel p = Quadrant(col < 200 ? -1.0f : 1.0f, row < 200 ? 1.0f : -1.0f);  // rows top to bottom
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g),
                                 static_cast<std::uint8_t>(p.b), 255});
      }
    texture = std::make_shared<Engine::Assets::Texture2D>("plate", 400, 400, std::move(rgba));
    material = std::make_shared<Engine::Material>(Engine::Shader::Find("Sprites/Default"));
  }
  void TearDown() override {
    env.reset();
    Engine::Render::Renderer::Stop();
    PhysicsFixture::TearDown();
  }

  // The scene, and the frame where its slicers start (register and render).
  void Build(std::function<void()> fill) {
    Scene(std::move(fill));
    loop->RunFrame(0);
  }
  // A static 4 x 4 plate centred at `at`, with holes in its local space.
  GameObject& Plate(const std::string& name, Vector3 at, int layer = 0, const std::vector<Polygon>& holes = {},
                    bool withTexture = true) {
    GameObject& go = Object(name, at);
    go.SetLayer(layer);
    go.AddComponent<AQBody>();
    for (const Polygon& outline : [&] {
           std::vector<Polygon> all{Box(-2, -2, 2, 2)};
           all.insert(all.end(), holes.begin(), holes.end());
           return all;
         }()) {
      auto& f = go.AddComponent<AQFixtureChainShape>();
      f.IsLoop = true;
      f.IsEdge = true;
      f.DefinePoints(outline);
    }
    go.AddComponent<Engine::MeshFilter>();
    go.AddComponent<Engine::MeshRenderer>().SetSharedMaterial(material);
    if (withTexture) go.AddComponent<Slicer2D>().mainTexture = texture;
    else go.AddComponent<Slicer2D>();
    return go;
  }
  void Manager() {
    GameObject& m = Object("Manager");
    m.AddComponent<AQManager>();
    m.AddComponent<SliceManager>();
  }
  void Camera() {
    GameObject& cam = Object("Main Camera", {0, 0, -10});
    cam.SetTag("MainCamera");
    auto& camera = cam.AddComponent<Engine::Camera>();
    camera.clearFlags = Engine::CameraClearFlags::SolidColor;
    camera.backgroundColor = Engine::Color(0, 0, 0, 1);
    camera.orthographicSize = 2.5f;
  }
  // The manager's Slice from a script, outside any frame.
  bool Cut(const Polygon& clip, const std::string& mask = "\"Default\"") {
    if (!env) env = std::make_unique<Engine::Lua::LuaEnv>();
    auto r = env->DoString("local S = CS.Lumeko.Modules.External.Slice2D; local V = CS.Engine.Vector3\n"
                           "local m = CS.Engine.GameObject.Find('Manager'):GetComponent(typeof(S.SliceManager))\n"
                           "return m:Slice(" + Lua(clip) + ", " + mask + ")");
    return r.at(0).As<bool>();
  }

  static std::vector<Slicer2D*> Bodies() { return Engine::Object::FindObjectsOfType<Slicer2D>(); }
  static float Area(const Polygon& p) { return Geometric::PolyArea(p); }
  // The mesh's triangle areas, in the object's frame (no body here is scaled).
  static float MeshArea(const Engine::Mesh& m) {
    float sum = 0;
    for (std::size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
      const Vector3 &a = m.vertices[m.triangles[i]], &b = m.vertices[m.triangles[i + 1]], &c = m.vertices[m.triangles[i + 2]];
      sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return sum;
  }
  std::vector<Pixel> Frame() {
    EXPECT_TRUE(Engine::Render::Renderer::Start());
    EXPECT_TRUE(Engine::Render::Renderer::RenderFrame());
    return PhysicsTest::ScreenPixels(kSize);
  }
  static Pixel At(const std::vector<Pixel>& px, float x, float y) {
    Vector3 s = Engine::Camera::main()->WorldToScreenPoint({x, y, 0});
    int sx = std::clamp(static_cast<int>(std::floor(s.x)), 0, kSize - 1);
    int sy = std::clamp(static_cast<int>(std::floor(s.y)), 0, kSize - 1);
    return px[static_cast<std::size_t>(sy) * kSize + sx];
  }
  static bool Near(Pixel a, Pixel b) { return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8; }

  std::shared_ptr<Engine::Assets::Texture2D> texture;
  std::shared_ptr<Engine::Material> material;
  std::unique_ptr<Engine::Lua::LuaEnv> env;
};

struct Point {
  float x, y;
};
struct SceneCase {
  const char* name;
  std::vector<Polygon> oldHoles;  // in the plate's frame (it sits at the origin)
  std::vector<Polygon> clips;     // cut one after the other
  std::vector<bool> results;
  std::vector<float> outlines;  // outer outline areas of the bodies left, sorted
  std::vector<float> holes;     // hole areas over all bodies, sorted
  std::vector<Point> background;  // where the frame shows no body
  std::vector<Point> material;    // where it shows the texture that lay there
};

TEST_F(SlicerScene, CutsLeaveTheRightBodiesOutlinesMeshesAndPixels) {
  const Polygon strip = Box(-0.5f, -3, 0.5f, 3);
  const SceneCase cases[] = {
      {"a clip that misses changes nothing", {}, {Box(3, 3, 4, 4)}, {false}, {16}, {}, {}, {{-1, 1}, {1, -1}}},
      {"a covering clip deletes the body", {}, {Box(-3, -3, 3, 3)}, {false}, {}, {}, {{0, 0}, {-1, 1}, {1.5f, -1.5f}}, {}},
      {"a clip across makes two bodies", {}, {strip}, {true}, {6, 6}, {}, {{0, 0}, {0, 1.5f}},
       {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}, {-0.7f, 0}, {0.7f, 0}}},
      {"a clip inside punches a hole", {}, {Box(-0.5f, -0.5f, 0.5f, 0.5f)}, {true}, {16}, {1}, {{0, 0}, {0.3f, -0.3f}},
       {{-1, 1}, {1, -1}, {0.8f, 0}}},
      {"a clip of 0.25 or less makes no hole", {}, {Box(-0.2f, -0.2f, 0.2f, 0.2f)}, {true}, {16}, {}, {}, {{0.1f, 0.1f}}},
      {"two overlapping clips merge into one hole", {}, {Box(-1, -0.5f, 0.2f, 0.5f), Box(-0.2f, -0.4f, 1, 0.6f)},
       {true, true}, {16}, {2.04f}, {{-0.6f, 0}, {0, 0}, {0.6f, 0}}, {{0, 1}, {0, -1}}},
      // The U's arms reach into the old hole: together they enclose a patch of material, freed as a body.
      {"a U-shaped clip into a hole frees the patch",
       {Box(-1, 0.5f, 1, 1)},
       {{{-0.8f, -1, 0}, {0.8f, -1, 0}, {0.8f, 0.75f, 0}, {0.4f, 0.75f, 0}, {0.4f, -0.6f, 0}, {-0.4f, -0.6f, 0},
         {-0.4f, 0.75f, 0}, {-0.8f, 0.75f, 0}}},
       {true}, {0.88f, 16}, {3.4f},  // the merged hole's outline takes in the patch
       {{-0.6f, 0}, {0.6f, 0}, {0, 0.8f}, {0, -0.8f}}, {{0, 0}, {-0.2f, -0.3f}, {1.5f, 0}}},
      {"a piece keeps the old hole inside it", {Box(-1.6f, -0.4f, -0.9f, 0.4f)}, {strip}, {true}, {6, 6}, {0.56f},
       {{-1.25f, 0}, {0, 0}}, {{-1.8f, 0}, {-0.7f, 0.3f}, {1, 1}}},
      {"a hole across the cut bites into both pieces", {Box(-0.7f, -0.4f, 0.7f, 0.4f)}, {Box(-0.2f, -3, 0.2f, 3)},
       {true}, {6.8f, 6.8f}, {}, {{-0.5f, 0}, {0.5f, 0}, {0, 1}}, {{-1, 0}, {1, 0}, {-0.5f, 0.6f}}},
      // Clips without area cut nothing away: traced as they are, a line across the plate made pieces of
      // 4 and 18 out of its 16.
      {"an empty clip", {}, {{}}, {false}, {16}, {}, {}, {{0, 0}}},
      {"a clip of two points", {}, {{{-3, 0, 0}, {3, 0, 0}}}, {false}, {16}, {}, {}, {{0, 0.5f}, {0, -0.5f}}},
      {"a clip on one line", {}, {{{-3, 0, 0}, {0, 0, 0}, {3, 0, 0}}}, {false}, {16}, {}, {}, {{0, 0.5f}}},
  };
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.name);
    Build([&] {
      Manager();
      Camera();
      Plate("Plate", {}, 0, c.oldHoles);
    });
    ASSERT_EQ(Bodies().size(), 1u);
    for (std::size_t i = 0; i < c.clips.size(); ++i) {
      bool got = Cut(c.clips[i]);
      if (i < c.results.size()) {
        EXPECT_EQ(got, c.results[i]) << "clip " << i;
      }
    }
    loop->RunFrame(0);  // new pieces register and render on their first frame

    std::vector<float> outlines, holes;
    for (Slicer2D* s : Bodies()) {
      ASSERT_FALSE(s->fixtures.empty());
      float outline = Area(Slicer2D::PointsOf(s->fixtures[0])), cut = 0;
      outlines.push_back(outline);
      for (std::size_t i = 1; i < s->fixtures.size(); ++i) {
        holes.push_back(Area(Slicer2D::PointsOf(s->fixtures[i])));
        cut += holes.back();
      }
      auto* filter = s->GetComponent<Engine::MeshFilter>();
      ASSERT_TRUE(filter && filter->sharedMesh());
      EXPECT_NEAR(MeshArea(*filter->sharedMesh()), outline - cut, 1e-3) << s->name();
      auto* collider = s->GetComponent<Engine::PolygonCollider2D>();
      ASSERT_NE(collider, nullptr);
      EXPECT_TRUE(collider->isTrigger);
      EXPECT_EQ(collider->pathCount(), static_cast<int>(s->fixtures.size()));
      EXPECT_NE(s->GetComponent<SliceMeshRenderer>(), nullptr);
    }
    std::sort(outlines.begin(), outlines.end());
    std::sort(holes.begin(), holes.end());
    ASSERT_EQ(outlines.size(), c.outlines.size());
    for (std::size_t i = 0; i < outlines.size(); ++i) EXPECT_NEAR(outlines[i], c.outlines[i], 1e-3) << "outline " << i;
    ASSERT_EQ(holes.size(), c.holes.size());
    for (std::size_t i = 0; i < holes.size(); ++i) EXPECT_NEAR(holes[i], c.holes[i], 1e-3) << "hole " << i;
    // Every body but the sliced one is new and registered under its layer.
    SliceManager* m = GameObject::Find("Manager")->GetComponent<SliceManager>();
    EXPECT_EQ(m->slicerDic["Default"].size(), Bodies().size());

    std::vector<Pixel> px = Frame();
    for (Point p : c.background) {
      Pixel got = At(px, p.x, p.y);
      EXPECT_TRUE(Near(got, {0, 0, 0})) << "background at " << p.x << ", " << p.y << ": " << got.r << " " << got.g << " " << got.b;
    }
    for (Point p : c.material) {
      Pixel got = At(px, p.x, p.y), want = Quadrant(p.x, p.y);
      EXPECT_TRUE(Near(got, want)) << "texture at " << p.x << ", " << p.y << ": " << got.r << " " << got.g << " " << got.b;
    }
    Engine::SceneManagement::SceneManager::Reset();
    env.reset();
  }
}

// One pass over two layers: the covering clip deletes the first slicer of "Default" while its group is
// walked; the next slicer of that group and the one of "Water" are still cut; the deleted one leaves the
// group once the pass is over.
TEST_F(SlicerScene, AMaskOverSeveralLayersSurvivesASlicerDeletedMidPass) {
  Build([&] {
    Manager();
    Plate("A", {-5, 0, 0});
    Plate("B", {5, 0, 0});
    Plate("C", {4, 0, 0}, 4);  // "Water"
  });
  SliceManager* m = GameObject::Find("Manager")->GetComponent<SliceManager>();
  Engine::Handle<Slicer2D> a(GameObject::Find("A")->GetComponent<Slicer2D>());
  ASSERT_EQ(m->slicerDic["Default"].size(), 2u);
  ASSERT_EQ(m->slicerDic["Water"].size(), 1u);
  EXPECT_TRUE(Cut(Box(-8, -3, 5, 3), std::to_string((1 << 0) | (1 << 4))));
  // Outside a frame the deleted objects are gone at once: handles read null.
  EXPECT_EQ(GameObject::Find("A"), nullptr);
  EXPECT_EQ(a.Get(), nullptr);
  ASSERT_EQ(m->slicerDic["Default"].size(), 1u);
  EXPECT_EQ(m->slicerDic["Default"][0].Get(), GameObject::Find("B")->GetComponent<Slicer2D>());
  EXPECT_TRUE(m->removeDic["Default"].empty());
  auto* b = GameObject::Find("B")->GetComponent<Slicer2D>();
  auto* c = GameObject::Find("C")->GetComponent<Slicer2D>();
  EXPECT_NEAR(Area(Slicer2D::PointsOf(b->fixtures[0])), 8, 1e-3);
  EXPECT_NEAR(Area(Slicer2D::PointsOf(c->fixtures[0])), 4, 1e-3);
  // Scripts read the groups and a slicer's members.
  auto r = env->DoString(R"(
    local S = CS.Lumeko.Modules.External.Slice2D
    local m = CS.Engine.GameObject.Find('Manager'):GetComponent(typeof(S.SliceManager))
    local b = CS.Engine.GameObject.Find('B'):GetComponent(typeof(S.Slicer2D))
    return #m.slicerDic["Default"], b.layerMask, b.disposed, #b.fixtures, b.renderer ~= nil
  )");
  EXPECT_EQ(r[0].As<int>(), 1);
  EXPECT_EQ(r[1].As<std::string>(), "Default");
  EXPECT_FALSE(r[2].As<bool>());
  EXPECT_EQ(r[3].As<int>(), 1);
  EXPECT_TRUE(r[4].As<bool>());
  // A name without a group, and a layer bit without slicers, cut nothing.
  EXPECT_FALSE(Cut(Box(-8, -3, 8, 3), "\"Nobody\""));
  EXPECT_FALSE(Cut(Box(-8, -3, 8, 3), std::to_string(1 << 1)));
  EXPECT_NE(GameObject::Find("B"), nullptr);
}

TEST_F(SlicerScene, ASlicerWithoutChainFixtureOrManagerIsNeitherRegisteredNorRendered) {
  Build([&] {
    Manager();
    GameObject& go = Object("Bare");
    go.AddComponent<AQBody>();
    go.AddComponent<Slicer2D>();
  });
  EXPECT_TRUE(Logged("Slicer2D on 'Bare' has no chain fixture"));
  EXPECT_EQ(GameObject::Find("Bare")->GetComponent<SliceMeshRenderer>(), nullptr);
  EXPECT_TRUE(GameObject::Find("Manager")->GetComponent<SliceManager>()->slicerDic.empty());
  Engine::SceneManagement::SceneManager::Reset();

  Build([&] { Plate("Alone", {}); });
  EXPECT_TRUE(Logged("Slicer2D on 'Alone' finds no SliceManager in the scene"));
  EXPECT_EQ(GameObject::Find("Alone")->GetComponent<SliceMeshRenderer>(), nullptr);
}

TEST_F(SlicerScene, ASlicerWithoutTextureRendersUntexturedAndASecondManagerIsReported) {
  Build([&] {
    Manager();
    Object("Second").AddComponent<SliceManager>();
    Plate("Plain", {}, 0, {}, false);
  });
  EXPECT_TRUE(Logged("There is more than one SliceManager in your scene. There can be only one!"));
  EXPECT_TRUE(Logged("SliceMeshRenderer on 'Plain': the slicer has no texture"));
  EXPECT_TRUE(Cut(Box(-0.5f, -3, 0.5f, 3)));
  loop->RunFrame(0);
  for (Slicer2D* s : Bodies()) {
    const auto& mesh = s->GetComponent<Engine::MeshFilter>()->sharedMesh();
    ASSERT_TRUE(mesh);
    EXPECT_NEAR(MeshArea(*mesh), 6, 1e-3);
    EXPECT_TRUE(mesh->uv.empty());
  }
}

}  // namespace
