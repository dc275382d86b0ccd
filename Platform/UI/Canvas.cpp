// Canvas placement, and the graphics' canvas lookup and geometry.
#include "Platform/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Platform/Core/CopyMap.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Time.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectMask2D.h"
#include "Platform/UI/RectTransform.h"

namespace Engine {

// Places root canvases on the screen or in front of a camera, and builds the vertices their
// graphics draw. FitToScreen takes the size from pixelRect and the camera from renderCamera, then
// writes anchors, size, scale and position to the RectTransform. A graphic is drawn through
// DrawnGeometry, which calls the virtual Geometry for the quads, tints them with the running
// colour fade and clips them to the masks. Image replaces Geometry to fit or slice its sprite.
bool Canvas::isRootCanvas() const {
  Transform* p = transform() ? transform()->parent() : nullptr;
  return !p || !p->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  // Climbs to the top without stopping at the first canvas, so the last one found is the
  // outermost.
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (Canvas* c = t->GetComponent<Canvas>()) root = c;
  return root;
}

Camera* Canvas::renderCamera() const {
  if (renderMode != RenderMode::ScreenSpaceCamera) return nullptr;
  if (Camera* cam = worldCamera.Get()) return cam;
  return Camera::main();
}

Camera* Canvas::eventCamera() const {
  switch (renderMode) {
    case RenderMode::ScreenSpaceOverlay: return nullptr;
    case RenderMode::ScreenSpaceCamera: return renderCamera();
    default: return worldCamera.Get();
  }
}

bool Canvas::isOverlay() const {
  return renderMode == RenderMode::ScreenSpaceOverlay || (renderMode == RenderMode::ScreenSpaceCamera && !renderCamera());
}

Rect Canvas::pixelRect() const {
  Camera* cam = renderCamera();
  if (cam) return {0, 0, static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())};
  return {0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void Canvas::FitToScreen() {
  // Nested canvases and world-space ones keep the placement they were given.
  if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
  auto* rt = dynamic_cast<RectTransform*>(transform());
  if (!rt) return;
  Rect px = pixelRect();
  // A scale factor of zero or less counts as 1, since the size is divided by it.
  float w = px.width, h = px.height, sf = scaleFactor > 0 ? scaleFactor : 1;
  // With both anchors on one point the size delta is the full size, and the centred pivot makes
  // the position below the centre of the rectangle.
  rt->SetAnchorMin({0.5f, 0.5f});
  rt->SetAnchorMax({0.5f, 0.5f});
  rt->SetPivot({0.5f, 0.5f});
  // A 1920 x 1080 screen at factor 2 gives 960 x 540 canvas units, which the scale of 2 brings
  // back to full pixels.
  rt->SetSizeDelta({w / sf, h / sf});
  Camera* cam = renderCamera();
  if (!cam) {
    rt->SetLocalScale({sf, sf, sf});
    rt->SetLocalRotation(Quaternion::identity());
    // Half the screen size puts the bottom-left corner at the origin.
    rt->SetLocalPosition({w / 2, h / 2, 0});
    return;
  }
  // In front of the camera, filling its view at the plane distance: one canvas unit is 1/ppu world units.
  float d = std::clamp(planeDistance, cam->nearClipPlane, cam->farClipPlane);
  // With 10 pixels per world unit at this distance and a factor of 2 the scale is 0.2: 960 canvas
  // units become 192 world units, which are 1920 pixels.
  float s = sf / cam->PixelsPerUnit(d);
  Transform* ct = cam->transform();
  rt->SetLocalRotation(ct->rotation());
  rt->SetLocalScale({s, s, s});
  rt->SetLocalPosition(ct->position() + ct->forward() * d);
}

std::vector<Canvas*> Canvas::AllCanvases() { return Object::FindObjectsOfType<Canvas>(true); }

bool Canvas::CopyTo(GameObject& target, const CopyMap& map) const {
  auto& c = target.AddComponent<Canvas>();
  c.SetEnabled(enabled());
  c.renderMode = renderMode;
  c.sortingOrder = sortingOrder;
  c.sortingLayerID = sortingLayerID;
  c.overrideSorting = overrideSorting;
  c.scaleFactor = scaleFactor;
  c.referencePixelsPerUnit = referencePixelsPerUnit;
  c.planeDistance = planeDistance;
  map.RemapLater(c.worldCamera, worldCamera.Get());
  return true;
}

RectTransform* Graphic::rectTransform() const {
  Transform* t = transform();
  // The cast is repeated only when the transform is a different one from last time; a failed cast
  // is remembered as null too.
  if (t != castFrom_) {
    castFrom_ = t;
    rect_ = dynamic_cast<RectTransform*>(t);
  }
  return rect_;
}
Canvas* Graphic::canvas() const { return GetComponentInParent<Canvas>(true); }

const std::shared_ptr<Material>& Graphic::material() const {
  // One default material is shared by the graphics that have none, so a change made to it shows on
  // them all. Being static, it also keeps the returned reference valid.
  static const std::shared_ptr<Material> defaultMaterial = std::make_shared<Material>();
  return material_ ? material_ : defaultMaterial;
}

std::shared_ptr<Texture> Graphic::mainTexture() const { return material()->mainTexture(); }

bool Graphic::Geometry(DrawGeometry& out) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  Vector3 corners[4];
  rt->GetWorldCorners(corners);
  out.AddQuad(corners, color);
  out.texture = mainTexture();
  out.material = material();
  return true;
}

// Returns false when there is nothing to draw: no rectangle, a tint faded to zero alpha, or a clip
// that reports false. `out` may already hold vertices by then, so callers must go by the result.
bool Graphic::DrawnGeometry(DrawGeometry& out) const {
  if (!Geometry(out)) return false;
  Color tint = crossFadeColor();
  if (tint.a <= 0) return false;
  // The tint multiplies the vertex colours: a vertex alpha of 0.8 under a tint alpha of 0.5 draws
  // at 0.4. White would change nothing and is skipped.
  if (!(tint == Color::white()))
    for (DrawVertex& v : out.vertices) v.color = v.color * tint;
  RectTransform* rt = rectTransform();
  return !rt || RectMask2D::Clip(*rt, out);
}

namespace {
double FadeClock(bool unscaled) { return unscaled ? Time::unscaledTime() : Time::time(); }
}  // namespace

void Graphic::StartFade(Color target, float duration, bool ignoreTimeScale) {
  // Read first, because crossFadeColor works from the fields overwritten below. Starting at the
  // present blend lets a new fade take over a running one without a jump.
  fadeFrom_ = crossFadeColor();
  fadeTo_ = target;
  fadeUnscaled_ = ignoreTimeScale;
  // Must be the clock that crossFadeColor reads later, or the elapsed time would mix scaled and
  // unscaled seconds.
  fadeStart_ = FadeClock(ignoreTimeScale);
  fadeDuration_ = std::max(0.f, duration);
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  if (!useAlpha) target.a = crossFadeColor().a;
  StartFade(target, duration, ignoreTimeScale);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color target = crossFadeColor();
  target.a = alpha;
  StartFade(target, duration, ignoreTimeScale);
}

Color Graphic::crossFadeColor() const {
  // A duration of zero means the target applies at once, and keeps the division below from
  // dividing by zero.
  if (fadeDuration_ <= 0) return fadeTo_;
  // A fade of 2 seconds begun at 10 stands at 0.5 when the clock shows 11; after 12 the clamp
  // holds it on the target.
  double t = (FadeClock(fadeUnscaled_) - fadeStart_) / fadeDuration_;
  return Color::Lerp(fadeFrom_, fadeTo_, static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

// A running fade is not carried over; the material is shared with the copy, not duplicated.
void Graphic::CopyGraphicTo(Graphic& copy) const {
  copy.SetEnabled(enabled());
  copy.color = color;
  copy.raycastTarget = raycastTarget;
  copy.material_ = material_;
}

}  // namespace Engine

namespace Engine::UI {

std::shared_ptr<Texture> Image::mainTexture() const {
  if (sprite_ && sprite_->texture()) return sprite_->texture();
  return material()->mainTexture();
}

bool Image::Geometry(DrawGeometry& out) const {
  RectTransform* rt = rectTransform();
  if (!rt) return false;
  out.texture = mainTexture();
  out.material = material();
  Rect r = rt->rect();
  // Without a sprite texture the whole rectangle becomes one quad, whatever the image type and
  // aspect setting.
  if (!sprite_ || !sprite_->texture()) {
    Vector3 corners[4];
    rt->GetWorldCorners(corners);
    out.AddQuad(corners, color);
    return true;
  }
  const Rect& sr = sprite_->rect();
  float tw = static_cast<float>(sprite_->texture()->width()), th = static_cast<float>(sprite_->texture()->height());
  if (preserveAspect && sr.width > 0 && sr.height > 0) {
    float ratio = sr.width / sr.height;
    // A square sprite in a 200 x 100 rectangle is narrowed to 100 wide; a pivot of 0.5 moves it 50
    // to the right, which centres it. The lower bound on the height guards a flat rectangle.
    if (r.width / std::max(r.height, 1e-6f) > ratio) {
      float w = r.height * ratio;
      r.x += (r.width - w) * rt->pivot().x;
      r.width = w;
    } else {
      float h = r.width / ratio;
      r.y += (r.height - h) * rt->pivot().y;
      r.height = h;
    }
  }
  const Vector4& b = sprite_->border();  // left, bottom, right, top
  bool sliced = type == ImageType::Sliced && (b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0);
  // Edges in local x and y, with their texture coordinates; a sliced image has four of each.
  std::vector<float> xs{r.x, r.x + r.width}, ys{r.y, r.y + r.height};
  // Sprite pixels over texture size: a sprite at x 64, 64 wide, in a 256 wide texture spans 0.25
  // to 0.5.
  std::vector<float> us{sr.x / tw, (sr.x + sr.width) / tw}, vs{sr.y / th, (sr.y + sr.height) / th};
  if (sliced) {
    // At 200 pixels per unit this is 2, so a border of 20 sprite pixels takes 10 canvas units.
    float ppu = sprite_->pixelsPerUnit() / 100.f;  // reference pixels per canvas unit
    float l = b.x / ppu, bo = b.y / ppu, ri = b.z / ppu, t = b.w / ppu;
    // Borders too large for the rectangle shrink in proportion: 30 + 30 in a width of 40 gives a
    // factor of 2/3, so 20 each and no middle.
    float kx = l + ri > r.width ? r.width / (l + ri) : 1, ky = bo + t > r.height ? r.height / (bo + t) : 1;
    xs = {r.x, r.x + l * kx, r.x + r.width - ri * kx, r.x + r.width};
    ys = {r.y, r.y + bo * ky, r.y + r.height - t * ky, r.y + r.height};
    us = {sr.x / tw, (sr.x + b.x) / tw, (sr.x + sr.width - b.z) / tw, (sr.x + sr.width) / tw};
    vs = {sr.y / th, (sr.y + b.y) / th, (sr.y + sr.height - b.w) / th, (sr.y + sr.height) / th};
  }
  for (std::size_t j = 0; j + 1 < ys.size(); ++j)
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      // Drops cells without area, left by a zero border or a squeezed middle.
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      // The corners run bottom-left, top-left, top-right, bottom-right; the texture coordinates
      // passed below are those of the first and the third.
      Vector3 c[4] = {rt->TransformPoint({xs[i], ys[j], 0}), rt->TransformPoint({xs[i], ys[j + 1], 0}),
                      rt->TransformPoint({xs[i + 1], ys[j + 1], 0}), rt->TransformPoint({xs[i + 1], ys[j], 0})};
      out.AddQuad(c, color, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
    }
  return true;
}

// An image keeps no derived state to build when it wakes; the hook is where subclasses begin.
void Image::Awake() { OnImageAwake(); }

bool Image::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<Image>();
  CopyGraphicTo(c);
  c.sprite_ = sprite_;
  c.type = type;
  c.preserveAspect = preserveAspect;
  return true;
}

}  // namespace Engine::UI
