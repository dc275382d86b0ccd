// Scene-document factories of the screen adapters.
#include "GameEngine/Modules/Internal/ScreenAdapter/ScreenAdapterComponents.h"

#include <mutex>
#include <optional>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/CameraScreenAdapter.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/UI/CanvasScaler.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/CanvasScreenAdapter.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/SafeAreaContainer.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"

namespace Lumeko::Modules::ScreenAdapter {

namespace {
// Takes a Find result directly, so a missing key (null) and a value of another kind both come back
// empty and the caller keeps its default.
std::optional<double> Number(const LKJsonObject* v) {
  if (!v) return std::nullopt;
  if (auto i = v->IntegerValue()) return static_cast<double>(*i);
  if (auto f = v->FloatValue()) return *f;
  return std::nullopt;
}
// Expects a two-element array, x then y. `out` is written only when both are numbers, so [0.5,
// "a"] leaves a default such as pivot (0, -1) whole.
void ReadVector(const LKJsonObject& o, const char* name, Engine::Vector2& out) {
  const LKJsonObject* v = o.Find(name);
  const LKJsonList* list = v ? v->AsList() : nullptr;
  if (!list || list->size() != 2) return;
  auto x = Number(&(*list)[0]), y = Number(&(*list)[1]);
  if (x && y) out = {static_cast<float>(*x), static_cast<float>(*y)};
}
// A fractional number is cut toward zero, 1.9 to 1; the fallback stands in for a missing or
// non-numeric value.
int Integer(const LKJsonObject& o, const char* name, int fallback) {
  auto n = Number(o.Find(name));
  return n ? static_cast<int>(*n) : fallback;
}
}  // namespace

void RegisterScreenAdapterComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    using Engine::Assets::ComponentData;
    using Engine::Assets::SceneDocument;
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.ScreenAdapter.CameraScreenAdapter",
                                            [](Engine::GameObject& owner, const ComponentData& data) {
      // The object wakes after the builder returns, so the stored values are in place for Awake.
      auto& a = owner.AddComponent<CameraScreenAdapter>();
      if (auto o = LKJson::DeserializeSafeMode(data.json)) {
        // A missing devScreen stays (0, 0), which makes CheckScale take the design size from the
        // canvas scaler.
        ReadVector(*o, "devScreen", a.devScreen);
        ReadVector(*o, "pivot", a.pivot);
        ReadVector(*o, "anchor", a.anchor);
        // Without a stored size the member stays 0, and OnAwake then takes the camera's own
        // orthographicSize.
        if (auto s = Number(o->Find("defaultSize"))) a.defaultSize = static_cast<float>(*s);
      }
    });
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.ScreenAdapter.CanvasScreenAdapter",
                                            [](Engine::GameObject& owner, const ComponentData& data) {
      auto& a = owner.AddComponent<CanvasScreenAdapter>();
      // The number is cast unchecked: 0 is Adapter16x9, and OnAwake gives any other value the 0.8
      // threshold.
      if (auto o = LKJson::DeserializeSafeMode(data.json))
        a.screenAdapterType = static_cast<ScreenAdapterType>(Integer(*o, "ScreenAdapterType", 0));
    });
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.ScreenAdapter.SafeAreaContainer",
                                            [](Engine::GameObject& owner, const ComponentData& data) {
      auto& a = owner.AddComponent<SafeAreaContainer>();
      if (auto o = LKJson::DeserializeSafeMode(data.json)) {
        // Also cast unchecked. CheckScale tests for 1 and 2 only, so an unlisted number behaves
        // like All; for _testMode only 1 selects the built-in area.
        a.fitMode = static_cast<SafeAreaContainer::FitMode>(Integer(*o, "fitMode", 0));
        a._testMode = static_cast<SafeAreaContainer::EditorTestMode>(Integer(*o, "_testMode", 0));
      }
    });
  });
}

}  // namespace Lumeko::Modules::ScreenAdapter
