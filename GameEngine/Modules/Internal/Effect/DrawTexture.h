// A sprite that shows a render texture into which other sprites are stamped, one quad at a time.
//
// At creation it takes a temporary render texture of floor(size * 100) pixels (24-bit depth, ARGB32),
// sets it on its sprite renderer's material as "render_texture" (the shader "Lumeko/RenderTexture"
// shows it, times the tint, alpha blended), makes a blank placeholder sprite of that size with the
// anchor as pivot, and clears it. Invariant: `rt` is live from then until Release (or destruction),
// and null before and after; without it Draw and Clear warn and do nothing, and the material no
// longer points at a texture handed back to the pool. A size below one pixel on an axis makes none.
#pragma once

#include <memory>

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Graphics/SpriteRenderer.h"

namespace Lumeko::Modules::Effect {

struct DrawTextureFields {
  Engine::Vector2 size{0, 0};  // world units
  Engine::Vector2 anchor{0.5f, 0.5f};
};

class DrawTexture : public Engine::ScriptBehaviour, public DrawTextureFields {
 public:
  explicit DrawTexture(DrawTextureFields fields = {}) : DrawTextureFields(fields) {}

  // Stamps the sprite of `go`'s sprite renderer with its tint; nothing when size.x or size.y is 0.
  void Draw(Engine::GameObject* go);
  // Transparent black, colour and depth.
  void Clear();
  void SetAnchor(Engine::Vector2 anchor);
  const std::shared_ptr<Engine::RenderTexture>& GetRenderTexture() const { return rt; }
  // Gives the temporary back to the pool.
  void Release();

  std::shared_ptr<Engine::RenderTexture> rt;
  Engine::Handle<Engine::SpriteRenderer> spr;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  bool HasTarget(const char* what) const;
  void MakePlaceholder();
};

}  // namespace Lumeko::Modules::Effect
