// Scene-document factories of the tips.
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsComponents.h"

#include <mutex>

#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsNode.h"
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsText.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"

namespace Lumeko::Modules::TopTips {

// The once flag lets one call do the registration; calls arriving meanwhile wait for it to finish.
void RegisterTopTipsComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    using Engine::Assets::ComponentData;
    using Engine::Assets::SceneDocument;
    // The name is the key a document's component is matched by, so it has to stay equal to the
    // name in the templates. All three factories ignore the component data and add the component
    // with its default fields; TopTipsText then finds its text and background by itself in Awake.
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.TopTips.TopTipsNode",
                                            [](Engine::GameObject& o, const ComponentData&) { o.AddComponent<TopTipsNode>(); });
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.TopTips.TopTipsText",
                                            [](Engine::GameObject& o, const ComponentData&) { o.AddComponent<TopTipsText>(); });
    SceneDocument::RegisterComponentFactory("Lumeko.Modules.TopTips.TopTipsCanvas",
                                            [](Engine::GameObject& o, const ComponentData&) { o.AddComponent<TopTipsCanvas>(); });
  });
}

}  // namespace Lumeko::Modules::TopTips
