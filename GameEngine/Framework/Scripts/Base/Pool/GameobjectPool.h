// A pool of scene objects made by a GameobjectFactory; with IsRest, returned objects are reset.
#pragma once

#include <memory>

#include "GameEngine/Framework/Scripts/Base/Factory/GameobjectFactory.h"
#include "GameEngine/Framework/Scripts/Base/Pool/PoolObject.h"

namespace Lumeko::Pool {

class GameobjectPool : public PoolObject<Engine::GameObject*> {
 public:
  std::shared_ptr<Factory::IFactory<Engine::GameObject*>> GetFactory() const override { return factory_; }
  // Only a GameobjectFactory is kept; any other factory is stored as none.
  void SetFactory(std::shared_ptr<Factory::IFactory<Engine::GameObject*>> factory) override {
    factory_ = std::dynamic_pointer_cast<Factory::GameobjectFactory>(factory);
  }

  void Return(Engine::GameObject* member) override;
  using PoolObject<Engine::GameObject*>::Return;
  // Inactive, named "GameObject", at the origin with no rotation. The caller activates it again.
  virtual void Rest(Engine::GameObject* member);
  virtual void Destroy(Engine::GameObject* member);

  bool IsRest = false;

 private:
  std::shared_ptr<Factory::GameobjectFactory> factory_;
};

}  // namespace Lumeko::Pool
