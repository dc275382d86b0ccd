// Scene-document factories of the tools.
#include "GameEngine/Framework/Scripts/Tools/ToolsComponents.h"

#include <mutex>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Scripts/Tools/AdMoveLimit.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"

namespace Lumeko::Framework::Tools {

// The std::once_flag makes repeated calls harmless, so the factory is registered a single time.
void RegisterToolsComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    Engine::Assets::SceneDocument::RegisterComponentFactory(
        "Lumeko.Framework.Tools.AdMoveLimit", [](Engine::GameObject& owner, const Engine::Assets::ComponentData& data) {
          // The component is added before its data is parsed, so unreadable JSON still leaves a
          // limit on the object, with its default values.
          auto& limit = owner.AddComponent<AdMoveLimit>();
          auto o = LKJson::DeserializeSafeMode(data.json);
          if (!o) return;
          auto number = [&](const char* name, float& out) {
            if (const LKJsonObject* v = o->Find(name)) {
              // The integer reading is tried first and the fractional one second, so both 12 and
              // 12.5 are accepted. A missing member leaves the field's default alone.
              if (auto i = v->IntegerValue()) out = static_cast<float>(*i);
              else if (auto f = v->FloatValue()) out = static_cast<float>(*f);
            }
          };
          number("marginLeft", limit.marginLeft);
          number("marginRight", limit.marginRight);
          number("marginTop", limit.marginTop);
          number("marginBottom", limit.marginBottom);
          // Missing keeps the component's own default, while a member that is present but yields
          // no boolean counts as true.
          if (const LKJsonObject* v = o->Find("isLimitRect")) limit.isLimitRect = v->BoolValue().value_or(true);
        });
  });
}

}  // namespace Lumeko::Framework::Tools
