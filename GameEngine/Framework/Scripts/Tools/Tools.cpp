// The model camera, physics casts, permissions, the live camera picture and toasts.
#include <algorithm>
#include <stdexcept>

#include "GameEngine/Framework/Scripts/Base/Tools/CoroutineTool.h"
#include "GameEngine/Framework/Scripts/Tools/PhysicsTool.h"
#include "GameEngine/Framework/Scripts/Tools/RenderCameraTool.h"
#include "GameEngine/Framework/Scripts/Tools/ToastSystem.h"
#include "GameEngine/Framework/Scripts/Tools/UserAuthorizationTool.h"
#include "GameEngine/Framework/Scripts/Tools/WebCamTool.h"
#include "GameEngine/Framework/Scripts/Utilities/GameUtility.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Font/Text.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Input/Input.h"
#include "Platform/Log/Debug.h"
#include "Platform/Render/Graphics.h"
#include "Platform/Render/ImageConversion.h"
#include "Platform/Tween/TweenEngine.h"
#include "Platform/UI/AspectRatioFitter.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/RawImage.h"
#include "Platform/UI/RectTransform.h"

namespace Lumeko::Framework::Tools {

// ---- RenderCameraTool ------------------------------------------------------------------------------

Engine::Camera* RenderCameraTool::CreateCamera(int clearFlags, int layerMask) {
  Engine::GameObject& go = Engine::GameObject::Create("ModelCamera");
  auto& cam = go.AddComponent<Engine::Camera>();
  cam.clearFlags = static_cast<Engine::CameraClearFlags>(clearFlags);
  cam.cullingMask = layerMask;
  // Alpha 0 leaves the pixels around the model transparent when the clear flags fill with this
  // colour.
  cam.backgroundColor = Engine::Color(0, 0, 0, 0);
  cam.fieldOfView = 10;
  return &cam;
}

std::shared_ptr<RenderCameraTool> RenderCameraTool::CreateRender(Engine::Camera* camera, Engine::UI::RawImage* raw, int width,
                                                                 int height, int depth, int format) {
  // The image and the tool share one render texture, so what the camera draws appears in the image
  // without copying.
  auto tool = CreateRender(camera, width, height, depth, format);
  if (raw) raw->SetTexture(tool->renderTexture);
  return tool;
}

std::shared_ptr<RenderCameraTool> RenderCameraTool::CreateRender(Engine::Camera* camera, int width, int height, int depth, int format) {
  auto tool = std::make_shared<RenderCameraTool>();
  tool->renderCamera = camera;
  tool->renderTexture = std::make_shared<Engine::RenderTexture>(width, height, depth, static_cast<Engine::RenderTextureFormat>(format));
  // A null camera is accepted: the tool then holds a texture that nothing draws into yet.
  if (camera) camera->targetTexture = tool->renderTexture;
  return tool;
}

void RenderCameraTool::SetTarget(Engine::GameObject* go, std::optional<Engine::Vector3> pos, std::optional<Engine::Vector3> rot) {
  // Recorded even when the camera is gone or the object is null; in those cases the camera is not
  // moved.
  target = go;
  Engine::Camera* cam = renderCamera.Get();
  if (!cam || !go) return;
  Engine::Transform* t = cam->transform();
  // As a child, the camera follows the model's movement and is destroyed with it. By default it
  // sits 7 units along the model's z axis and 0.55 up, turned 180 degrees to look back at it.
  t->SetParent(go->transform(), false);
  t->SetLocalPosition(pos.value_or(TARGET_POS));
  t->SetLocalEulerAngles(rot.value_or(TARGET_ROT));
}

std::string RenderCameraTool::GetBytes() const { return GetBytes(renderTexture); }

std::string RenderCameraTool::GetBytes(const std::shared_ptr<Engine::RenderTexture>& texture) {
  if (!texture) return {};
  // Reading needs this texture to be active. The former one is restored before encoding, so
  // rendering elsewhere keeps its target.
  auto previous = Engine::RenderTexture::active();
  Engine::RenderTexture::SetActive(texture);
  Engine::Assets::Texture2D copy(texture->width(), texture->height(), Engine::TextureFormat::RGBA32, false);
  copy.ReadPixels(Engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())), 0, 0);
  copy.Apply();
  Engine::RenderTexture::SetActive(previous);
  return Engine::Render::ImageConversion::EncodeToPNG(copy);
}

