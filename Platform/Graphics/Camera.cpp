// Camera projection, the main camera and the on-demand render hook.
#include "Platform/Graphics/Camera.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Log/Debug.h"

namespace Engine {

namespace {
// Converts points between the world and a camera's target, finds and orders the enabled cameras,
// and passes drawing on to a hook. Both directions of the conversion go through PixelsPerUnit with
// the same z, which is what makes them inverses of each other; the viewport versions only rescale
// by the target's size. The render hook is a single one for the whole process, while post-render
// hooks belong to one camera. Render calls just the render hook, so whoever draws has to call
// RunPostRender afterwards.
Camera::RenderHook& Hook() {
  static Camera::RenderHook hook;
  return hook;
}
constexpr float kDegToRad = 3.14159265358979f / 180.f;
}  // namespace

Camera* Camera::main() {
  Camera* any = nullptr;
  for (Camera* c : Object::FindObjectsOfType<Camera>()) {
    if (!c->isActiveAndEnabled()) continue;
    if (c->gameObject()->CompareTag("MainCamera")) return c;
    if (!any) any = c;
  }
  return any;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Object::FindObjectsOfType<Camera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // The sort must be stable so that cameras of equal depth keep the order in which they were
  // found.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

int Camera::pixelWidth() const { return targetTexture ? targetTexture->width() : Screen::width(); }
int Camera::pixelHeight() const { return targetTexture ? targetTexture->height() : Screen::height(); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / std::max(1, pixelHeight()); }

float Camera::PixelsPerUnit(float z) const {
  float h = static_cast<float>(pixelHeight());
  // Half the height covers orthographicSize units: 600 pixels at size 5 give 60 pixels per unit.
  // The lower limit keeps a size of 0 from dividing by zero.
  if (orthographic) return h / (2 * std::max(orthographicSize, 1e-6f));
  // At 60 degrees and z = 10 the half height is about 5.77 units, so 600 pixels give about 52 per
  // unit. Points at or behind the camera are clamped to a tiny z and land far off, so callers
  // should look at the returned z.
  float halfHeight = std::tan(fieldOfView * kDegToRad / 2) * std::max(z, 1e-6f);
  return h / (2 * std::max(halfHeight, 1e-9f));
}

Vector3 Camera::WorldToCameraSpace(Vector3 world) const {
  Transform* t = transform();
  // The position is subtracted before the rotation is undone; the other order would turn the point
  // around the world's origin.
  return t->rotation().Inverse() * (world - t->position());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 c = WorldToCameraSpace(world);
  float ppu = PixelsPerUnit(c.z);
  // On an 800 by 600 target at 60 pixels per unit, a point 2 right and 1 up lands at (520, 360).
  // The depth is kept in z because ScreenToWorldPoint needs it to go back.
  return {pixelWidth() / 2.f + c.x * ppu, pixelHeight() / 2.f + c.y * ppu, c.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  float ppu = PixelsPerUnit(screen.z);
  Vector3 c{(screen.x - pixelWidth() / 2.f) / ppu, (screen.y - pixelHeight() / 2.f) / ppu, screen.z};
  Transform* t = transform();
  return t->position() + t->rotation() * c;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Vector3 s = WorldToScreenPoint(world);
  return {s.x / std::max(1, pixelWidth()), s.y / std::max(1, pixelHeight()), s.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  return ScreenToWorldPoint({v.x * pixelWidth(), v.y * pixelHeight(), v.z});
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  if (orthographic) return Ray(nearPoint, transform()->forward());
  // Perspective rays fan out from the camera's position, while the orthographic ones above all run
  // along its forward axis.
  return Ray(nearPoint, nearPoint - transform()->position());
}

void Camera::Render() {
  // Does nothing until a render hook is installed.
  if (Hook()) Hook()(*this);
}

void Camera::SetRenderHook(RenderHook hook) { Hook() = std::move(hook); }

std::uint64_t Camera::AddPostRender(PostRender hook) {
  // Ids start at 1 and are not reused after a removal, so an old id can't remove a newer hook.
  std::uint64_t id = nextHook_++;
  postRender_.emplace_back(id, std::move(hook));
  return id;
}

void Camera::RemovePostRender(std::uint64_t id) {
  std::erase_if(postRender_, [id](const auto& h) { return h.first == id; });
}

void Camera::RunPostRender() {
  // Because the copy is what runs, a hook added meanwhile waits for the next run, and one removed
  // by an earlier hook is still called this time.
  auto hooks = postRender_;  // a hook may remove itself
  for (auto& [id, hook] : hooks) {
    // Caught per hook, so one that throws a standard exception doesn't stop those after it.
    try {
      hook(*this);
    } catch (const std::exception& e) {
      Debug::LogException(e);
    }
  }
}

// Post-render hooks stay with the original. The target texture is shared, so both cameras draw
// into the same one.
bool Camera::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<Camera>();
  c.SetEnabled(enabled());
  c.backgroundColor = backgroundColor;
  c.clearFlags = clearFlags;
  c.orthographic = orthographic;
  c.orthographicSize = orthographicSize;
  c.fieldOfView = fieldOfView;
  c.nearClipPlane = nearClipPlane;
  c.farClipPlane = farClipPlane;
  c.depth = depth;
  c.cullingMask = cullingMask;
  c.targetTexture = targetTexture;
  return true;
}

}  // namespace Engine
