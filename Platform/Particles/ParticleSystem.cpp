// Emission, motion and the over-lifetime modules of particle systems.
#include "Platform/Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Quaternion.h"
#include "Platform/Core/Time.h"
#include "Platform/Core/Transform.h"
#include "Platform/Log/Debug.h"
#include "Platform/Particles/ParticleSystemRenderer.h"

namespace Engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kMinDuration = 0.05f;
constexpr float kMinLifetime = 1e-4f;
// Simulate runs at most this many fixed steps; time before them is one step.
constexpr int kMaxSimulateSteps = 1000;
// maxParticles above this is held to it: a script's number must not size the particle store unbounded
// (a million particles are some 70 MB, a hundred times what a busy effect draws).
constexpr int kMaxParticlesCeiling = 1'000'000;
// EmitOne's picks, drawn whether the particle is kept or not.
constexpr std::uint32_t kPicksPerParticle = 9;
// Emissions tried in one go before the rest are counted as discarded, for a cap that lifetimes which
// mostly fall below zero never fill.
constexpr double kTriesPerRoom = 16;

std::uint32_t Mix(std::uint32_t z) {
  z = (z ^ (z >> 16)) * 0x85ebca6bu;
  z = (z ^ (z >> 13)) * 0xc2b2ae35u;
  return z ^ (z >> 16);
}

float ToUnit(std::uint32_t z) { return static_cast<float>(z >> 8) * (1.0f / 16777216.0f); }

// A particle's fixed pick for one module, so its value follows one curve over its life.
enum Salt : std::uint32_t { kColorSalt = 0x1234567u, kSizeSalt = 0x2345678u, kFrameSalt = 0x3456789u, kStartFrameSalt = 0x456789Au };
float PickOf(const Particle& p, Salt salt) { return ToUnit(Mix(p.randomSeed ^ (salt * 0x9E3779B9u))); }

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

}  // namespace

float ParticleSystem::Random01() {
  rng_ += 0x9E3779B9u;
  return ToUnit(Mix(rng_));
}

float ParticleSystem::Duration() const { return std::isfinite(main.duration) ? std::max(main.duration, kMinDuration) : kMinDuration; }

std::vector<ParticleSystem*> ParticleSystem::Subtree(bool withChildren) const {
  if (!withChildren) return {const_cast<ParticleSystem*>(this)};
  return gameObject()->GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Awake() {
  if (!GetComponent<ParticleSystemRenderer>()) gameObject()->AddComponent<ParticleSystemRenderer>();
}

void ParticleSystem::Start() {
  if (main.playOnAwake && !startedOnce_) Play(false);
}

void ParticleSystem::Restart() {
  rng_ = rateRng_ = randomSeed;
  time_ = 0;
  owed_ = 0;
  delayLeft_ = std::max(0.0f, main.startDelay.Evaluate(0, Random01()));
  if (!std::isfinite(delayLeft_)) delayLeft_ = 0;
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* p : Subtree(withChildren)) {
    p->startedOnce_ = true;
    if (p->state_ == State::Playing) continue;
    if (p->state_ == State::Stopped) {
      p->Restart();
      p->emitting_ = true;
    }
    p->state_ = State::Playing;
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* p : Subtree(withChildren)) {
    p->startedOnce_ = true;
    if (p->state_ == State::Playing || !p->particles_.empty()) p->state_ = State::Paused;
  }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  for (ParticleSystem* p : Subtree(withChildren)) {
    p->startedOnce_ = true;
    p->state_ = State::Stopped;
    p->emitting_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p->particles_.clear();
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* p : Subtree(withChildren)) p->particles_.clear();
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  for (ParticleSystem* p : Subtree(withChildren))
    if (p->isEmitting() || !p->particles_.empty()) return true;
  return false;
}

int ParticleSystem::Capacity() const { return std::clamp(main.maxParticles, 0, kMaxParticlesCeiling); }

void ParticleSystem::SkipEmits(double count) {
  if (!(count > 0)) return;
  // The generator only counts up, so discarded emissions advance it without running them.
  auto n = static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::fmod(std::floor(count), 4294967296.0)));
  rng_ += n * (kPicksPerParticle * 0x9E3779B9u);
}