std::shared_ptr<Engine::Texture> RenderCameraTool::TextureToTexture2D(const std::shared_ptr<Engine::Texture>& texture) {
  if (!texture) return nullptr;
  // ReadPixels takes its pixels from a render texture, so the source is first drawn into a
  // temporary one of the same size; this works for other kinds of texture too.
  auto temporary = Engine::RenderTexture::GetTemporary(texture->width(), texture->height(), 32);
  Engine::Graphics::Blit(texture, temporary);
  auto previous = Engine::RenderTexture::active();
  Engine::RenderTexture::SetActive(temporary);
  auto copy = std::make_shared<Engine::Assets::Texture2D>(texture->width(), texture->height(), Engine::TextureFormat::RGBA32, false);
  copy->ReadPixels(Engine::Rect(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())), 0, 0);
  copy->Apply();
  // Restored before the release, so the temporary is not left active after it goes back to the
  // pool.
  Engine::RenderTexture::SetActive(previous);
  Engine::RenderTexture::ReleaseTemporary(temporary);
  return copy;
}

std::string RenderCameraTool::GetBytes(const Engine::UI::RawImage& image) {
  // An image without a texture gives a null copy, and so an empty string.
  auto copy = std::dynamic_pointer_cast<Engine::Assets::Texture2D>(TextureToTexture2D(image.texture()));
  return copy ? Engine::Render::ImageConversion::EncodeToPNG(*copy) : std::string();
}

void RenderCameraTool::SetVisible(bool visible) {
  // Switches the whole camera object, so while hidden it draws nothing and the texture gets no new
  // picture from it.
  if (Engine::Camera* cam = renderCamera.Get()) cam->gameObject()->SetActive(visible);
}

void RenderCameraTool::Destroy() {
  // Gives up only this tool's share of the texture; another owner keeps it alive. The camera
  // object is destroyed, the target left alone.
  renderTexture.reset();
  if (Engine::Camera* cam = renderCamera.Get()) Engine::Object::Destroy(cam->gameObject());
}

// ---- PhysicsTool -----------------------------------------------------------------------------------

bool PhysicsTool::Linecast(Engine::Vector3 beginPos, Engine::Vector3 endPos, Engine::RaycastHit& hitInfo) {
  // The mask -1 has all bits set, so the line is tested against every layer.
  return Engine::Physics::Linecast(beginPos, endPos, hitInfo, -1);
}

namespace {
// A touch takes precedence over the mouse; with several fingers down, the first one counts.
Engine::Vector3 PointerPosition() {
  if (Engine::Input::touchCount() > 0) {
    Engine::Vector2 p = Engine::Input::GetTouch(0).position;
    return {p.x, p.y, 0};
  }
  return Engine::Input::mousePosition();
}
std::optional<Engine::RaycastHit> FromCamera(int distance, int mask) {
  Engine::Camera* cam = Engine::Camera::main();
  // A scene without a main camera looks to the caller just like a ray that hit nothing.
  if (!cam) return std::nullopt;
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(cam->ScreenPointToRay(PointerPosition()), hit, static_cast<float>(distance), mask)) return std::nullopt;
  return hit;
}
// The remainder keeps the shift below 32, beyond which it would be undefined: layer 33 gives bit
// 1, and -1 gives bit 31. The unsigned 1 lets bit 31 be set without signed overflow.
int LayerBit(int layer) { return static_cast<int>(1u << (static_cast<unsigned>(layer) % 32)); }
}  // namespace

