// Draws a particle system's particles as pooled "WaterDrop" sprites on the "Water" layer, children of
// the drawer hidden from the hierarchy. More particles show more drops at once (spare ones first);
// fewer hide one drop per step, so drops are neither made nor hidden in bursts.
//
// The drop sprite is the drawer's DropTexture (the package's drop sprite unless the scene sets one);
// it also sets the drops' size (s = 2 * (2 / (width / 200)) * radius; 200 pixels without a sprite).
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticle.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Reflection/TypeBuilder.h"
#include "Platform/UI/Graphic.h"

class AQParticleSystem;

class AQDrawParticleSystem : public Engine::ScriptBehaviour {
 public:
  using Records = std::vector<std::shared_ptr<AQParticle>>;
  static constexpr const char* kDropAddress = "Assets/GameEngine/Modules/External/Aqualoom2D/Art/Sprites/dropTexture.png";

  float ParticleDrawScale = 4;
  int DrawParticlesWithThisUserData = 0;
  Engine::Handle<AQParticleSystem> mParticleSyetem;
  Engine::Handle<AQParticleSystem> sys;
  std::deque<Engine::Handle<Engine::SpriteRenderer>> activePool;
  std::deque<Engine::Handle<Engine::SpriteRenderer>> deactivePool;
  bool debug = false;
  std::shared_ptr<Engine::Assets::Sprite> DropTexture;

  void Initialise(AQParticleSystem& system);
  virtual void UpdateParticles(const Records& particles);
  // Only the particles of this drawer's user data, then the virtual.
  void UpdateParticles(const Records& particles, bool multi);
  void UpdatePool(const Records& particles);
  Engine::SpriteRenderer* CreateParticle();
  // The drop sprite's scale for the system's radius.
  float DropScale() const;

 protected:
  void OnDestroy() override;
  // The next drop on screen, moved to the particle; the caller colours it.
  Engine::SpriteRenderer* Place(const AQParticle& p);
};
LUMEKO_REFLECTABLE(AQDrawParticleSystem);
