// The screen adapters and the safe-area arithmetic.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <sstream>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Scripts/Utilities/GameUtility.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/BaseScreenAdapter.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/CameraScreenAdapter.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/CanvasScreenAdapter.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/SafeAreaContainer.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/SafeAreaUtility.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Log/Debug.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/CanvasScaler.h"
#include "Platform/UI/RectTransform.h"

namespace Lumeko::Modules::ScreenAdapter {

using EventListener::CustomEventListener;
using App::Info;

namespace {
// Numbers in log lines as the engine writes floats: shortest form, up to 7 significant digits.
std::string Num(double v) {
  // Default stream notation drops trailing zeros and turns to an exponent for large values. 0.57f
  // widens to 0.5699999928, which seven digits print as 0.57.
  std::ostringstream o;
  o.precision(7);
  o << v;
  return o.str();
}
// The nearest integer, halves to even.
double RoundEven(double v) { return std::nearbyint(v); }
}  // namespace

// The OnAwake hook must come first: the derived classes look up their camera or scaler there, and
// the first CheckScale already needs it.
void BaseScreenAdapter::Awake() {
  OnAwake();
  CheckScreen();
}

void BaseScreenAdapter::CheckScreen() {
  Engine::Vector2 s = Info::ScreenSize();
  CheckScale(s.x, s.y);
}

// The handler is built once and kept, so OnDisable removes the very one that was added, and
// enabling again reuses it. The lambda holds a raw this and must be off the event before the
// object goes.
void BaseScreenAdapter::OnEnable() {
  if (!handler_) handler_ = EventListener::EventHandler(this, 1, [this](const EventListener::EventArg& text) {
    OnFoldScreenChange(text.value_or(""));
  });
  CustomEventListener::AddEventListener("FOLD_SCREEN_CHANGE", handler_, false);
}

void BaseScreenAdapter::OnDisable() { CustomEventListener::RemoveEventListener("FOLD_SCREEN_CHANGE", handler_, false); }

// Both sides are checked before either is applied, so a half-valid text changes nothing. With "x"
// 1080 and "y" 2340.5 the size passed on is 1080 by 2340.
void BaseScreenAdapter::OnFoldScreenChange(const std::string& dataJson) {
  // The host passes any text: only an object with two sides in range is a screen size.
  std::shared_ptr<LKJsonObject> json = LKJson::DeserializeSafeMode(dataJson);
  // Writes `out` only on success. The finite and range checks come before the cast because
  // converting a NaN or an out-of-range double to int is undefined.
  auto side = [&](const char* name, int& out) {
    const LKJsonObject* v = json && json->IsDictionary() ? json->Find(name) : nullptr;
    if (!v) return false;
    double d = 0;
    if (auto i = v->IntegerValue()) d = static_cast<double>(*i);
    else if (auto f = v->FloatValue()) d = *f;
    else return false;
    if (!std::isfinite(d)) return false;
    // Rounding precedes the range check, so -0.4 passes as 0 while 2147483647.5 rounds up to
    // 2147483648 and is refused.
    d = RoundEven(d);
    if (d < 0 || d > 2147483647.0) return false;
    out = static_cast<int>(d);
    return true;
  };
  int w = 0, h = 0;
  if (!side("x", w) || !side("y", h)) {
    Engine::Debug::LogWarning("FOLD_SCREEN_CHANGE: not a screen size, ignored: " + dataJson);
    return;
  }
  PreCheckScreen(w, h);
}

void BaseScreenAdapter::PreCheckScreen(int width, int height) {
  // The size has to be stored first, because CheckScreen takes no arguments and reads it back from
  // Info.
  Info::SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
  CheckScreen();
}

void CameraScreenAdapter::OnAwake() {
  _camera = GetComponent<Engine::Camera>();
  // A positive stored size wins; otherwise the camera's own size is taken before the first fit
  // overwrites it. Later fits start from this base, so they don't compound.
  if (Engine::Camera* cam = _camera.Get(); cam && defaultSize <= 0) defaultSize = cam->orthographicSize;
}

void CameraScreenAdapter::CheckScale(float width, float height) {
  Engine::Camera* cam = _camera.Get();
  if (!cam) {
    Engine::Debug::LogError("CameraScreenAdapter on '" + name() + "': no camera on its object");
    return;
  }
  // A design width of 0 means none was stored. The scaler's reference resolution is then kept in
  // devScreen, so later fits skip the lookup, and an assigned canvas goes before the root one.
  if (devScreen.x == 0) {
    if (!canvas.Get())
      if (Engine::Canvas* root = Framework::Utilities::GameUtility::GetRootCanvas()) canvas = root->gameObject();
    Engine::GameObject* go = canvas.Get();
    auto* scaler = go ? go->GetComponent<Engine::UI::CanvasScaler>() : nullptr;
    if (!scaler) {
      Engine::Debug::LogError("CameraScreenAdapter on '" + name() + "': no root canvas with a scaler to take the design size from");
      return;
    }
    devScreen = scaler->referenceResolution;
  }
  if (devScreen.x == 0 || devScreen.y == 0 || !(height > 0)) {
    Engine::Debug::LogError("CameraScreenAdapter on '" + name() + "': a design or screen side is 0");
    return;
  }
  // S is half the design height and D * S half the design width. For a 1920x1080 design with S = 5
  // on a 1440x1080 screen, D is 1.778, a is 1.333 and N becomes 6.67, so half the width stays
  // 8.89.
  double a = static_cast<double>(width) / height, D = static_cast<double>(devScreen.x) / devScreen.y, S = defaultSize;
  double N = a < D ? S * D / a : S;
  double dx = RoundEven(100 * (a * N - D * S)) / 100, dy = RoundEven(100 * (N - S)) / 100;
  Engine::Vector3 p = cam->transform()->position();
  // The position is set outright, not added to, so the camera is taken to rest at x 0, y 0. In the
  // example above dy is 1.67, and pivot y -1 lifts the camera to 1.67, leaving the bottom edge at
  // 1.67 - 6.67 = -5 as designed.
  cam->transform()->SetPosition({static_cast<float>(-dx * pivot.x), static_cast<float>(-dy * pivot.y), p.z});
  Engine::Debug::Log("new orthographicSize = " + Num(static_cast<float>(N)));
  cam->orthographicSize = static_cast<float>(N);
}

void CameraScreenAdapter::OnAfterDeserialize() {
  if (anchor.x == -2) return;
  float old = anchor.x;
  pivot = anchor;
  Engine::Debug::Log("rename anchor => pivot anchorx" + Num(old));
  // Back to the marker value, so a second pass doesn't overwrite the pivot again.
  anchor = {-2, -2};
}

void CanvasScreenAdapter::OnAwake() {
  // The thresholds lie just above 9/16 = 0.5625 and 3/4 = 0.75, so a landscape screen of the named
  // shape matches height. A 4:3 screen under Adapter16x9 has 0.75 > 0.57 and matches width.
  _scale = screenAdapterType == ScreenAdapterType::Adapter16x9 ? 0.57f : 0.8f;
  _currentScale = 0;
  _canvasScaler = GetComponent<Engine::UI::CanvasScaler>();
}

void CanvasScreenAdapter::CheckScale(float width, float height) {
  Engine::UI::CanvasScaler* scaler = _canvasScaler.Get();
  if (!scaler) {
    Engine::Debug::LogError("CanvasScreenAdapter on '" + name() + "': no canvas scaler on its object");
    return;
  }
  if (!(width > 0)) return;
  float r = height / width;
  // An unchanged ratio leaves the scaler alone: 1920x1080 and 1280x720 both give 0.5625. OnAwake's
  // 0 lets the first real ratio through.
  if (r == _currentScale) return;
  _currentScale = r;
  scaler->matchWidthOrHeight = r > _scale ? 0.f : 1.f;
  Engine::Debug::Log("CanvasScreenAdapter matchWidthOrHeight:" + Num(scaler->matchWidthOrHeight));
}

void SafeAreaContainer::OnAwake() { _canvasScaler = GetComponentInParent<Engine::UI::CanvasScaler>(true); }

void SafeAreaContainer::CheckScale(float width, float height) {
  // Looked up again while missing, so a container that gets a canvas above it later is fitted at
  // the next check.
  if (!_canvasScaler.Get()) _canvasScaler = GetComponentInParent<Engine::UI::CanvasScaler>(true);
  Engine::UI::CanvasScaler* scaler = _canvasScaler.Get();
  if (!scaler) return;
  if (scaler->screenMatchMode != Engine::UI::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight) {
    Engine::Debug::LogError("SafeAreaContainer仅支持MatchWidthOrHeight模式的Canvas");
    return;
  }
  Engine::Rect s = SafeAreaUtility::GetSafeArea(DISTANCE_TO_EDGE, _testMode == EditorTestMode::FrameworkDefault);
  auto near = [](float a, float b) { return std::fabs(a - b) < 0.1f; };
  if (near(s.x, _lastSafeArea.x) && near(s.y, _lastSafeArea.y) && near(s.width, _lastSafeArea.width) &&
      near(s.height, _lastSafeArea.height))
    return;
  Engine::Rect r = s;
  int mode = static_cast<int>(fitMode);
  float sw = std::trunc(width), sh = std::trunc(height);
  // Width mode takes only the horizontal extent from the safe area and spans the full screen
  // height; Height mode does the reverse. Other values use the safe area whole.
  if (mode == 1) r = {s.x, 0, s.width, sh};
  else if (mode == 2) r = {0, s.y, sw, s.height};
  float k = SafeAreaUtility::CalculateSale(*scaler);
  auto* rt = dynamic_cast<Engine::RectTransform*>(transform());
  if (rt) {
    Engine::Vector2 p = rt->pivot();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    float w = r.width / k, h = r.height / k;
    // With both anchors in the corner, the position is that of the pivot: r.x = 100, r.width =
    // 2000, k = 2 and p.x = 0.5 give w = 1000 and x = 50 + 500 = 550.
    rt->SetAnchoredPosition({std::trunc(r.x / k + w * p.x), std::trunc(r.y / k + h * p.y)});
    rt->SetSizeDelta({std::trunc(w), std::trunc(h)});
  }
  // Stored before the event, so listeners already read the new area from lastSafeArea().
  _lastSafeArea = s;
  OnSafeAreaChange.Invoke();
}

Engine::Rect SafeAreaUtility::GetSafeArea(float distanceToEdge, bool isDefaultMode) {
  if (isDefaultMode) return GetSafeAreaCustom(distanceToEdge);
  return Engine::Screen::safeArea();
}

Engine::Rect SafeAreaUtility::GetSafeAreaCustom(float distanceToEdge) {
  Engine::Vector2 size = Info::ScreenSize();
  float W = size.x, H = size.y, ratio = H != 0 ? W / H : 0;
  if (ratio >= 1 && ratio <= 2) return {0, 0, W, H};
  // At 2400x1080 the ratio is 2.22, u = 1.8 and a distance of 66 gives margins of 118.8, leaving a
  // width of 2162.4. A height of 0 counts as ratio 0 and takes the tall branch.
  float u = ratio < 1 ? W / 1068 : H / 600;
  return {u * distanceToEdge, 0, W - 2 * u * distanceToEdge, H};
}

float SafeAreaUtility::CalculateSale(const Engine::UI::CanvasScaler& scaler) {
  Engine::Vector2 size = Info::ScreenSize();
  float m = scaler.matchWidthOrHeight;
  Engine::Debug::Log(" CalculateSale:" + Num(m));
  // Blending the logarithms gives a geometric mean: width scale 1.25 and height scale 1 give 1.25
  // at match 0, 1 at match 1 and about 1.118 at 0.5. All sides must be above 0 for the logarithms
  // to be finite.
  double lw = std::log2(size.x / scaler.referenceResolution.x), lh = std::log2(size.y / scaler.referenceResolution.y);
  return static_cast<float>(std::exp2(lw + (lh - lw) * std::clamp(static_cast<double>(m), 0.0, 1.0)));
}

Engine::Rect SafeAreaUtility::ScaleSafeArea(Engine::Rect s, const Engine::UI::CanvasScaler& scaler) {
  float k = CalculateSale(scaler);
  return {s.x / k, s.y / k, s.width / k, s.height / k};
}

}  // namespace Lumeko::Modules::ScreenAdapter
