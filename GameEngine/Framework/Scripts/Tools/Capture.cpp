// Screen and object captures, the JPEG capture and the media scanner request.
#include <algorithm>
#include <cmath>

#include "GameEngine/Framework/Scripts/Base/Tools/CoroutineTool.h"
#include "GameEngine/Framework/Scripts/Tools/Screenshot.h"
#include "GameEngine/Framework/Scripts/Tools/ScreenshotTool.h"
#include "GameEngine/Framework/Scripts/Utilities/GameUtility.h"
#include "Platform/Android/HostClass.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Graphics/Renderer.h"
#include "Platform/Log/Debug.h"
#include "Platform/Render/ImageConversion.h"

namespace Lumeko::Framework::Tools {

using Utilities::GameUtility;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

void Call(const Screenshot::Callback& callback, const std::string& path) {
  if (callback) callback(path);
}

// Path and callback are taken by value because the coroutine outlives the call that started it.
// The pixels are read only once the frame is drawn.
Engine::Routine FullScene(std::string path, Screenshot::Callback callback) {
  co_yield Engine::WaitForEndOfFrame{};
  int w = Engine::Screen::width(), h = Engine::Screen::height();
  Engine::Assets::Texture2D texture(w, h, Engine::TextureFormat::RGBA32, false);
  texture.ReadPixels(Engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
  texture.Apply();
  GameUtility::SafeWriteAllBytes(path, Bytes(Engine::Render::ImageConversion::EncodeToPNG(texture)));
  Call(callback, path);
}

// Spreads the work: pixels are read at the end of one frame, encoded and written in the next, and
// the callback runs at that frame's end. The texture is sized before the first wait.
Engine::Routine Jpeg(std::string path, ScreenshotTool::Callback callback) {
  int w = Engine::Screen::width(), h = Engine::Screen::height();
  auto texture = std::make_shared<Engine::Assets::Texture2D>(w, h, Engine::TextureFormat::RGB24, true);
  co_yield Engine::WaitForEndOfFrame{};
  texture->ReadPixels(Engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0, true);
  texture->Apply();
  co_yield Engine::Wait::NextFrame;
  GameUtility::SafeWriteAllBytes(path, Bytes(Engine::Render::ImageConversion::EncodeToJPG(*texture, 75)));
  co_yield Engine::WaitForEndOfFrame{};
  if (callback) callback(path);
}

void SetLayerDeep(Engine::GameObject& go, int layer) {
  go.SetLayer(layer);
  Engine::Transform* t = go.transform();
  for (std::size_t i = 0; i < t->childCount(); ++i) SetLayerDeep(*t->GetChild(i)->gameObject(), layer);
}

}  // namespace

// The class has no object of its own to run a coroutine, so the shared CoroutineTool instance
// hosts it.
void Screenshot::ShotFullScene(const std::string& filePath, const Callback& callback) {
  Base::Tools::CoroutineTool::Instance()->StartCoroutine(FullScene(filePath, callback));
}

Engine::Rect Screenshot::ObjectScreenRect(Engine::GameObject& root, float s, int W, int H) {
  std::vector<Engine::Renderer*> renderers;
  for (Engine::Renderer* r : root.GetComponentsInChildren<Engine::Renderer>())
    if (r->isActiveAndEnabled()) renderers.push_back(r);
  if (renderers.empty()) return {};
  Engine::Vector3 mean{};
  for (auto* r : renderers) mean += r->bounds().center;
  mean = mean / static_cast<float>(renderers.size());
  // Growth starts at the mean of the centres, a point already within the renderers' joint bounds.
  // Starting from a default box at the origin would stretch the result to it: objects at x = 10
  // and 20 would give a box reaching back to 0.
  Engine::Bounds b(mean, {});
  for (auto* r : renderers) b.Encapsulate(r->bounds());
  // Turns a world coordinate into a whole pixel. With a width of 1920 and s = 100, v = -2.5 gives
  // 710, while v = 12 gives 2160, clamped to 1920. An object wholly off one side has both edges
  // clamped to the same value, so its size is 0.
  auto map = [s](int half, float v, int limit) { return std::clamp(static_cast<int>(std::trunc(half + v * s)), 0, limit); };
  int left = map(W / 2, b.min().x, W), right = map(W / 2, b.max().x, W);
  int bottom = map(H / 2, b.min().y, H), top = map(H / 2, b.max().y, H);
  return {static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(right - left), static_cast<float>(top - bottom)};
}

void Screenshot::ShotGo(const std::string& filePath, Engine::GameObject* go, const Callback& callback) {
  Engine::Camera* main = Engine::Camera::main();
  // The callback still runs, so a script waiting for it goes on; the path it gets does not prove
  // that a file was written.
  if (!go || !main) {
    Engine::Debug::LogWarning(std::string("Screenshot.ShotGo: no ") + (go ? "main camera" : "object") + "; nothing written");
    Call(callback, filePath);
    return;
  }
  // Working on copies leaves the layer, culling mask and target of the scene's own objects
  // untouched.
  Engine::GameObject& cameraCopy = Engine::Object::Instantiate(*main->gameObject());
  Engine::GameObject& copy = Engine::Object::Instantiate(*go);
  // The whole copy on the capture layer: sprites deeper down belong to the picture as they size it.
  SetLayerDeep(copy, 31);
  Engine::Camera* camera = cameraCopy.GetComponent<Engine::Camera>();
  // Strips the camera copy down to its camera and transform, at once, because the render follows
  // in this same call.
  for (Engine::Component* c : cameraCopy.GetAllComponents())
    if (c != camera && c != cameraCopy.transform()) Engine::Object::DestroyImmediate(c);
  int W = Engine::Screen::width(), H = Engine::Screen::height();
  // Pixels per world unit: orthographicSize is half the view's height, so 1080 pixels at size 5.4
  // give 100.
  float s = camera ? H / (2 * camera->orthographicSize) : 0;
  Engine::Rect rect = ObjectScreenRect(copy, s, W, H);
  if (!camera || rect.width <= 0 || rect.height <= 0) {
    Engine::Debug::LogWarning("Screenshot.ShotGo: '" + go->name() + "' covers no part of the screen; no file written");
  } else {
    // The target is as large as the screen so that rect can address it in screen pixels; only the
    // picture is cut to the covered part.
    auto target = std::make_shared<Engine::RenderTexture>(W, H, 0);
    Engine::Assets::Texture2D picture(static_cast<int>(rect.width), static_cast<int>(rect.height), Engine::TextureFormat::RGBA32, false);
    camera->cullingMask = 1 << 31;
    camera->targetTexture = target;
    camera->Render();
    // ReadPixels reads the active render texture, so the target is made active for the read and
    // the former one put back for whatever draws next.
    auto previous = Engine::RenderTexture::active();
    Engine::RenderTexture::SetActive(target);
    picture.ReadPixels(rect, 0, 0);
    picture.Apply();
    Engine::RenderTexture::SetActive(previous);
    GameUtility::SafeWriteAllBytes(filePath, Bytes(Engine::Render::ImageConversion::EncodeToPNG(picture)));
  }
  // Reached with or without a picture, and before the callback, so the callback finds the scene
  // without the copies.
  Engine::Object::DestroyImmediate(&cameraCopy);
  Engine::Object::DestroyImmediate(&copy);
  Call(callback, filePath);
}

void ScreenshotTool::CaptureImage(const std::string& filePath, const Callback& callback) {
  Base::Tools::CoroutineTool::Instance()->StartCoroutine(Jpeg(filePath, callback));
}

void ScreenshotTool::RefreshPhoto(const std::string& path) {
  using namespace Engine::Android;
  auto player = HostClass::Find("com.lumeko.engine.EnginePlayer");
  auto scanner = HostClass::Find("android.media.MediaScannerConnection");
  if (!scanner) throw HostCallException("android.media.MediaScannerConnection is not on the host");
  // Only the scanner class is required. Without the player class an empty value is passed as the
  // activity.
  HostValue activity = player ? player->GetStatic("currentActivity", ResultKind::Object) : HostValue{};
  scanner->CallStatic("scanFile", {activity, std::vector<std::string>{path}, std::monostate{}, std::monostate{}});
}

}  // namespace Lumeko::Framework::Tools
