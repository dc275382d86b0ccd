// Canvas screen rectangle and the graphics' canvas lookup.
#include "Platform/UI/Canvas.h"

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"

namespace Engine {

bool Canvas::isRootCanvas() const {
  Transform* p = transform() ? transform()->parent() : nullptr;
  return !p || !p->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (Canvas* c = t->GetComponent<Canvas>()) root = c;
  return root;
}

Rect Canvas::pixelRect() const {
  return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::FitToScreen() {
  if (!isRootCanvas() || renderMode != RenderMode::ScreenSpaceOverlay) return;
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return;
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  rt->SetAnchorMin({0.5f, 0.5f});
  rt->SetAnchorMax({0.5f, 0.5f});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta({w / scaleFactor, h / scaleFactor});
  rt->SetLocalScale({scaleFactor, scaleFactor, scaleFactor});
  rt->SetLocalPosition({w / 2, h / 2, 0});
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

}  // namespace Engine

namespace Engine::UI {

const std::shared_ptr<Material>& Image::material() const {
  static const std::shared_ptr<Material> defaultMaterial = std::make_shared<Material>();
  return material_ ? material_ : defaultMaterial;
}

}  // namespace Engine::UI
