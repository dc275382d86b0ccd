// Scene-document factories of the atlas components.
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasComponents.h"

#include <mutex>
#include <string>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicImage.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSprite.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"

namespace Orbitex {

namespace {

using Engine::Assets::ComponentData;
using Engine::Assets::SceneDocument;
using Lumeko::LKJson;
using Lumeko::LKJsonObject;

// Changes `group` only for one of the four page sizes. A missing key is passed over silently; any
// other value warns and keeps the default. So 1024 becomes Size_1024, while 1000 must not reach
// the cast, which would yield a value with no enumerator that is then used as a page edge.
void ReadGroup(const LKJsonObject& o, DynamicAtlasGroup& group, const std::string& owner) {
  const LKJsonObject* v = o.Find("atlasGroup");
  if (!v) return;
  auto n = v->IntegerValue();
  if (n && (*n == 256 || *n == 512 || *n == 1024 || *n == 2048)) {
    group = static_cast<DynamicAtlasGroup>(*n);
    return;
  }
  Engine::Debug::LogWarning("atlasGroup of " + owner + " is not 256, 512, 1024 or 2048; kept " +
                            std::to_string(static_cast<int>(group)));
}

}  // namespace

void RegisterDynamicAtlasComponents() {
  static std::once_flag once;
  std::call_once(once, [] {
    SceneDocument::RegisterComponentFactory(
        "Orbitex.DynamicImage", [](Engine::GameObject& owner, const ComponentData& data) {
          // Added before the JSON is parsed, so an object whose data does not parse still has its
          // image, with default settings.
          auto& image = owner.AddComponent<DynamicImage>();
          auto o = LKJson::DeserializeSafeMode(data.json);
          if (!o) return;
          // Read before the sprite is set, because the image takes its atlas once, by the group it
          // holds at that moment.
          ReadGroup(*o, image.atlasGroup, owner.name());
          // Only a list of exactly four entries is used, which also keeps the writes inside v. An
          // entry that is neither a float nor an integer counts as 1, so [0, 0.5, null, 1] gives
          // (0, 0.5, 1, 1).
          if (const LKJsonObject* c = o->Find("color"); c && c->AsList() && c->AsList()->size() == 4) {
            float v[4];
            std::size_t i = 0;
            for (const auto& n : *c->AsList())
              v[i++] = static_cast<float>(n.FloatValue().value_or(static_cast<double>(n.IntegerValue().value_or(1))));
            image.color = Engine::Color(v[0], v[1], v[2], v[3]);
          }
          const LKJsonObject* s = o->Find("sprite");
          // A missing key and a value that is not a string both end as an empty address, which
          // leaves the image without a sprite and gives no warning.
          std::string address = s ? s->AsString().value_or("") : "";
          if (address.empty()) return;
          auto sprite = Lumeko::Modules::Addressable::AddressablesManager::GetSprite(address);
          // A failed load only warns; the null sprite is still passed on.
          if (!sprite) Engine::Debug::LogWarning("no sprite at \"" + address + "\" for " + owner.name());
          image.SetSprite(sprite);
        });
    SceneDocument::RegisterComponentFactory("Orbitex.DynamicSprite",
                                            [](Engine::GameObject& owner, const ComponentData& data) {
                                              // Only the group is read here; the picture comes
                                              // from the sprite renderer beside it.
                                              auto& sprite = owner.AddComponent<DynamicSprite>();
                                              if (auto o = LKJson::DeserializeSafeMode(data.json))
                                                ReadGroup(*o, sprite.atlasGroup, owner.name());
                                            });
  });
}

}  // namespace Orbitex
