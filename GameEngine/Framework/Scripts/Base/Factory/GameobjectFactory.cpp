// Copies of a prefab under a parent.
#include "GameEngine/Framework/Scripts/Base/Factory/GameobjectFactory.h"

#include <stdexcept>

#include "Platform/Core/Transform.h"

namespace Lumeko::Factory {

// A live template wins over the document one. Both handles are resolved on each call, so a
// destroyed parent simply yields a root object.
Engine::GameObject* GameobjectFactory::Create() {
  Engine::Transform* p = parent_.Get();
  if (Engine::GameObject* live = live_.Get()) {
    Engine::GameObject& copy = Engine::Object::Instantiate(*live, p);
    return &copy;
  }
  // Also reached when a factory built on a live object outlives that object.
  if (!template_) throw std::logic_error("GameobjectFactory has no template");
  return &template_->Instantiate({}, p ? p->gameObject() : nullptr);
}

}  // namespace Lumeko::Factory