double ParticleSystem::EmitMany(double count, float age) {
  if (age >= 2 * LifetimeBound() + 1) return 0;  // none of them could live
  if (main.maxParticles > kMaxParticlesCeiling && !warnedCeiling_) {
    warnedCeiling_ = true;
    Debug::LogWarning("ParticleSystem \"" + gameObject()->name() + "\": maxParticles " +
                      std::to_string(main.maxParticles) + " is held to " + std::to_string(kMaxParticlesCeiling));
  }
  double tries = std::min(count, kTriesPerRoom * Capacity() + 64), done = 0;
  while (done < tries && particleCount() < Capacity()) {
    EmitOne(age);
    ++done;
  }
  return done;
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  SkipEmits(count - EmitMany(count, 0));
}

void ParticleSystem::Simulate(float t, bool withChildren, bool restart, bool fixedTimeStep) {
  if (!std::isfinite(t) || t < 0) return;
  for (ParticleSystem* p : Subtree(withChildren)) {
    p->startedOnce_ = true;
    if (restart) {
      p->particles_.clear();
      p->state_ = State::Stopped;
    }
    if (p->state_ != State::Playing) p->Play(false);
    float total = t * std::max(0.0f, p->main.simulationSpeed);
    // Motion and emission times are exact at any step, so what lies before the last fixed steps is run
    // as one step (which skips whole cycles that leave nothing alive).
    float fixed = Time::fixedDeltaTime();
    float tail = fixedTimeStep ? std::min(total, fixed * kMaxSimulateSteps) : 0;
    p->Step(total - tail);
    for (int i = 0; fixed > 0 && tail > 0 && i < kMaxSimulateSteps; ++i) {
      float step = std::min(fixed, tail);
      p->Step(step);
      tail -= step;
    }
    if (tail > 0) p->Step(tail);
    p->state_ = State::Paused;
  }
}

void ParticleSystem::Update() {
  if (state_ == State::Paused) return;
  if (state_ == State::Stopped && particles_.empty()) return;
  Step(Time::deltaTime() * std::max(0.0f, main.simulationSpeed));
}

void ParticleSystem::Age(float dt) {
  std::erase_if(particles_, [dt](Particle& p) {
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0) return true;
    p.position = p.position + p.velocity * dt + p.acceleration * (0.5f * dt * dt);
    p.velocity = p.velocity + p.acceleration * dt;
    return false;
  });
}

void ParticleSystem::Step(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return;
  Age(dt);
  if (state_ == State::Playing && emitting_) EmitOver(dt);
  // A system that has run its duration stays playing while its last particles live.
  if (state_ == State::Playing && !emitting_ && particles_.empty()) state_ = State::Stopped;
}

float ParticleSystem::LifetimeBound() const {
  const MinMaxCurve& c = main.startLifetime;
  float bound = std::max(std::fabs(c.constantMin), std::fabs(c.constantMax));
  for (const auto* curve : {&c.curveMin, &c.curveMax})
    for (const Keyframe& k : curve->keys) bound = std::max(bound, std::fabs(k.value * c.curveMultiplier));
  return bound;
}

void ParticleSystem::EmitOver(float dt) {
  float left = dt;
  if (delayLeft_ > 0) {
    float used = std::min(delayLeft_, left);
    delayLeft_ -= used;
    left -= used;
  }
  float duration = Duration();
  // Whole cycles whose particles all die before the step ends are skipped, so a long Simulate ends.
  float keep = duration + 2 * LifetimeBound() + 1;
  if (main.loop && left > keep + duration) {
    particles_.clear();
    left -= std::floor((left - keep) / duration) * duration;
  }
  while (left > 0 && emitting_) {
    float span = std::min(left, duration - time_);
    EmitSpan(time_, time_ + span, left - span);
    time_ += span;
    left -= span;
    if (time_ >= duration) {
      if (main.loop) {
        time_ = 0;
      } else {
        time_ = duration;
        emitting_ = false;
      }
    }
  }
}

