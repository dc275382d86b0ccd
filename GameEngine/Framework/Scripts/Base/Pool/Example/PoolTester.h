// The sample pool: particle systems requested from a pool, played once each and returned when their
// particles are gone.
#pragma once

#include <memory>
#include <random>

#include "GameEngine/Framework/Scripts/Base/Pool/ComponentPool.h"
#include "Platform/Particles/ParticleSystem.h"

namespace Lumeko::Pool::Example {

class ParticleFactory : public Factory::FactoryObject<Engine::ParticleSystem*> {
 public:
  // A new object "ParticleSystem" with a particle system.
  Engine::ParticleSystem* Create() override;
};

class ParticlePool : public ComponentPool<Engine::ParticleSystem> {
 public:
  std::shared_ptr<Factory::IFactory<Engine::ParticleSystem*>> GetFactory() const override { return _factory; }
  // Only a ParticleFactory is kept; any other is stored as none.
  void SetFactory(std::shared_ptr<Factory::IFactory<Engine::ParticleSystem*>> f) override {
    _factory = std::dynamic_pointer_cast<ParticleFactory>(f);
  }

 private:
  std::shared_ptr<ParticleFactory> _factory;
};

class PoolTester : public Engine::ScriptBehaviour {
 public:
  ParticlePool* pool() { return _pool.get(); }

 protected:
  void Start() override;

 private:
  Engine::Routine PlayOnce(Engine::Handle<Engine::ParticleSystem> system);

  std::unique_ptr<ParticlePool> _pool;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace Lumeko::Pool::Example
