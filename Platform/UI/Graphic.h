// UI graphics and sprite holders: the ray-cast targets of the UI and the data the sprite tools touch.
#pragma once

#include <memory>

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
class Image : public Graphic {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }

 private:
  std::shared_ptr<Sprite> sprite_;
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