std::optional<Engine::RaycastHit> PhysicsTool::RayCastLayer(int distance, int layer) { return FromCamera(distance, LayerBit(layer)); }
// Here layer is a ready mask, not a number: 8 means layer 3, while RayCastLayer turns 8 into the
// mask 256.
std::optional<Engine::RaycastHit> PhysicsTool::RayCastLayers(int distance, int layer) { return FromCamera(distance, layer); }

// Unlike Linecast, this takes a direction and a length, not an end point. The layer is a number
// here and a mask in LineCastLayers.
std::optional<Engine::RaycastHit> PhysicsTool::LineCastLayer(Engine::Vector3 origin, Engine::Vector3 drection, float distance, int layer) {
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(origin, drection, hit, distance, LayerBit(layer))) return std::nullopt;
  return hit;
}

std::optional<Engine::RaycastHit> PhysicsTool::LineCastLayers(Engine::Vector3 origin, Engine::Vector3 drection, float distance, int layer) {
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(origin, drection, hit, distance, layer)) return std::nullopt;
  return hit;
}

// ---- UserAuthorizationTool -------------------------------------------------------------------------

bool UserAuthorizationTool::HasUserAuthorization(int mode) { return Engine::Devices::HasUserAuthorization(mode); }

std::shared_ptr<Engine::AsyncOperation> UserAuthorizationTool::RequestUserAuthorization(int mode) {
  return Engine::Devices::RequestUserAuthorization(mode);
}

std::shared_ptr<Engine::WebCamTexture> UserAuthorizationTool::OpenCamera(int deviceIndex, int width, int height, int fps) {
  auto devices = Engine::Devices::webCamDevices();
  // Tested before the index is used; with no devices even index 0 throws. The texture is returned
  // without a call to Play, which is left to the caller.
  if (deviceIndex < 0 || deviceIndex >= static_cast<int>(devices.size()))
    throw std::out_of_range("OpenCamera: no camera device " + std::to_string(deviceIndex));
  return std::make_shared<Engine::WebCamTexture>(devices[static_cast<std::size_t>(deviceIndex)].name, width, height, fps);
}

// ---- WebCamTool ------------------------------------------------------------------------------------

namespace {
// The permission request may stay open for long, so the component is held by handle and looked up
// again afterwards. If it is gone or access was refused, the coroutine ends with webCamera
// unchanged.
Engine::Routine LoadCamera(Engine::Handle<WebCamTool> tool) {
  auto request = Engine::Devices::RequestUserAuthorization(static_cast<int>(Engine::UserAuthorization::WebCam));
  co_yield Engine::WaitUntil{[request] { return request->isDone(); }};
  WebCamTool* t = tool.Get();
  if (!t || !Engine::Devices::HasUserAuthorization(static_cast<int>(Engine::UserAuthorization::WebCam))) co_return;
  // Takes the first device facing the wanted way. When none does, no camera starts and there is no
  // fallback to the other side.
  for (const auto& d : Engine::Devices::webCamDevices()) {
    if (d.isFrontFacing != t->isFront) continue;
    t->DeviceName = d.name;
    t->webCamera = std::make_shared<Engine::WebCamTexture>(d.name, Engine::Screen::width(), Engine::Screen::height(), 60);
    if (auto* bg = t->background.Get()) bg->SetTexture(t->webCamera);
    t->webCamera->Play();
    co_return;
  }
}
}  // namespace

void WebCamTool::StartWebCamera(Engine::UI::RawImage* raw, bool front) {
  // Both fields are set before the coroutine starts, because LoadCamera reads them to choose the
  // device and the image.
  background = raw;
  isFront = front;
  if (raw) {
    auto* f = raw->GetComponent<Engine::UI::AspectRatioFitter>();
    // Reuses a fitter already on the image, so repeated starts do not add a second one.
    fit = f ? f : &raw->gameObject()->AddComponent<Engine::UI::AspectRatioFitter>();
  }
  StartCoroutine(LoadCamera(Engine::Handle<WebCamTool>(this)));
}

