// {"LongPressDuration": s} for DILongPress; {"DecayTime": s, "DefaultColor": [r,g,b,a], "FlashColor":
// [r,g,b,a], "Target": "node id"} for DLFlashGraphic (the target is the first graphic on that node).
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DebugInfoComponents.h"

#include <mutex>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DILongPress.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DLFlashGraphic.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DebugInfo.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"

namespace Lumeko::Others {

namespace {
// Tries the float reading first and then the integer one, so a whole number such as 1 is accepted
// however LKJson holds it. A missing key or another kind of value gives the fallback.
float Number(const LKJsonObject& o, const char* name, float fallback) {
  const LKJsonObject* v = o.Find(name);
  if (!v) return fallback;
  if (auto d = v->FloatValue()) return static_cast<float>(*d);
  if (auto i = v->IntegerValue()) return static_cast<float>(*i);
  return fallback;
}

// Takes exactly four numbers, with no clamping. A list of three, such as [1,0,0], is not completed
// with an alpha: the whole colour falls back.
Engine::Color ColorOf(const LKJsonObject& o, const char* name, Engine::Color fallback) {
  const LKJsonObject* v = o.Find(name);
  auto c = v ? v->AsList<double>() : std::nullopt;
  if (!c || c->size() != 4) return fallback;
  return Engine::Color(static_cast<float>((*c)[0]), static_cast<float>((*c)[1]), static_cast<float>((*c)[2]),
                       static_cast<float>((*c)[3]));
}
}  // namespace

// Each factory adds its component first and then applies the JSON on top, so data that does not
// parse still yields a working component with the defaults of its class.
void RegisterDebugInfoComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    using Engine::Assets::ComponentData;
    using Engine::Assets::SceneDocument;
    SceneDocument::RegisterComponentFactory("Lumeko.Others.DebugInfo", [](Engine::GameObject& owner, const ComponentData&) {
      owner.AddComponent<DebugInfo>();
    });
    SceneDocument::RegisterComponentFactory("Lumeko.Others.DILongPress", [](Engine::GameObject& owner, const ComponentData& data) {
      auto& press = owner.AddComponent<DILongPress>();
      // The current value is passed as the fallback, so the class default of 0.9 s stands when the
      // key is absent.
      if (auto o = LKJson::DeserializeSafeMode(data.json)) press.LongPressDuration = Number(*o, "LongPressDuration", press.LongPressDuration);
    });
    SceneDocument::RegisterComponentFactory("Lumeko.Others.DLFlashGraphic", [](Engine::GameObject& owner, const ComponentData& data) {
      auto& flash = owner.AddComponent<DLFlashGraphic>();
      auto o = LKJson::DeserializeSafeMode(data.json);
      if (!o) return;
      // Each key stands alone: {"DecayTime": 1} changes the fade and leaves both colours at their
      // defaults.
      flash.DecayTime = Number(*o, "DecayTime", flash.DecayTime);
      flash.DefaultColor = ColorOf(*o, "DefaultColor", flash.DefaultColor);
      flash.FlashColor = ColorOf(*o, "FlashColor", flash.FlashColor);
      if (const LKJsonObject* target = o->Find("Target"); target && target->AsString()) {
        Engine::Handle<DLFlashGraphic> self(&flash);
        // The target node may be built later than this component, so the lookup is left to
        // WhenBuilt. The component is held by handle in case it is gone by then, and a null node
        // leaves Target unassigned.
        SceneDocument::WhenBuilt(*target->AsString(), [self](Engine::GameObject* go) {
          if (auto* f = self.Get(); f && go) f->Target = go->GetComponent<Engine::Graphic>();
        });
      }
    });
  });
}

}  // namespace Lumeko::Others
