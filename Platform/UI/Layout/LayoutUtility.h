// The sizes a rectangle's layout elements report: among the components of its object that count as
// elements (ILayoutElement, UI texts, UI images) the highest layout priority wins; a size below zero
// means "not given" and is skipped. Texts prefer their unwrapped width and the height wrapped at their
// rectangle's width; images their sprite's rectangle in canvas units (a sliced or tiled one only its
// border), nothing without a sprite.
#pragma once

#include <cstddef>

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

class LayoutUtility {
 public:
  // axis 0 is horizontal, 1 vertical.
  static float GetMinSize(const RectTransform& rect, int axis);
  // At least the min size.
  static float GetPreferredSize(const RectTransform& rect, int axis);
  static float GetFlexibleSize(const RectTransform& rect, int axis);
  static float GetMinWidth(const RectTransform& r) { return GetMinSize(r, 0); }
  static float GetPreferredWidth(const RectTransform& r) { return GetPreferredSize(r, 0); }
  static float GetMinHeight(const RectTransform& r) { return GetMinSize(r, 1); }
  static float GetPreferredHeight(const RectTransform& r) { return GetPreferredSize(r, 1); }

  // A digest of what the elements of the rectangle's object report from (texts and their fonts, sprites
  // and image types): a change means their sizes may have changed.
  static std::size_t InputKey(const RectTransform& rect);
};

}  // namespace Engine::UI
