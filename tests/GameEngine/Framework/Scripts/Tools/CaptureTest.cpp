// Captures through the real renderer, their files decoded by libpng and libjpeg-turbo; the model
// camera's placement and the layer ray cast.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <filesystem>

#include "GameEngine/Framework/Scripts/Tools/PhysicsTool.h"
#include "GameEngine/Framework/Scripts/Tools/RenderCameraTool.h"
#include "GameEngine/Framework/Scripts/Tools/Screenshot.h"
#include "GameEngine/Framework/Scripts/Tools/ScreenshotTool.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Input/Input.h"
#include "Platform/Render/Renderer.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

using namespace Engine;
using namespace Lumeko::Framework::Tools;
namespace fs = std::filesystem;

namespace {

// Drives the capture tools, the layer ray cast and the model camera against small scenes whose
// pixel positions can be worked out by hand. A capture test sets the resolution, adds a camera and
// solid-colour sprites, takes the picture into a temporary folder and decodes the written file to
// compare its size and single pixels. Full-screen and JPEG captures finish only when frames are
// run, whereas an object capture is complete when its call returns. The fixture keeps the renderer
// running for the length of each test.
std::shared_ptr<Assets::Texture2D> Solid(int w, int h, Color c) {
  auto t = std::make_shared<Assets::Texture2D>(w, h, TextureFormat::RGBA32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) t->SetPixel(x, y, c);
  t->Apply();
  return t;
}

// Pixels are packed as three bytes each, row after row with no padding, so 320x200 needs 192000
// bytes. The size stays 0x0 when the header is not accepted.
struct Jpeg {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};
Jpeg DecodeJpeg(const std::string& bytes) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  Jpeg out;
  if (jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK) {
    // Set between reading the header, which fills in the defaults, and starting, which fixes the
    // output size and format.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    out.width = static_cast<int>(d.output_width);
    out.height = static_cast<int>(d.output_height);
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    // libjpeg advances output_scanline itself, so it serves as both loop counter and row index: at
    // 320 wide, row 2 starts at byte 2 * 320 * 3 = 1920.
    while (d.output_scanline < d.output_height) {
      unsigned char* row = &out.rgb[static_cast<std::size_t>(d.output_scanline) * out.width * 3];
      jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
  }
  jpeg_destroy_decompress(&d);
  return out;
}

// The renderer lives inside the engine's lifetime: it starts after the base set-up and stops
// before the base tear-down. Resetting the input clears the mouse position that the ray cast test
// sets.
class CaptureTest : public Lumeko::Testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    ASSERT_TRUE(Render::Renderer::Start());
  }
  void TearDown() override {
    Render::Renderer::Stop();
    Input::Reset();
    EngineFixture::TearDown();
  }
  // size is half the visible height, so a unit covers screen height / (2 * size) pixels: 1080 /
  // 10.8 = 100 in the full-scene test and 200 / 2 = 100 in the object test.
  Camera& MainCamera(float size, Color background) {
    GameObject& go = GameObject::Create("Main Camera");
    go.SetTag("MainCamera");
    auto& cam = go.AddComponent<Camera>();
    cam.orthographicSize = size;
    cam.backgroundColor = background;
    cam.transform()->SetPosition({0, 0, -10});
    return cam;
  }
  // A 1x1-unit red sprite (100x100 texture) at (x, y).
  GameObject& SpriteAt(const std::string& name, float x, float y, Transform* parent = nullptr) {
    GameObject& go = GameObject::Create(name);
    // The parent is set first, so x and y are then taken relative to it.
    if (parent) go.transform()->SetParent(parent, false);
    go.transform()->SetLocalPosition({x, y, 0});
    go.AddComponent<SpriteRenderer>().SetSprite(std::make_shared<Sprite>("red", Solid(100, 100, Color(1, 0, 0, 1))));
    return go;
  }
  Lumeko::Tests::TempDir tmp{"lumeko-capture"};
};

