// The one physics manager of a scene: creates the native world and everything in it at scene start,
// steps it on every fixed step with its own time step, dispatches the step's contacts and copies the
// poses of moving bodies back onto their objects.
//
// Invariants:
//  - A second active manager in the loaded scenes stops every manager at its start: no world, and no
//    work on later fixed steps.
//  - Body indices only grow; a deleted body's index is never given again. The body table holds weak
//    references: a body whose object was destroyed some other way stays listed and is skipped.
//  - The world ends when the manager is destroyed, with every native object in it.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/AQContactListener.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"
#include "Platform/NativePhysics/LiquidFunApi.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQBody;
class AQParticleSystem;

class AQManager : public Engine::ScriptBehaviour {
 public:
  Engine::Vector2 Gravity{0.0f, -9.81f};
  float TimeStep = 0.016666668f;
  int VelocityIterations = 6;
  int m_positionIterations = 2;
  bool DebugMessages = true;
  bool OverrideParticleIterations = false;
  int ParticleIterationsOverride = 2;
  bool UseContactListener = false;
  int m_particleIterations = 2;
  std::vector<Engine::Handle<AQParticleSystem>> ParticleSystems;
  LfHandle worldPtr = 0;
  std::map<int, Engine::Handle<AQBody>> allBodies;
  int bodiesIndex = 0;
  std::vector<AQBody*> bodies;
  AQBody* bod = nullptr;

  LfHandle GetPtr() const { return worldPtr; }
  int AddBody(AQBody& body);
  void RemoveBody(int index);
  void UpdateBody();
  const std::shared_ptr<AQContactListener>& ContactListener() const { return contactListener_; }
  void SetContactListener(std::shared_ptr<AQContactListener> listener) { contactListener_ = std::move(listener); }
  // The live body under `index`, or null.
  AQBody* BodyAt(int index) const;
  // The particle system at `index` of ParticleSystems, or null.
  AQParticleSystem* SystemAt(int index) const;

 protected:
  void Awake() override;
  void FixedUpdate() override;
  void OnDestroy() override;

 private:
  // Steps 8 to 10 of the start: the scene's particle systems and the particle iterations.
  void InitialiseParticleSystems();

  std::shared_ptr<AQContactListener> contactListener_;
  bool stopped_ = false;
};
LUMEKO_REFLECTABLE(AQManager);
