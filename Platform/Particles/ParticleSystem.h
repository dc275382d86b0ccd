// A particle system: it emits particles from its shape while playing, moves them under gravity and lets
// them die at the end of their lifetime; its ParticleSystemRenderer (added with it) draws them.
//
// Invariants:
// - Reproducible: every random pick comes from the system's own generator, seeded with `randomSeed` at
//   each Play from stopped (and at Simulate with restart), so the same settings and steps give the same
//   particles, whatever the frame rate: a particle emitted between two frames is placed where it would be
//   at the end of the frame (emission times are exact; motion is the closed form p + v t + a t^2 / 2).
// - Rate emission: with rate r the k-th particle of a cycle leaves at k/r seconds into it (fractions carry
//   over frames); bursts fire at their times into each cycle. Nothing is emitted past `maxParticles`.
// - States: playing (emitting while the duration runs; a looping system starts a new cycle, one that does
//   not loop stops emitting at its end), paused (nothing moves), stopped (not emitting; live particles
//   still age and move until they die).
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Core/Color.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Particles/ParticleSystemModules.h"

namespace Engine {

// One live particle, in the system's simulation space.
struct Particle {
  Vector3 position;
  Vector3 velocity;
  Vector3 acceleration;  // gravity times its modifier, fixed at emission
  float startLifetime = 1;
  float remainingLifetime = 1;
  float startSize = 1;
  float rotation = 0;  // radians
  Color startColor = Color::white();
  std::uint32_t randomSeed = 0;  // the particle's own picks for the over-lifetime modules

  float age() const { return startLifetime - remainingLifetime; }
  float normalizedAge() const { return startLifetime > 0 ? age() / startLifetime : 1; }
};

class ParticleSystem : public ScriptBehaviour {
 public:
  static constexpr Vector3 kGravity{0, -9.81f, 0};

  ParticleSystemMainModule main;
  ParticleSystemEmissionModule emission;
  ParticleSystemShapeModule shape;
  ParticleSystemColorOverLifetimeModule colorOverLifetime;
  ParticleSystemSizeOverLifetimeModule sizeOverLifetime;
  ParticleSystemTextureSheetAnimationModule textureSheetAnimation;
  std::uint32_t randomSeed = 0;

  // Starts (from stopped: from the start of the duration, after the start delay) or resumes (paused).
  void Play(bool withChildren = true);
  void Pause(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  // `count` particles now, playing or not (negative counts emit nothing).
  void Emit(int count);
  // Runs `t` seconds at once (in fixed steps when asked), from the start when `restart`, then pauses.
  void Simulate(float t, bool withChildren = true, bool restart = true, bool fixedTimeStep = true);

  bool isPlaying() const { return state_ == State::Playing; }
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped && particles_.empty(); }
  bool isEmitting() const { return state_ == State::Playing && emitting_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  // Seconds into the current cycle (the start delay not counted).
  float time() const { return time_; }
  // True while emitting or while particles are alive.
  bool IsAlive(bool withChildren = true) const;

  const std::vector<Particle>& particles() const { return particles_; }
  // What the over-lifetime modules make of a particle now: its colour and size, and its tile of the
  // texture sheet (uv, 0..1, v up).
  Color CurrentColor(const Particle& p) const;
  float CurrentSize(const Particle& p) const;
  void CurrentTile(const Particle& p, Vector2& uvMin, Vector2& uvMax) const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  bool CopyTo(GameObject& target, const CopyMap& map) const override;

 private:
  enum class State { Stopped, Playing, Paused };

  std::vector<ParticleSystem*> Subtree(bool withChildren) const;
  void Restart();
  void Step(float dt);
  void Age(float dt);
  void EmitOver(float dt);
  float LifetimeBound() const;
  // Emits what falls due in [from, to) of the cycle; `tail` is the step's time after `to`.
  void EmitSpan(float from, float to, float tail);
  void EmitOne(float age);
  // Emits up to `count` particles of one `age` while there is room; returns how many it ran.
  double EmitMany(double count, float age);
  // Advances the picks as `count` discarded emissions would.
  void SkipEmits(double count);
  int Capacity() const;
  float Random01();
  float Duration() const;

  State state_ = State::Stopped;
  bool emitting_ = false;
  bool startedOnce_ = false;
  bool warnedCeiling_ = false;
  float time_ = 0;
  float delayLeft_ = 0;
  float owed_ = 0;  // fractional particles carried to the next step
  std::uint32_t rng_ = 0;
  std::uint32_t rateRng_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace Engine