TEST_F(CaptureTest, FullSceneIsAWholeScreenPng) {
  Screen::SetResolution(1920, 1080);
  MainCamera(5.4f, Color(0, 0, 1, 1));
  SpriteAt("left", -9, 0);  // 100 pixels a unit: pixels 0..100 around x = 60
  std::string path = (tmp.Path() / "shots" / "full.png").string();
  std::string called;
  // called is captured by reference and written during a later frame, so it has to stay alive
  // through the Frames call.
  Screenshot::ShotFullScene(path, Screenshot::Callback([&](std::string p) { called = p; }));
  EXPECT_EQ(called, "") << "the capture waits for the end of the frame";
  Frames(1);
  EXPECT_EQ(called, path);
  auto png = Assets::Texture2D::FromPng("full", Lumeko::Tests::ReadFileText(path));
  ASSERT_EQ(png->width(), 1920);
  ASSERT_EQ(png->height(), 1080);
  // World x -9 lands at 960 - 900 = pixel 60, the middle of the sprite; pixel 1000 is 0.4 units
  // right of the centre, where only the background shows.
  EXPECT_EQ(png->GetPixel(60, 540), Color(1, 0, 0, 1));
  EXPECT_EQ(png->GetPixel(1000, 540), Color(0, 0, 1, 1));
}

TEST_F(CaptureTest, JpegCaptureDecodesAtTheScreenSize) {
  Screen::SetResolution(320, 200);
  MainCamera(1, Color(0, 1, 0, 1));
  std::string path = (tmp.Path() / "photo.jpg").string();
  bool called = false;
  ScreenshotTool::CaptureImage(path, ScreenshotTool::Callback([&](std::string) { called = true; }));
  Frames(4);
  EXPECT_TRUE(called);
  Jpeg j = DecodeJpeg(Lumeko::Tests::ReadFileText(path));
  ASSERT_EQ(j.width, 320);
  ASSERT_EQ(j.height, 200);
  // These are the red and green bytes of the first pixel. JPEG is lossy, so the pure 0 and 255 may
  // each drift by up to 15.
  EXPECT_LT(j.rgb[0], 16);
  EXPECT_GT(j.rgb[1], 239) << "green within the encoder's loss";
}

TEST_F(CaptureTest, ShotGoWritesTheVisiblePartWithDeepSprites) {
  Screen::SetResolution(400, 200);
  MainCamera(1, Color(0, 0, 0, 1));  // 100 pixels a unit; x from -2 to 2
  GameObject& root = GameObject::Create("piece");
  GameObject& child = GameObject::Create("arm");
  child.transform()->SetParent(root.transform(), false);
  // The visible sprites are the grandchildren; one lies half off the right edge.
  SpriteAt("hand", 1, 0, child.transform());
  SpriteAt("finger", 2, 0, child.transform());
  SpriteAt("elsewhere", -1.5f, 0);  // not part of the object: left out of the picture
  Frames(1);
  std::string path = (tmp.Path() / "go.png").string();
  bool called = false;
  Screenshot::ShotGo(path, &root, Screenshot::Callback([&](std::string) { called = true; }));
  // No frame has run since the call, so ShotGo must have called back before returning, unlike the
  // full-scene capture.
  EXPECT_TRUE(called);
  auto png = Assets::Texture2D::FromPng("go", Lumeko::Tests::ReadFileText(path));
  // From x 0.5 (250 px) to the screen's edge (400 px, clamped); y -0.5..0.5 (50..150 px).
  ASSERT_EQ(png->width(), 150);
  ASSERT_EQ(png->height(), 100);
  // Picture pixel 10 is screen pixel 260, x 0.6, inside the hand; picture pixel 140 is screen
  // pixel 390, x 1.9, inside the visible half of the finger.
  EXPECT_EQ(png->GetPixel(10, 50), Color(1, 0, 0, 1)) << "the grandchildren's sprites are drawn";
  EXPECT_EQ(png->GetPixel(140, 50), Color(1, 0, 0, 1));
  EXPECT_EQ(GameObject::Find("piece(Clone)"), nullptr) << "the copies are gone";
  // Only the main camera is left, so a camera made for the picture must already be gone without
  // waiting for a frame.
  EXPECT_EQ(Object::FindObjectsOfType<Camera>().size(), 1u);
}

