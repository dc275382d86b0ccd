// {"textCpmt": "node id"} for ShowAnimationName (the first text label on that node); the others take
// nothing.
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/DebugLabelsComponents.h"

#include <mutex>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/ShowAnimationInfo.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/ShowAnimationName.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/TopTipsTest.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"

namespace Lumeko::Others {

// Registers under the names that scene documents use for these types. The first two factories
// ignore their data; only ShowAnimationName reads any.
void RegisterDebugLabelsComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    using Engine::Assets::ComponentData;
    using Engine::Assets::SceneDocument;
    SceneDocument::RegisterComponentFactory("Lumeko.Others.ShowAnimationInfo", [](Engine::GameObject& owner, const ComponentData&) {
      owner.AddComponent<ShowAnimationInfo>();
    });
    SceneDocument::RegisterComponentFactory("Lumeko.Others.TopTipsTest", [](Engine::GameObject& owner, const ComponentData&) {
      owner.AddComponent<TopTipsTest>();
    });
    SceneDocument::RegisterComponentFactory("Lumeko.Others.ShowAnimationName", [](Engine::GameObject& owner, const ComponentData& data) {
      // Added before the data is looked at, so bad or missing JSON still gives a label component,
      // which then has no text to write to.
      auto& label = owner.AddComponent<ShowAnimationName>();
      auto o = LKJson::DeserializeSafeMode(data.json);
      const LKJsonObject* text = o ? o->Find("textCpmt") : nullptr;
      auto id = text ? text->AsString() : std::nullopt;
      // Covers three cases at once: JSON that does not parse, no "textCpmt" key, and a value that
      // is not a string.
      if (!id) return;
      Engine::Handle<ShowAnimationName> self(&label);
      // Waits for the named node, which may come after this one in the document. The handle guards
      // against the label being destroyed first; a null node leaves textCpmt unset.
      SceneDocument::WhenBuilt(*id, [self](Engine::GameObject* go) {
        if (auto* l = self.Get(); l && go) l->textCpmt = go->GetComponent<Engine::UI::Text>();
      });
    });
  });
}

}  // namespace Lumeko::Others