void ParticleSystem::EmitSpan(float from, float to, float tail) {
  if (!emission.enabled) return;
  float duration = Duration();
  float phase = from / duration;
  for (const ParticleSystemBurst& b : emission.bursts) {
    float interval = std::max(b.repeatInterval, 1e-3f);
    float skip = std::ceil((from - b.time) / interval);
    int first = skip > 1 ? static_cast<int>(std::min(skip, 1e9f)) - 1 : 0;
    for (int c = first; b.cycleCount <= 0 || c < b.cycleCount; ++c) {
      float at = b.time + static_cast<float>(c) * interval;
      if (at >= to || at >= duration) break;
      if (at < from) continue;
      bool fires = Random01() < b.probability;
      float n = b.count.Evaluate(phase, Random01());
      if (!fires || !(n > 0)) continue;
      double count = std::round(std::min(n, 1e6f));
      SkipEmits(count - EmitMany(count, to - at + tail));
    }
  }
  // Its own stream: picks once per step, so the particles' picks stay the same at any frame rate.
  rateRng_ += 0x9E3779B9u;
  float rate = emission.rateOverTime.Evaluate(phase, ToUnit(Mix(rateRng_ ^ 0x5bd1e995u)));
  if (!(rate > 0) || !std::isfinite(rate)) return;
  float before = owed_;
  float after = before + rate * (to - from);
  float due = std::floor(after);
  owed_ = after - due;
  // The k-th particle leaves at (k - before) / rate: those too old to live are counted, not run, and so
  // is whatever a full system would discard.
  double oldest = static_cast<double>(to) + tail - from - (2.0 * LifetimeBound() + 1);
  double first = std::clamp(std::floor(before + static_cast<double>(rate) * oldest) - 1, 1.0, static_cast<double>(due) + 1);
  SkipEmits(first - 1);
  double k = first;
  for (double last = std::min<double>(due, first - 1 + kTriesPerRoom * Capacity() + 64); k <= last && particleCount() < Capacity(); ++k)
    EmitOne(to - (from + (static_cast<float>(k) - before) / rate) + tail);
  SkipEmits(static_cast<double>(due) - (k - 1));
}

void ParticleSystem::EmitOne(float age) {
  float phase = Clamp01(time_ / Duration());
  // Always the same picks in the same order, kept or not, so one full system does not shift the rest.
  float rLife = Random01(), rSpeed = Random01(), rSize = Random01(), rRot = Random01(), rColor = Random01(),
        rGravity = Random01(), rA = Random01(), rB = Random01(), rC = Random01();
  std::uint32_t seed = Mix(rng_ ^ 0xA5A5A5A5u);
  if (particleCount() >= Capacity()) return;
  float lifetime = main.startLifetime.Evaluate(phase, rLife);
  if (!(lifetime > kMinLifetime) || age >= lifetime) return;

  // The shape's point and direction in its own space.
  Vector3 point, dir{0, 0, 1};
  const ParticleSystemShapeModule& s = shape;
  if (s.enabled) {
    float arc = std::clamp(s.arc, 0.0f, 360.0f) * kPi / 180.0f;
    float thick = Clamp01(s.radiusThickness);
    switch (s.shapeType) {
      case ParticleSystemShapeType::Circle:
      case ParticleSystemShapeType::Cone: {
        float theta = rA * arc;
        // Uniform over the ring's area between (1 - thickness) r and r.
        float inner = 1 - thick;
        float dist = s.radius * std::sqrt(inner * inner + (1 - inner * inner) * rB);
        Vector3 radial{std::cos(theta), std::sin(theta), 0};
        point = radial * dist;
        if (s.shapeType == ParticleSystemShapeType::Circle) {
          dir = radial;
        } else {
          float tilt = std::clamp(s.angle, 0.0f, 90.0f) * kPi / 180.0f * (s.radius > 0 ? dist / s.radius : 0);
          dir = radial * std::sin(tilt) + Vector3{0, 0, std::cos(tilt)};
        }
        break;
      }
      case ParticleSystemShapeType::Box:
        point = {rA - 0.5f, rB - 0.5f, rC - 0.5f};
        dir = {0, 0, 1};
        break;
      case ParticleSystemShapeType::SingleSidedEdge:
        point = {(rA * 2 - 1) * s.radius, 0, 0};
        dir = {0, 1, 0};
        break;
    }
    Quaternion turn = Quaternion::Euler(s.rotation);
    point = turn * Vector3::Scale(point, s.scale) + s.position;
    dir = turn * dir;
  }

  Particle p;
  p.velocity = dir * main.startSpeed.Evaluate(phase, rSpeed);
  p.position = point;
  p.acceleration = kGravity * main.gravityModifier.Evaluate(phase, rGravity);
  Transform* t = transform();
  if (main.simulationSpace == ParticleSystemSimulationSpace::World) {
    p.position = t->TransformPoint(p.position);
    p.velocity = t->TransformDirection(p.velocity);
  } else {
    p.acceleration = t->InverseTransformDirection(p.acceleration);
  }
  p.startLifetime = lifetime;
  p.remainingLifetime = lifetime - age;
  p.startSize = std::max(0.0f, main.startSize.Evaluate(phase, rSize));
  p.rotation = main.startRotation.Evaluate(phase, rRot);
  p.startColor = main.startColor.Evaluate(phase, rColor);
  p.randomSeed = seed;
  p.position = p.position + p.velocity * age + p.acceleration * (0.5f * age * age);
  p.velocity = p.velocity + p.acceleration * age;
  particles_.push_back(p);
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
  Color c = p.startColor;
  if (colorOverLifetime.enabled) c = c * colorOverLifetime.color.Evaluate(p.normalizedAge(), PickOf(p, kColorSalt));
  return c;
}

