// Destroys the particles inside its fixture's shape each step and reports how many of each kind
// (by user data, or by colour for user data 0) it removed: {destroyed, normal, dirty, acid}.
#pragma once

#include <functional>
#include <vector>

#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/NativePhysics/LiquidFunApi.h"
#include "Platform/Reflection/TypeBuilder.h"

class AQParticleSystem;
class AQParticle;

class AQParticleDestroyer final : public Engine::ScriptBehaviour {
 public:
  using Listener = std::function<void(std::vector<int>)>;
  int ParticleSystemImIn = 0;
  Engine::Handle<AQParticleSystem> sys;
  LfHandle Shape = 0;
  Listener listener;
  int normalNum = 0;
  int dirtyNum = 0;
  int acidNum = 0;

  void SetDestroyListener(Listener callback) { listener = std::move(callback); }
  // The kind a particle counts as.
  static int Classify(const AQParticle& p);

 protected:
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override { listener = nullptr; }
};
LUMEKO_REFLECTABLE(AQParticleDestroyer);
