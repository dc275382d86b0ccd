// The sample pool's routine.
#include "GameEngine/Framework/Scripts/Base/Pool/Example/PoolTester.h"

#include <cmath>

#include "Platform/Core/Transform.h"

namespace Lumeko::Pool::Example {

Engine::ParticleSystem* ParticleFactory::Create() {
  return &Engine::GameObject::Create("ParticleSystem").AddComponent<Engine::ParticleSystem>();
}

void PoolTester::Start() {
  _pool = std::make_unique<ParticlePool>();
  _pool->SetFactory(std::make_shared<ParticleFactory>());
  // Nothing was prewarmed, so this request creates all ten systems, each followed by its own
  // coroutine.
  for (Engine::ParticleSystem* system : _pool->Request(10)) StartCoroutine(PlayOnce(system));
}

// Takes a handle, because the system may be destroyed while the coroutine is suspended; it is
// resolved again after every yield.
Engine::Routine PoolTester::PlayOnce(Engine::Handle<Engine::ParticleSystem> system) {
  // A uniform point inside a sphere of radius 5 around the origin.
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  Engine::Vector3 p;
  // Draws from the enclosing cube until the point is in the unit sphere: (0.9, 0.9, 0) has squared
  // length 1.62 and is redrawn, (0.6, 0.6, 0.5) has 0.97 and becomes (3, 3, 2.5).
  do {
    p = {unit(random_), unit(random_), unit(random_)};
  } while (p.sqrMagnitude() > 1.0f);
  if (auto* s = system.Get()) {
    s->transform()->SetPosition(p * 5.0f);
    s->Play();
    co_yield Engine::WaitForSeconds{s->main.duration};
  }
  if (auto* s = system.Get()) s->Stop(true);
  // A destroyed system also ends the wait, so the routine cannot hang on it.
  co_yield Engine::WaitUntil{[system] { return !system.Get() || !system.Get()->IsAlive(true); }};
  if (auto* s = system.Get(); s && _pool) _pool->Return(s);
}

}  // namespace Lumeko::Pool::Example
