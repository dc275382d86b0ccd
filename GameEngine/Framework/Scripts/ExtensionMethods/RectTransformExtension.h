// Positioning shortcuts on UI rectangles, and their rectangle in screen pixels.
#pragma once

#include "Platform/Core/Rect.h"
#include "Platform/UI/RectTransform.h"

namespace Lumeko::Framework::ExtensionMethods {

struct RectTransformExtension {
  static void CopyFrom(Engine::RectTransform& rt, const Engine::RectTransform& other);
  static void SetLeft(Engine::RectTransform& rt, float v);
  static void SetRight(Engine::RectTransform& rt, float v);
  static void SetTop(Engine::RectTransform& rt, float v);
  static void SetBottom(Engine::RectTransform& rt, float v);
  static void SetAnchoredX(Engine::RectTransform& rt, float v);
  static void SetAnchoredY(Engine::RectTransform& rt, float v);
  static void SetWidth(Engine::RectTransform& rt, float v);
  static void SetHeight(Engine::RectTransform& rt, float v);
  // Fails when the transform's root object has no canvas.
  static Engine::Rect GetScreenRect(const Engine::RectTransform& rt);
};

}  // namespace Lumeko::Framework::ExtensionMethods
