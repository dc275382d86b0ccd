// The scene-object pool's reset and destroy steps.
#include "GameEngine/Framework/Scripts/Base/Pool/GameobjectPool.h"

#include "Platform/Core/Transform.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Pool {

void GameobjectPool::Return(Engine::GameObject* member) {
  PoolObject<Engine::GameObject*>::Return(member);
  // Without IsRest the object goes back as it is, still active if it was; Request does not change
  // its state either.
  if (IsRest) Rest(member);
}

// Parent and scale are left as they were.
void GameobjectPool::Rest(Engine::GameObject* member) {
  member->SetActive(false);
  member->SetName("GameObject");
  member->transform()->SetPosition(Engine::Vector3::zero());
  member->transform()->SetRotation(Engine::Quaternion::identity());
}

// Acts on the object alone and leaves Available untouched, so it is for members that are not
// waiting in the pool.
void GameobjectPool::Destroy(Engine::GameObject* member) {
  Engine::Object::Destroy(member);
  Engine::Debug::Log("Destroy a cube.");
}

}  // namespace Lumeko::Pool