float ParticleSystem::CurrentSize(const Particle& p) const {
  float size = p.startSize;
  if (sizeOverLifetime.enabled) size *= std::max(0.0f, sizeOverLifetime.size.Evaluate(p.normalizedAge(), PickOf(p, kSizeSalt)));
  return size;
}

void ParticleSystem::CurrentTile(const Particle& p, Vector2& uvMin, Vector2& uvMax) const {
  uvMin = {0, 0};
  uvMax = {1, 1};
  const auto& sheet = textureSheetAnimation;
  if (!sheet.enabled) return;
  int nx = std::max(1, sheet.numTilesX), ny = std::max(1, sheet.numTilesY);
  bool row = sheet.animation == ParticleSystemAnimationType::SingleRow;
  int frames = row ? nx : nx * ny;
  float cycles = static_cast<float>(std::max(1, sheet.cycleCount));
  float over = sheet.frameOverTime.Evaluate(p.normalizedAge(), PickOf(p, kFrameSalt)) * cycles;
  over -= std::floor(over);
  float start = sheet.startFrame.Evaluate(p.normalizedAge(), PickOf(p, kStartFrameSalt));
  float f = std::floor(over * static_cast<float>(frames) + (std::isfinite(start) ? start : 0));
  int frame = static_cast<int>(std::fmod(std::fmod(f, static_cast<float>(frames)) + static_cast<float>(frames), static_cast<float>(frames)));
  int col = frame % nx;
  int rowIndex = row ? std::clamp(sheet.rowIndex, 0, ny - 1) : frame / nx;
  uvMin = {static_cast<float>(col) / static_cast<float>(nx), 1 - static_cast<float>(rowIndex + 1) / static_cast<float>(ny)};
  uvMax = {static_cast<float>(col + 1) / static_cast<float>(nx), 1 - static_cast<float>(rowIndex) / static_cast<float>(ny)};
}

bool ParticleSystem::CopyTo(GameObject& target, const CopyMap&) const {
  auto& c = target.AddComponent<ParticleSystem>();
  c.SetEnabled(enabled());
  c.main = main;
  c.emission = emission;
  c.shape = shape;
  c.colorOverLifetime = colorOverLifetime;
  c.sizeOverLifetime = sizeOverLifetime;
  c.textureSheetAnimation = textureSheetAnimation;
  c.randomSeed = randomSeed;
  return true;
}

}  // namespace Engine
