// Base of the particle group components: fills a shape with particles of one system, at its start or
// whenever a spawner or script calls Initialise (each call makes another native group). The group's
// handle is ThingPtr; the groups made for the extra parts of a decomposed outline are in SubPtrs.
#pragma once

#include <memory>

#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleGroupMaterial.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleMaterial.h"
#include "GameEngine/Modules/External/Aqualoom2D/Shapes/AQCorporeal.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/Vector2.h"

class AQParticleSystem;

class AQParticleGroup : public AQCorporeal {
 public:
  std::shared_ptr<AQParticleMaterial> ParticlesMaterial;
  std::shared_ptr<AQParticleGroupMaterial> GroupMaterial;
  Engine::Color _Color{0.337f, 0.4f, 0.8f, 0.486f};
  int ParticleSystemImIn = 0;
  float Strenght = 1;
  float AngularVelocity = 0;
  Engine::Vector2 LinearVelocity{0, 0};
  float LifeTime = 0;
  float Stride = 0;
  bool SpawnOnPlay = true;
  int UserData = 0;
  Engine::Handle<AQParticleSystem> sys;

  virtual LfHandle GetShape() = 0;
  void Initialise(AQParticleSystem& system);
  void InitialiseWithShape(LfHandle shape) override;
  // Deletes the particles of the group and of its extra parts, then the component.
  void Delete() override;
  void LogComplex() override;
  Engine::Vector2 GetPosition() const;
  Engine::Vector2 GetVelocity() const;
  int getPartNum() const { return ParticlesMaterial ? ParticlesMaterial->GetInt() : 0; }
  int getGroupNum() const { return GroupMaterial ? GroupMaterial->GetInt() : 0; }

 private:
  LfHandle Create(LfHandle shape);
};
LUMEKO_REFLECTABLE(AQParticleGroup);
