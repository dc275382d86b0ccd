// Raw images, aspect-ratio fitters and canvas scalers.
#include <algorithm>
#include <cmath>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/UI/AspectRatioFitter.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasScaler.h"
#include "Platform/UI/RawImage.h"
#include "Platform/UI/RectTransform.h"

namespace Engine::UI {

// Without a texture of its own the image needs a non-null material here.
std::shared_ptr<Texture> RawImage::mainTexture() const { return texture_ ? texture_ : material()->mainTexture(); }

// Returns false before touching `out` when there is no rectangle. A uvRect of {0.25, 0, 0.5, 1}
// maps the corners to texture coordinates (0.25, 0) and (0.75, 1).
bool RawImage::Geometry(DrawGeometry& out) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  Vector3 corners[4];
  rt->GetWorldCorners(corners);
  out.AddQuad(corners, color, {uvRect.x, uvRect.y}, {uvRect.x + uvRect.width, uvRect.y + uvRect.height});
  out.texture = mainTexture();
  out.material = material();
  return true;
}

bool RawImage::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<RawImage>();
  CopyGraphicTo(c);
  // The copy shares the texture; the image itself is not duplicated.
  c.texture_ = texture_;
  c.uvRect = uvRect;
  return true;
}

void AspectRatioFitter::Apply() {
  auto* rt = dynamic_cast<RectTransform*>(transform());
  // Written as !(ratio_ > 0) so that NaN is rejected along with zero and negative ratios, which
  // keeps the divisions below defined.
  if (!rt || mode_ == AspectMode::None || !(ratio_ > 0)) return;
  Rect r = rt->rect();
  switch (mode_) {
    // Width 200 at ratio 2 gives a height of 100 when the vertical anchors coincide.
    case AspectMode::WidthControlsHeight: rt->SetSizeDelta({rt->sizeDelta().x, r.width / ratio_}); break;
    case AspectMode::HeightControlsWidth: rt->SetSizeDelta({r.height * ratio_, rt->sizeDelta().y}); break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent: {
      auto* parent = dynamic_cast<RectTransform*>(rt->parent());
      if (!parent) return;
      Rect pr = parent->rect();
      float w = pr.width, h = pr.height;
      bool fit = mode_ == AspectMode::FitInParent;
      // In a 400 by 100 parent at ratio 2, h * ratio_ is 200, less than 400. Fitting keeps the
      // height and gives 200 by 100; enveloping keeps the width and gives 400 by 200.
      if ((h * ratio_ < w) == fit) w = h * ratio_;
      else h = w / ratio_;
      // Anchors stretched over the parent make the size delta a difference from its size: a width
      // of 200 in 400 needs -200.
      rt->SetAnchorMin({0, 0});
      rt->SetAnchorMax({1, 1});
      rt->SetAnchoredPosition({0, 0});
      rt->SetSizeDelta({w - pr.width, h - pr.height});
      break;
    }
    default: break;
  }
}

bool AspectRatioFitter::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<AspectRatioFitter>();
  c.SetEnabled(enabled());
  c.mode_ = mode_;
  c.ratio_ = ratio_;
  return true;
}

float CanvasScaler::ScaleFor(float width, float height) const {
  // ConstantPhysicalSize is handled like ConstantPixelSize.
  if (uiScaleMode != ScaleMode::ScaleWithScreenSize) return scaleFactor > 0 ? scaleFactor : 1;
  if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(width > 0) || !(height > 0)) return 1;
  float kw = width / referenceResolution.x, kh = height / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(kw, kh);
    case ScreenMatchMode::Shrink: return std::max(kw, kh);
    default: {
      float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
      // Blends in log space so that opposite ratios cancel: 2 and 0.5 at m = 0.5 give 1, where a
      // plain average gives 1.25.
      return std::exp2(std::log2(kw) + (std::log2(kh) - std::log2(kw)) * m);
    }
  }
}

void CanvasScaler::Handle() {
  Canvas* canvas = GetComponent<Canvas>();
  if (!canvas || !canvas->isRootCanvas()) return;
  Rect px = canvas->pixelRect();
  // Both values are stored before FitToScreen, so it runs with the new ones. Nested canvases were
  // left out above.
  canvas->scaleFactor = ScaleFor(px.width, px.height);
  canvas->referencePixelsPerUnit = referencePixelsPerUnit;
  canvas->FitToScreen();
}

bool CanvasScaler::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<CanvasScaler>();
  c.SetEnabled(enabled());
  c.uiScaleMode = uiScaleMode;
  c.scaleFactor = scaleFactor;
  c.referenceResolution = referenceResolution;
  c.screenMatchMode = screenMatchMode;
  c.matchWidthOrHeight = matchWidthOrHeight;
  c.referencePixelsPerUnit = referencePixelsPerUnit;
  return true;
}

}  // namespace Engine::UI
