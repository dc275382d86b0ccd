// Stamping sprites into a render texture through immediate-mode quads.
#include "GameEngine/Modules/Internal/Effect/DrawTexture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Assets/Sprite.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "Platform/Log/Debug.h"
#include "Platform/Render/GL.h"

namespace Lumeko::Modules::Effect {

namespace {
constexpr const char* kProperty = "render_texture";

// Converts world units to whole pixels at 100 per unit: 2.5 gives 250, 0.005 gives 0. NaN and
// anything above 16384 also give 0, which callers take as "no usable size".
int Pixels(float units) {
  float p = std::floor(units * 100);
  return p >= 1 && p <= 16384 ? static_cast<int>(p) : 0;
}

// Draws with `target` active and puts the previous target back.
template <class F>
void WithTarget(const std::shared_ptr<Engine::RenderTexture>& target, F draw) {
  auto previous = Engine::RenderTexture::active();
  Engine::RenderTexture::SetActive(target);
  draw();
  Engine::RenderTexture::SetActive(previous);
}
}  // namespace

void DrawTexture::Awake() {
  Engine::SpriteRenderer* renderer = gameObject()->GetComponent<Engine::SpriteRenderer>();
  if (!renderer) renderer = &gameObject()->AddComponent<Engine::SpriteRenderer>();
  spr = renderer;
  // A target assigned before waking is kept, and the size check is skipped with it.
  if (!rt) {
    int w = Pixels(size.x), h = Pixels(size.y);
    if (w == 0 || h == 0) {
      Engine::Debug::LogWarning("DrawTexture: " + gameObject()->name() +
                                " has a size of less than one pixel; nothing to draw into");
      return;
    }
    rt = Engine::RenderTexture::GetTemporary(w, h, 24, Engine::RenderTextureFormat::ARGB32);
  }
  renderer->material()->SetTexture(kProperty, rt);
  MakePlaceholder();
  // A pooled temporary may still hold what its last user drew, so it is wiped before it is shown.
  Clear();
}

void DrawTexture::OnDestroy() { Release(); }

bool DrawTexture::HasTarget(const char* what) const {
  if (rt) return true;
  Engine::Debug::LogWarning(std::string("DrawTexture: ") + what +
                            " without a render texture (released, or never made)");
  return false;
}

// At 100 pixels per unit the blank sprite covers `size` in the world: a size of (2, 1) makes a 200
// by 100 texture. The sprite supplies only the shape and pivot; the picture comes from the render
// texture on the material.
void DrawTexture::MakePlaceholder() {
  Engine::SpriteRenderer* renderer = spr.Get();
  int w = Pixels(size.x), h = Pixels(size.y);
  if (!renderer || w == 0 || h == 0) return;
  auto blank = std::make_shared<Engine::Assets::Texture2D>(w, h);
  renderer->SetSprite(std::make_shared<Engine::Sprite>(
      "DrawTexture", blank, Engine::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, anchor, 100.f));
}

// Pixels already stamped stay where they are in the target; only the placeholder's pivot and later
// Draw calls follow the new anchor.
void DrawTexture::SetAnchor(Engine::Vector2 a) {
  anchor = a;
  MakePlaceholder();
}

void DrawTexture::Clear() {
  if (!HasTarget("Clear")) return;
  WithTarget(rt, [] { Engine::GL::Clear(true, true, Engine::Color(0, 0, 0, 0)); });
}

// The material lets go of the texture before the pool gets it back. Resetting `rt` makes a second
// call do nothing, so OnDestroy may follow a Release made by a script.
void DrawTexture::Release() {
  if (!rt) return;
  if (Engine::SpriteRenderer* renderer = spr.Get()) renderer->material()->SetTexture(kProperty, nullptr);
  Engine::RenderTexture::ReleaseTemporary(rt);
  rt.reset();
}

void DrawTexture::Draw(Engine::GameObject* go) {
  if (!HasTarget("Draw")) return;
  // A zero size would divide by zero in the vertex mapping below.
  if (size.x == 0 || size.y == 0 || !go) return;
  Engine::SpriteRenderer* renderer = go->GetComponent<Engine::SpriteRenderer>();
  const auto sprite = renderer ? renderer->sprite() : nullptr;
  if (!sprite || !sprite->texture()) return;
  const auto& material = renderer->material();
  material->SetMainTexture(sprite->texture());
  const Engine::Color tint = renderer->color;

  const Engine::Rect& r = sprite->rect();
  const Engine::Vector2 pivot = sprite->pivot();
  const float px = pivot.x, py = pivot.y;
  const float tw = static_cast<float>(sprite->texture()->width()) / 100;
  const float th = static_cast<float>(sprite->texture()->height()) / 100;
  // The quad's corners relative to the pivot, in units, counter-clockwise from the lower left. A
  // 64 by 32 rectangle with its pivot at (32, 16) runs from (-0.32, -0.16) to (0.32, 0.16).
  const Engine::Vector3 corners[4] = {{-px / 100, -py / 100, 0},
                                      {(r.width - px) / 100, -py / 100, 0},
                                      {(r.width - px) / 100, (r.height - py) / 100, 0},
                                      {-px / 100, (r.height - py) / 100, 0}};
  Engine::Transform* self = transform();
  Engine::Transform* other = go->transform();
  WithTarget(rt, [&] {
    Engine::GL::PushMatrix();
    // From here vertex coordinates run from 0 to 1 across the target, whatever its pixel size.
    Engine::GL::LoadOrtho();
    Engine::GL::SetPass(material);
    Engine::GL::Begin(Engine::GL::QUADS);
    for (const Engine::Vector3& c : corners) {
      // Adding the pivot back leaves the offset inside the texture: a rectangle at x 64, 64 wide,
      // in a 256 wide texture gets u from 0.25 to 0.5.
      float u = std::clamp((c.x + (px + r.x) / 100) / tw, 0.f, 1.f);
      float v = std::clamp((c.y + (py + r.y) / 100) / th, 0.f, 1.f);
      // The corner goes from the stamped object's space through the world into this one's, so
      // position, rotation and scale of both count.
      Engine::Vector3 l = self->InverseTransformPoint(other->TransformPoint(c));
      Engine::GL::Color(tint);
      Engine::GL::TexCoord2(u, v);
      // Maps local units to the 0 to 1 range with the anchor as origin. With size.x 2 and anchor.x
      // 0.5, a local x of -1 lands at 0, 0 at 0.5 and 1 at 1.
      Engine::GL::Vertex3((size.x * anchor.x + l.x) / size.x, (size.y * anchor.y + l.y) / size.y, 0);
    }
    Engine::GL::End();
    Engine::GL::PopMatrix();
  });
}

}  // namespace Lumeko::Modules::Effect
