// Scene-document factories of the touch kit.
#include "GameEngine/Modules/Internal/Touch/TouchComponents.h"

#include <mutex>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/Touch/LumekoInputModule.h"
#include "GameEngine/Modules/Internal/Touch/TouchEvent.h"
#include "GameEngine/Modules/Internal/Touch/TouchMerge.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"

namespace Lumeko::Modules::Touch {

namespace {
// The fallback covers two cases, a missing key and a value that does not read as a boolean.
bool Flag(const LKJsonObject& o, const char* name, bool fallback) {
  const LKJsonObject* v = o.Find(name);
  return v ? v->BoolValue().value_or(fallback) : fallback;
}
}  // namespace

void RegisterTouchComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    using Engine::Assets::ComponentData;
    using Engine::Assets::SceneDocument;
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.Touch.LumekoInputModule", [](Engine::GameObject& owner, const ComponentData& data) {
      auto& module = owner.AddComponent<LumekoInputModule>();
      // The component is added before its data is parsed, so unreadable JSON still leaves one with
      // its own defaults. An absent maxFinger keeps the member's value, while one that is present
      // but not an integer becomes 1.
      if (auto o = LKJson::DeserializeSafeMode(data.json))
        if (const LKJsonObject* v = o->Find("maxFinger")) module.maxFinger = static_cast<int>(v->IntegerValue().value_or(1));
    });
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.Touch.TouchEvent", [](Engine::GameObject& owner, const ComponentData& data) {
      auto& t = owner.AddComponent<TouchEvent>();
      if (auto o = LKJson::DeserializeSafeMode(data.json)) {
        // Each flag's current value serves as its fallback, so {"isSleep": false} gives an awake
        // receiver whose other two flags stay true.
        t.isSleep = Flag(*o, "isSleep", t.isSleep);
        t.isPassEvent = Flag(*o, "isPassEvent", t.isPassEvent);
        t.isSwallowTouch = Flag(*o, "isSwallowTouch", t.isSwallowTouch);
      }
    });
    // Takes no settings; the merging happens later, in TouchMerge::Start.
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.Touch.TouchMerge", [](Engine::GameObject& owner, const ComponentData&) {
      owner.AddComponent<TouchMerge>();
    });
  });
}

}  // namespace Lumeko::Modules::Touch
