/*
 * Reads and writes single edges, sizes and positions of a UI rectangle, and converts a rectangle
 * to screen coordinates through its root canvas. The setters read a whole vector, replace one
 * component and write the vector back, so the other axis keeps its value. They hold no state of
 * their own.
 */
#include "GameEngine/Framework/Scripts/ExtensionMethods/RectTransformExtension.h"

#include <stdexcept>

#include "Platform/Core/Screen.h"
#include "Platform/UI/Canvas.h"

namespace Lumeko::Framework::ExtensionMethods {

using Engine::RectTransform;

// Copies the layout values and the local scale; rotation is not among the copied values.
void RectTransformExtension::CopyFrom(RectTransform& rt, const RectTransform& o) {
  rt.SetAnchoredPosition(o.anchoredPosition());
  rt.SetAnchoredPosition3D(o.anchoredPosition3D());
  rt.SetAnchorMax(o.anchorMax());
  rt.SetAnchorMin(o.anchorMin());
  rt.SetOffsetMax(o.offsetMax());
  rt.SetOffsetMin(o.offsetMin());
  rt.SetPivot(o.pivot());
  rt.SetLocalScale(o.localScale());
  rt.SetSizeDelta(o.sizeDelta());
}

void RectTransformExtension::SetLeft(RectTransform& rt, float v) { auto o = rt.offsetMin(); o.x = v; rt.SetOffsetMin(o); }
// The inset is counted inwards from the right anchor, so its sign flips: 10 is stored as
// offsetMax.x = -10. SetTop does the same on y, while SetLeft and SetBottom store the value as
// given.
void RectTransformExtension::SetRight(RectTransform& rt, float v) { auto o = rt.offsetMax(); o.x = -v; rt.SetOffsetMax(o); }
void RectTransformExtension::SetTop(RectTransform& rt, float v) { auto o = rt.offsetMax(); o.y = -v; rt.SetOffsetMax(o); }
void RectTransformExtension::SetBottom(RectTransform& rt, float v) { auto o = rt.offsetMin(); o.y = v; rt.SetOffsetMin(o); }
void RectTransformExtension::SetAnchoredX(RectTransform& rt, float v) { auto a = rt.anchoredPosition(); a.x = v; rt.SetAnchoredPosition(a); }
void RectTransformExtension::SetAnchoredY(RectTransform& rt, float v) { auto a = rt.anchoredPosition(); a.y = v; rt.SetAnchoredPosition(a); }
// Writes sizeDelta.x directly and does not look at rect(), which is where GetScreenRect takes its
// width from.
void RectTransformExtension::SetWidth(RectTransform& rt, float v) { auto s = rt.sizeDelta(); s.x = v; rt.SetSizeDelta(s); }
void RectTransformExtension::SetHeight(RectTransform& rt, float v) { auto s = rt.sizeDelta(); s.y = v; rt.SetSizeDelta(s); }

Engine::Rect RectTransformExtension::GetScreenRect(const RectTransform& rt) {
  Engine::Transform* root = rt.root();
  Engine::Canvas* canvas = root ? root->GetComponent<Engine::Canvas>() : nullptr;
  if (!canvas) throw std::runtime_error("GetScreenRect: the root object \"" + (root ? root->name() : std::string()) +
                                        "\" has no canvas");
  Engine::Rect r = rt.rect();
  float w = r.width, h = r.height;
  Engine::Vector3 world = rt.position();
  // The canvas's own z replaces the element's, so the point lies in the plane of the canvas origin
  // before it is turned into canvas coordinates.
  Engine::Vector3 point = canvas->transform()->InverseTransformPoint({world.x, world.y, canvas->transform()->position().z});
  float halfW = static_cast<float>(Engine::Screen::width() / 2);
  float halfH = static_cast<float>(Engine::Screen::height() / 2);
  // Adding half the screen moves the origin from the canvas centre to a corner, and subtracting
  // half the size puts the point in the middle of the result. On a 1920x1080 screen, a 200x100
  // rectangle at canvas point (0, 0) gives x = 960 - 100 = 860 and y = 540 - 50 = 490.
  return {point.x + halfW - w * 0.5f, point.y + halfH - h * 0.5f, w, h};
}

}  // namespace Lumeko::Framework::ExtensionMethods
