// Makes copies of a template object (a prefab) under a parent transform.
#pragma once

#include <memory>

#include "GameEngine/Framework/Scripts/Base/Factory/IFactory.h"
#include "Platform/Assets/GameObjectTemplate.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"

namespace Lumeko::Factory {

class GameobjectFactory : public FactoryObject<Engine::GameObject*> {
 public:
  GameobjectFactory() = default;
  GameobjectFactory(std::shared_ptr<const Engine::Assets::GameObjectTemplate> tmpl, Engine::Transform* parent)
      : template_(std::move(tmpl)), parent_(parent) {}
  // Copies of a live scene object (Object::Instantiate) instead of a document.
  GameobjectFactory(Engine::GameObject* liveTemplate, Engine::Transform* parent) : live_(liveTemplate), parent_(parent) {}

  // A copy of the template as a child of the parent (a root when the parent is gone or none).
  Engine::GameObject* Create() override;

  std::shared_ptr<const Engine::Assets::GameObjectTemplate> templateObject() const { return template_; }
  Engine::Transform* parent() const { return parent_.Get(); }

 private:
  std::shared_ptr<const Engine::Assets::GameObjectTemplate> template_;
  Engine::Handle<Engine::GameObject> live_;
  Engine::Handle<Engine::Transform> parent_;
};

}  // namespace Lumeko::Factory