TEST_F(CaptureTest, EmptyRectanglesAndUnwritableFoldersStillCallBack) {
  Screen::SetResolution(100, 100);
  MainCamera(1, Color(0, 0, 0, 1));
  GameObject& nothing = GameObject::Create("nothing");
  std::string path = (tmp.Path() / "none.png").string();
  int calls = 0;
  Screenshot::ShotGo(path, &nothing, Screenshot::Callback([&](std::string) { ++calls; }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(CountLog(LogType::Warning, "covers no part of the screen"), 1u);
  // A plain file takes the folder's name, so the folder cannot be created and the write has to
  // fail. The callback is still due, which brings the count to 2.
  Lumeko::Tests::WriteFile(tmp.Path() / "blocker", "a file where a folder should be");
  std::string blocked = (tmp.Path() / "blocker" / "shot.png").string();
  Screenshot::ShotFullScene(blocked, Screenshot::Callback([&](std::string) { ++calls; }));
  Frames(1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(CountLog(LogType::Error, "SafeWriteAllBytes failed! path = " + blocked), 1u);
}

TEST_F(CaptureTest, RayCastLayerHitsOnlyItsLayerWithinTheDistance) {
  Screen::SetResolution(200, 200);
  MainCamera(1, Color(0, 0, 0, 1));
  auto box = [](const char* name, int layer, float z) {
    GameObject& go = GameObject::Create(name);
    go.SetLayer(layer);
    go.transform()->SetPosition({0, 0, z});
    go.AddComponent<BoxCollider>();
    return &go;
  };
  // This box is nearer on the same line, so hitting the target behind it shows that other layers
  // are passed over and do not block the ray.
  box("near-other-layer", 3, 0);
  GameObject* target = box("on-8", 8, 20);
  box("on-8-too-far", 8, 200);
  Input::SetMousePosition({100, 100, 0});
  auto hit = PhysicsTool::RayCastLayer(100, 8);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject(), target);
  // The box's face is at z 20 - 0.5 = 19.5, which is 29.5 from the camera at z -10; the ray starts
  // 0.3 further on, at the near plane, leaving 29.2. That is also why a reach of 20 misses.
  EXPECT_NEAR(hit->distance, 29.2f, 1e-3f) << "from the near plane to the box's face";
  EXPECT_FALSE(PhysicsTool::RayCastLayer(20, 8)) << "out of reach";
  EXPECT_TRUE(PhysicsTool::RayCastLayer(100, 8 + 32)) << "the layer is taken modulo 32";
}

TEST_F(CaptureTest, ModelCameraFacesItsTarget) {
  Camera* cam = RenderCameraTool::CreateCamera(static_cast<int>(CameraClearFlags::SolidColor), 1 << 5);
  EXPECT_EQ(cam->gameObject()->name(), "ModelCamera");
  EXPECT_EQ(cam->fieldOfView, 10);
  auto tool = RenderCameraTool::CreateRender(cam, 64, 32, 24, 0);
  EXPECT_EQ(cam->targetTexture, tool->renderTexture);
  GameObject& model = GameObject::Create("model");
  model.transform()->SetPosition({3, 0, 0});
  tool->SetTarget(&model);
  EXPECT_EQ(cam->transform()->parent(), model.transform());
  // The camera sits at an offset of (0, 0.55, 7) from the model at x 3. Being on the positive z
  // side, it has to look along -z to see the model.
  EXPECT_EQ(cam->transform()->position(), Vector3(3, 0.55f, 7));
  EXPECT_NEAR(cam->transform()->forward().z, -1, 1e-5f) << "turned 180 degrees to face the model";
  // The handle is read only after a frame has let the destruction complete. The raw pointer cam
  // must not be used from here on.
  tool->Destroy();
  Frames(1);
  EXPECT_EQ(tool->renderCamera.Get(), nullptr);
}

}  // namespace
