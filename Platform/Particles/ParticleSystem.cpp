// Particle counts over time.
#include "Platform/Particles/ParticleSystem.h"

#include <algorithm>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"

namespace Engine {

std::vector<ParticleSystem*> ParticleSystem::Subtree(bool withChildren) const {
  if (!withChildren) return {const_cast<ParticleSystem*>(this)};
  return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* p : Subtree(withChildren)) {
    p->playing_ = p->emitting_ = true;
    p->elapsed_ = 0;
    p->owed_ = 0;
  }
}

void ParticleSystem::Stop(bool withChildren) {
  for (ParticleSystem* p : Subtree(withChildren)) p->emitting_ = false;
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  for (ParticleSystem* p : Subtree(withChildren))
    if (p->emitting_ || !p->ages_.empty()) return true;
  return false;
}

void ParticleSystem::Update() {
  float dt = Time::deltaTime();
  for (float& a : ages_) a += dt;
  std::erase_if(ages_, [this](float a) { return a >= lifetime; });
  if (emitting_) {
    elapsed_ += dt;
    owed_ += rate * dt;
    while (owed_ >= 1) {
      ages_.push_back(0);
      owed_ -= 1;
    }
    if (!loop && elapsed_ >= duration) emitting_ = false;
  }
  if (!emitting_ && ages_.empty()) playing_ = false;
}

}  // namespace Engine
