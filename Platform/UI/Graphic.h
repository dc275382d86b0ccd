// UI graphics and sprite holders: the ray-cast targets of the UI and the data the sprite tools touch.
#pragma once

#include <memory>

#include "Platform/Assets/Material.h"
#include "Platform/Core/Behaviour.h"
#include "Platform/Core/Color.h"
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
};

namespace UI {
// Drawn with its sprite's texture, else its material's main texture, tinted by `color`.
class Image : public Graphic {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  // The material set, else the shared default one (no texture).
  const std::shared_ptr<Material>& material() const;
  void SetMaterial(std::shared_ptr<Material> m) { material_ = std::move(m); }

 private:
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Material> material_;
};
}  // namespace UI

class SpriteRenderer : public Behaviour {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  Color color = Color::white();

 private:
  std::shared_ptr<Sprite> sprite_;
};

}  // namespace Engine
