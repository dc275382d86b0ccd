// UI graphics: the ray-cast targets of the UI and what canvases draw. A graphic's geometry is in world
// space of its canvas (screen pixels for an overlay canvas); the renderer projects camera canvases.
#pragma once

#include <memory>

#include "Platform/Assets/Material.h"
#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Color.h"
#include "Platform/Graphics/DrawGeometry.h"
#include "Platform/Graphics/SpriteRenderer.h"
#include "Platform/UI/Sprite.h"

namespace Engine {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  RectTransform* rectTransform() const;
  // The nearest canvas up the parent chain, or nullptr.
  Canvas* canvas() const;
  // The material set, else the shared default one (no texture).
  const std::shared_ptr<Material>& material() const;
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }
  // The texture drawn (none: plain colour).
  virtual std::shared_ptr<Texture> mainTexture() const;
  // The triangles in world space; false when there is nothing to draw.
  virtual bool Geometry(DrawGeometry& out) const;
  // What the canvas draws: Geometry tinted by the cross-faded colour and clipped by the rectangular
  // masks above it; false when nothing is left (fully clipped or faded out).
  bool DrawnGeometry(DrawGeometry& out) const;

  // A tint over `color` that widget transitions fade to in `duration` seconds (0: at once), on the
  // unscaled clock when `ignoreTimeScale`. Without `useAlpha` the tint's alpha stays; CrossFadeAlpha
  // changes only the alpha. White until a fade starts.
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  // The tint now.
  Color crossFadeColor() const;

 protected:
  void CopyGraphicTo(Graphic& copy) const;

 private:
  void StartFade(Color target, float duration, bool ignoreTimeScale);
  std::shared_ptr<Material> material_;
  // The cast of the transform it was taken from: asked several times per graphic per frame, the cast
  // cost 2 % of a frame of the 1,000-cell scroll list.
  mutable const Transform* castFrom_ = nullptr;
  mutable RectTransform* rect_ = nullptr;
  Color fadeFrom_ = Color::white(), fadeTo_ = Color::white();
  double fadeStart_ = 0;
  float fadeDuration_ = 0;
  bool fadeUnscaled_ = true;
};

namespace UI {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };

// Drawn with its sprite's rectangle of the texture, else its material's main texture, tinted by
// `color`. Sliced: the sprite's border keeps its pixel size at the corners and edges.
class Image : public Graphic {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;

  // The texture drawn: the sprite's, else the material's main texture.
  std::shared_ptr<Texture> mainTexture() const override;
  bool Geometry(DrawGeometry& out) const override;

 protected:
  bool CopyTo(GameObject& target, const CopyMap& map) const override;
  // Subclasses extend the image's wake-up here, not in Awake: it runs once the image itself is set up
  // (its sprite and colour as the scene or the creator left them).
  virtual void OnImageAwake() {}

 private:
  void Awake() final;
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace UI
}  // namespace Engine
