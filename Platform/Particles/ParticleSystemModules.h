// The settings of a particle system, one struct per module. Times are seconds, angles of shapes degrees,
// `startRotation` radians (as scripts of the engine write it), sizes world units.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Core/Vector3.h"
#include "Platform/Particles/MinMaxCurve.h"
#include "Platform/Particles/MinMaxGradient.h"

namespace Engine {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
enum class ParticleSystemStopBehavior { StopEmittingAndClear = 0, StopEmitting = 1 };
// Values as the engine numbers them, so numbers in scene documents mean the same shape.
enum class ParticleSystemShapeType { Cone = 4, Box = 5, Circle = 10, SingleSidedEdge = 12 };
enum class ParticleSystemAnimationType { WholeSheet = 0, SingleRow = 1 };

// Everything the system does as a whole, and each particle's start values. `startSpeed`, `startSize`,
// `startRotation`, `startLifetime` and `startColor` are evaluated at the system's time over its duration
// with the particle's own random pick; `startDelay` once per Play with the system's.
struct ParticleSystemMainModule {
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  MinMaxCurve startDelay = 0.0f;
  MinMaxCurve startLifetime = 5.0f;
  MinMaxCurve startSpeed = 5.0f;
  MinMaxCurve startSize = 1.0f;
  MinMaxCurve startRotation = 0.0f;
  MinMaxGradient startColor = Color::white();
  MinMaxCurve gravityModifier = 0.0f;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  float simulationSpeed = 1;
  int maxParticles = 1000;
  ParticleSystemStopBehavior stopAction = ParticleSystemStopBehavior::StopEmitting;  // of Stop() without one
};

// `count` particles at `time` into each cycle of the duration, `cycleCount` times (0: every loop of it)
// `repeatInterval` apart, each time with `probability`.
struct ParticleSystemBurst {
  float time = 0;
  MinMaxCurve count = 30.0f;
  int cycleCount = 1;
  float repeatInterval = 0.01f;
  float probability = 1;
};

struct ParticleSystemEmissionModule {
  bool enabled = true;
  MinMaxCurve rateOverTime = 10.0f;  // particles a second, over the system's time
  std::vector<ParticleSystemBurst> bursts;
};

// Where particles start and which way they fly, in the system's space moved by `position`, turned by
// `rotation` (degrees) and scaled by `scale`:
//   Circle: in the XY plane within `radius` (the outer `radiusThickness` of it) over `arc` degrees from +X,
//           flying outwards;
//   Cone: on its base circle (as Circle) flying along +Z tilted outwards by up to `angle` degrees;
//   Box: anywhere in the unit box, flying along +Z;
//   SingleSidedEdge: on the X axis from -radius to +radius, flying along +Y.
struct ParticleSystemShapeModule {
  bool enabled = true;
  ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
  float radius = 1;
  float radiusThickness = 1;
  float angle = 25;
  float arc = 360;
  Vector3 position;
  Vector3 rotation;
  Vector3 scale{1, 1, 1};
};

// Multiplies the start colour by `color` at the particle's age over its lifetime.
struct ParticleSystemColorOverLifetimeModule {
  bool enabled = false;
  MinMaxGradient color = Color::white();
};

// Multiplies the start size by `size` at the particle's age over its lifetime.
struct ParticleSystemSizeOverLifetimeModule {
  bool enabled = false;
  MinMaxCurve size = 1.0f;
};

// Shows one tile of a numTilesX x numTilesY sheet: tiles count from the top-left, row by row. The tile is
// `startFrame` (tiles) + `frameOverTime` (0..1 of the frames, `cycleCount` times over the lifetime).
struct ParticleSystemTextureSheetAnimationModule {
  bool enabled = false;
  int numTilesX = 1;
  int numTilesY = 1;
  ParticleSystemAnimationType animation = ParticleSystemAnimationType::WholeSheet;
  int rowIndex = 0;
  MinMaxCurve frameOverTime{1.0f, AnimationCurve::Linear(0, 0, 1, 1)};
  MinMaxCurve startFrame = 0.0f;
  int cycleCount = 1;
};

}  // namespace Engine
