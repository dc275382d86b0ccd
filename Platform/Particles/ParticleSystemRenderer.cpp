// Particle quads for the frame renderer.
#include "Platform/Particles/ParticleSystemRenderer.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Matrix4x4.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Particles/ParticleSystem.h"

namespace Engine {

// The box is in world space and takes in each live particle's quad. With no system or no live
// particles it shrinks to a point at the object's own position, and that early return also keeps
// the infinite starting corners from reaching SetMinMax.
Bounds ParticleSystemRenderer::bounds() const {
  Transform* t = transform();
  auto* system = GetComponent<ParticleSystem>();
  if (!system || system->particles().empty()) return Bounds(t->position(), {});
  bool world = system->main.simulationSpace == ParticleSystemSimulationSpace::World;
  Matrix4x4 toWorld = world ? Matrix4x4::identity() : Matrix4x4::LocalToWorld(*t);
  Vector3 lo{INFINITY, INFINITY, INFINITY}, hi{-INFINITY, -INFINITY, -INFINITY};
  for (const Particle& p : system->particles()) {
    // A turned quad stays within the circle through its corners.
    float r = system->CurrentSize(p) * 0.70710678f;
    Vector3 c = world ? p.position : toWorld.MultiplyPoint3x4(p.position);
    // Quads lie flat in the XY plane, so only x and y are widened. A particle of size 2 at x = 5
    // reaches from about 3.59 to 6.41.
    lo = Vector3::Min(lo, {c.x - r, c.y - r, c.z});
    hi = Vector3::Max(hi, {c.x + r, c.y + r, c.z});
  }
  Bounds b;
  b.SetMinMax(lo, hi);
  return b;
}

bool ParticleSystemRenderer::Geometry(DrawGeometry& out) const {
  auto* system = GetComponent<ParticleSystem>();
  if (!system || system->particles().empty()) return false;
  const auto& particles = system->particles();
  Transform* t = transform();
  // One matrix for the system's space instead of walking the hierarchy per particle.
  bool world = system->main.simulationSpace == ParticleSystemSimulationSpace::World;
  Matrix4x4 toWorld = world ? Matrix4x4::identity() : Matrix4x4::LocalToWorld(*t);

  // The buffer keeps its capacity between calls on a thread. It is refilled with 0, 1, 2... each
  // time because the last sort left it permuted.
  static thread_local std::vector<int> order;
  order.resize(particles.size());
  std::iota(order.begin(), order.end(), 0);
  switch (sortMode) {
    case ParticleSystemSortMode::None: break;
    case ParticleSystemSortMode::Distance: {
      Camera* cam = Camera::main();
      Vector3 eye = cam ? cam->transform()->position() : Vector3{};
      static thread_local std::vector<float> dist;
      dist.resize(particles.size());
      for (std::size_t i = 0; i < particles.size(); ++i)
        dist[i] =
            ((world ? particles[i].position : toWorld.MultiplyPoint3x4(particles[i].position)) - eye).sqrMagnitude();
      // Farthest first, so the nearest quad is drawn last. Squared distances sort the same way as
      // real ones, and ties stay in list order.
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return dist[static_cast<std::size_t>(a)] > dist[static_cast<std::size_t>(b)]; });
      break;
    }
    case ParticleSystemSortMode::OldestInFront:
      // Ascending age: particles aged 3, 1 and 2 are drawn as 1, 2, 3, which leaves the oldest on
      // top.
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return particles[static_cast<std::size_t>(a)].age() < particles[static_cast<std::size_t>(b)].age();
      });
      break;
    case ParticleSystemSortMode::YoungestInFront:
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return particles[static_cast<std::size_t>(a)].age() > particles[static_cast<std::size_t>(b)].age();
      });
      break;
  }

  out.vertices.reserve(out.vertices.size() + particles.size() * 4);
  out.indices.reserve(out.indices.size() + particles.size() * 6);
  for (int i : order) {
    const Particle& p = particles[static_cast<std::size_t>(i)];
    float half = system->CurrentSize(p) * 0.5f;
    // Written as a negation so that a NaN size is skipped along with zero and negative ones.
    if (!(half > 0)) continue;
    Vector3 c = world ? p.position : toWorld.MultiplyPoint3x4(p.position);
    Vector2 uvMin, uvMax;
    system->CurrentTile(p, uvMin, uvMax);
    // Positive rotation turns the quad clockwise on screen, as the engine's particles do.
    float s = p.rotation == 0 ? 0 : std::sin(-p.rotation), k = p.rotation == 0 ? 1 : std::cos(-p.rotation);
    // Half the quad's width and height as turned vectors. For a rotation of pi/2, s is -1 and k is
    // 0, so the right-hand side of the quad points down.
    Vector3 ax{k * half, s * half, 0}, ay{-s * half, k * half, 0};
    Vector3 corners[4] = {c - ax - ay, c - ax + ay, c + ax + ay, c + ax - ay};
    out.AddQuad(corners, system->CurrentColor(p), uvMin, uvMax);
  }
  out.material = sharedMaterial();
  if (out.material) out.texture = out.material->mainTexture();
  // Also false when each particle was skipped for its size and `out` came in without indices.
  return !out.indices.empty();
}

bool ParticleSystemRenderer::CopyTo(GameObject& target, const CopyMap&) const {
  // The target may already have a renderer, since one is added with its ParticleSystem, so that
  // one is reused before another is added.
  auto* copy = target.GetComponent<ParticleSystemRenderer>();
  if (!copy) copy = &target.AddComponent<ParticleSystemRenderer>();
  CopyRendererTo(*copy);
  copy->sortMode = sortMode;
  return true;
}

}  // namespace Engine