void WebCamTool::StopWebCamera() {
  if (webCamera) webCamera->Stop();
  // An empty pointer is what makes Update return early, so the picture's shape and rotation stay
  // as they were.
  webCamera.reset();
}

void WebCamTool::Destroy() {
  StopWebCamera();
  Engine::Object::Destroy(gameObject());
}

void WebCamTool::Update() {
  if (!webCamera) return;
  webCamera->Update();
  // Set on every update, so a picture size that changes once the camera runs is followed; 1280 by
  // 720 gives about 1.78. The max keeps a height of 0 from dividing by zero.
  if (auto* f = fit.Get()) f->SetAspectRatio(static_cast<float>(webCamera->width()) / std::max(1, webCamera->height()));
  if (auto* bg = background.Get()) {
    Engine::Transform* t = bg->transform();
    // A negative y scale turns a vertically mirrored picture upright. The device's rotation is
    // undone by its negative, so 90 becomes -90, and the front camera is also turned half round
    // the y axis.
    t->SetLocalScale({Scale, webCamera->videoVerticallyMirrored() ? -Scale : Scale, Scale});
    t->SetLocalEulerAngles({0, isFront ? 180.f : 0.f, static_cast<float>(-webCamera->videoRotationAngle())});
  }
}

// ---- ToastSystem -----------------------------------------------------------------------------------

Engine::GameObject* ToastSystem::Show(const std::string& str, float duration) {
  Engine::Canvas* root = Utilities::GameUtility::GetRootCanvas();
  if (!root) {
    Engine::Debug::LogWarning("ToastSystem.Show: no root canvas; the toast \"" + str + "\" is not shown");
    return nullptr;
  }
  Engine::GameObject& bar = Engine::GameObject::Create<Engine::RectTransform>("ToastSystem");
  auto* rt = static_cast<Engine::RectTransform*>(bar.transform());
  rt->SetParent(root->transform(), false);
  rt->SetSizeDelta({900, 120});
  rt->SetLocalPosition({0, 50, 0});
  bar.AddComponent<Engine::UI::Image>().color = Engine::Color(0, 0, 0, 0.5f);
  rt->SetLocalScale({1, 1, 1});
  Engine::GameObject& text = Engine::GameObject::Create<Engine::RectTransform>("Text");
  auto* trt = static_cast<Engine::RectTransform*>(text.transform());
  trt->SetParent(rt, false);
  // Anchors at opposite corners with a zero size delta stretch the text over the whole bar, so it
  // follows the bar's size.
  trt->SetAnchorMin({0, 0});
  trt->SetAnchorMax({1, 1});
  trt->SetSizeDelta({0, 0});
  trt->SetAnchoredPosition({0, 0});
  auto& label = text.AddComponent<Engine::UI::Text>();
  label.SetText(str);
  label.SetFont(Engine::Font::GetBuiltin("Arial.ttf"));
  trt->SetLocalScale({1, 1, 1});
  Utilities::GameUtility::AddMaxSortingOrderCanvas(&bar);
  // The tween's functions may run after the bar is gone, so they look it up through a handle; the
  // link also ties the tween to the bar.
  Engine::Handle<Engine::Transform> handle(rt);
  // Rises from y = 50 to 500 over 8 seconds. That is longer than the default life of 5, so the bar
  // normally disappears while still moving.
  Engine::Tweening::TweenEngine::To<float>(
      [handle] { Engine::Transform* t = handle.Get(); return t ? t->localPosition().y : 0.f; },
      [handle](float y) {
        if (Engine::Transform* t = handle.Get()) t->SetLocalPosition({t->localPosition().x, y, t->localPosition().z});
      },
      500.f, 8.f)
      .SetLink(&bar);
  // The destruction is only scheduled, so the returned pointer is good until duration has passed;
  // a caller keeping it longer needs a handle.
  Engine::Object::Destroy(&bar, duration);
  return &bar;
}

}  // namespace Lumeko::Framework::Tools
