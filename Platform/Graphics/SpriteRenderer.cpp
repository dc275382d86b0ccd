// Sprite quads in the world.
#include "Platform/Graphics/SpriteRenderer.h"

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"

namespace Engine {

// The pivot is in pixels from the rectangle's bottom-left corner and becomes the local origin. A
// 100 x 50 sprite with pivot (50, 0) at 100 pixels per unit spans x -0.5 to 0.5 and y 0 to 0.5.
bool SpriteRenderer::LocalCorners(Vector3 out[4]) const {
  if (!sprite_) return false;
  const Rect& r = sprite_->rect();
  float ppu = sprite_->pixelsPerUnit();
  Vector2 p = sprite_->pivot();
  float x0 = -p.x / ppu, y0 = -p.y / ppu, x1 = (r.width - p.x) / ppu, y1 = (r.height - p.y) / ppu;
  // Mirrors about the pivot, not the middle: -0.2 to 0.8 becomes -0.8 to 0.2. Swapping as well as
  // negating keeps x0 the left side, so the corner order holds.
  if (flipX) std::swap(x0, x1), x0 = -x0, x1 = -x1;
  if (flipY) std::swap(y0, y1), y0 = -y0, y1 = -y1;
  out[0] = {x0, y0, 0};
  out[1] = {x0, y1, 0};
  out[2] = {x1, y1, 0};
  out[3] = {x1, y0, 0};
  return true;
}

Bounds SpriteRenderer::bounds() const {
  Transform* t = transform();
  Vector3 local[4];
  if (!LocalCorners(local)) return Bounds(t->position(), {});
  Bounds b(t->TransformPoint(local[0]), {});
  // All four corners are needed, since under rotation any of them can be the outermost.
  for (const auto& c : local) b.Encapsulate(t->TransformPoint(c));
  return b;
}

bool SpriteRenderer::Geometry(DrawGeometry& out) const {
  Vector3 local[4];
  // A sprite without a texture draws nothing, though bounds() still gives its box.
  if (!LocalCorners(local) || !sprite_->texture()) return false;
  Transform* t = transform();
  Vector3 world[4];
  for (int i = 0; i < 4; ++i) world[i] = t->TransformPoint(local[i]);
  const auto& tex = sprite_->texture();
  const Rect& r = sprite_->rect();
  float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
  Vector2 uvMin{r.x / tw, r.y / th}, uvMax{(r.x + r.width) / tw, (r.y + r.height) / th};
  // Mirrored corners show the texture from its other side.
  if (flipX) std::swap(uvMin.x, uvMax.x);
  // The corners alone would only move the picture to its mirrored place; swapping the coordinates
  // mirrors the picture itself.
  if (flipY) std::swap(uvMin.y, uvMax.y);
  out.AddQuad(world, color, uvMin, uvMax);
  out.texture = tex;
  out.material = sharedMaterial();
  return true;
}

bool SpriteRenderer::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<SpriteRenderer>();
  CopyRendererTo(c);
  c.sprite_ = sprite_;
  c.color = color;
  c.flipX = flipX;
  c.flipY = flipY;
  return true;
}

}  // namespace Engine
