// Banner-aware movement limits.
#include "GameEngine/Framework/Scripts/Tools/AdMoveLimit.h"

#include <algorithm>
#include <cmath>

#include "GameEngine/Framework/Scripts/App/SceneInit.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Routine.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Input/Collider2D.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Framework::Tools {

namespace {
// Holds a handle instead of a pointer because the object may be destroyed during the wait; Get
// then gives null.
Engine::Routine InitAfterFixedStep(Engine::Handle<AdMoveLimit> self, bool ignoreCollider) {
  co_yield Engine::WaitForFixedUpdate{};
  if (AdMoveLimit* limit = self.Get()) limit->Initialize(ignoreCollider);
}
}  // namespace

void AdMoveLimit::Init(bool ignoreCollider) {
  if (!gameObject()->activeSelf()) return;
  StartCoroutine(InitAfterFixedStep(Engine::Handle<AdMoveLimit>(this), ignoreCollider));
}

// Stores centre and half-size. With x0 = 4 and x1 = 2 the centre is 3 and the half-width 0, so the
// only allowed x is 3.
void AdMoveLimit::AddArea(float x0, float x1, float y0, float y1) {
  Engine::Bounds b;
  b.center = {(x0 + x1) / 2, (y0 + y1) / 2, 0};
  b.extents = {std::max(0.f, (x1 - x0) / 2), std::max(0.f, (y1 - y0) / 2), 0};
  limitArea_.push_back(b);
}

void AdMoveLimit::Initialize(bool ignoreCollider) {
  _hasInit = true;
  isAddAD = App::SceneInit::hasAd;
  isIgnoreCollider = ignoreCollider;
  float w = size.x, h = size.y;
  auto* box = GetComponent<Engine::BoxCollider2D>();
  if (ignoreCollider || !box) {
    boundingOffset = offset;
  } else {
    // With a collider, size is a factor on the box's full extent; without one it is the extent
    // itself. The offset runs from the object's position to the box centre: centre 3 at position 2
    // gives 1.
    Engine::Bounds b = box->bounds();
    w = 2 * b.extents.x * size.x;
    h = 2 * b.extents.y * size.y;
    Engine::Vector3 p = transform()->position();
    boundingOffset = {offset.x + b.center.x - p.x, offset.y + b.center.y - p.y};
  }
  boundingRect.width = w;
  boundingRect.height = h;
  // Cleared before the camera check, so without a camera no area remains and ApplyLimit moves
  // nothing.
  limitArea_.clear();
  Engine::Camera* cam = Engine::Camera::main();
  if (!cam) {
    Engine::Debug::LogError("AdMoveLimit on '" + name() + "': no main camera to map the screen");
    return;
  }
  float W = static_cast<float>(Engine::Screen::width()), H = static_cast<float>(Engine::Screen::height());
  // Pixels per margin unit. At a height of 1200 it is 2, so the banner is 168 pixels high and
  // ceil(1283.52) = 1284 wide.
  float u = H / 600;
  float ox = boundingOffset.x, oy = boundingOffset.y;
  auto world = [&](float x, float y) { return cam->ScreenToWorldPoint({x, y, 0}); };
  // A top margin of 84 or more already keeps the object below the banner, so the plain rectangle
  // at the end serves.
  if (marginTop < 84 && isAddAD) {
    float hb = 84 * u, wb = std::ceil(hb * 7.64f);
    Engine::Vector3 p1 = world(u * marginLeft, u * marginBottom), p2 = world(W - u * marginRight, H - hb);
    Engine::Vector3 b1 = world((W - wb) / 2, H - hb), b2 = world((W + wb) / 2, H);
    _bannerBounds = Engine::Bounds();
    _bannerBounds.SetMinMax({b1.x, b1.y, 0}, {b2.x, b2.y, 0});
    float left = p1.x + w / 2 - ox, right = p2.x - w / 2 - ox;
    AddArea(left, right, p1.y + h / 2 - oy, p2.y - h / 2 - oy);
    if (isLimitRect) return;
    float xl = b1.x - w / 2 - ox;
    if (!(xl > left)) return;
    // y0 equals the top of the area below the banner, so the side strips touch it and the object
    // can slide up beside the banner.
    float y0 = b1.y - h / 2 - oy, y1 = b2.y - h / 2 - oy;
    AddArea(left, xl, y0, y1);
    float xr = b2.x + w / 2 - ox;
    // The right strip mirrors the left one: none when it would be inverted (a wider right margin).
    if (right > xr) AddArea(xr, right, y0, y1);
    return;
  }
  Engine::Vector3 p1 = world(u * marginLeft, u * marginBottom), p2 = world(W - u * marginRight, H - u * marginTop);
  AddArea(p1.x + w / 2 - ox, p2.x - w / 2 - ox, p1.y + h / 2 - oy, p2.y - h / 2 - oy);
}

void AdMoveLimit::ApplyLimit() {
  if (!_hasInit) return;
  // The banner came or went since the areas were built, so they are rebuilt first.
  if (isAddAD != App::SceneInit::hasAd) Initialize(isIgnoreCollider);
  Engine::Vector3 pos = transform()->position();
  Engine::Vector3 p{pos.x, pos.y, 0};
  bool found = false;
  Engine::Vector3 best{};
  float bestDistance = 0;
  for (const Engine::Bounds& area : limitArea_) {
    Engine::Vector3 mn = area.min(), mx = area.max();
    if (p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y) return;
    // Clamping gives the nearest point of this area, and the closest of these wins. With x ranges
    // 0..2 and 6..8 and equal y, x = 5 moves to 6 (squared distance 1, not 9). On a tie the
    // earlier area stays.
    Engine::Vector3 c{std::clamp(p.x, mn.x, mx.x), std::clamp(p.y, mn.y, mx.y), 0};
    float d = (c - p).sqrMagnitude();
    if (!found || d < bestDistance) {
      found = true;
      best = c;
      bestDistance = d;
    }
  }
  if (found) transform()->SetPosition({best.x, best.y, pos.z});
}

void AdMoveLimit::SetPosition(float x, float y) {
  transform()->SetPosition({x, y, transform()->position().z});
  ApplyLimit();
}

void AdMoveLimit::SetLocalPosition(float x, float y) {
  transform()->SetLocalPosition({x, y, transform()->localPosition().z});
  ApplyLimit();
}

}  // namespace Lumeko::Framework::Tools
