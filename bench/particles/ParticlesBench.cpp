// The particle benchmark's driver: 10,000 live particles (4-pixel quads, translucent, from a circle of
// radius 3 world units at 100 pixels a unit) at 1280x720 headless, no frame written. Our frame (the
// engine's frame: the particle system's step and the renderer's frame through SDL_RenderGeometry)
// against a plain loop that moves the same number of particles by the same closed form, ages them and
// issues their quads through SDL_RenderGeometry on SDL's software renderer in one call. Prints the median
// of 300 frames of each, in milliseconds.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Particles/ParticleSystem.h"
#include "Platform/Render/Renderer.h"

namespace {

// Runs a hand-written SDL loop and then the engine on matching particle scenes, and reports both
// only if the engine's run is valid. Each side builds its scene outside the clock and hands
// MedianMs a callable that advances and draws one frame, so setup stays out of the figures. Ours
// returns a negative time as its failure signal, which main turns into exit code 1. The shared
// constants keep the two scenes alike and must be changed for both at once.
constexpr int kWidth = 1280, kHeight = 720, kParticles = 10000;
constexpr int kFrames = 300, kWarmUp = 10;
constexpr float kSize = 0.04f, kRadius = 3, kSpeed = 0.2f, kLifetime = 1000;
constexpr float kDt = 1.0f / 60;

// The warm-up calls run untimed but still advance the scene. nth_element only places the element
// at index 150 of 300, the upper of the two middle values, which is cheaper than a full sort.
template <class F>
double MedianMs(F frame) {
  for (int i = 0; i < kWarmUp; ++i) frame();
  std::vector<double> ms;
  for (int i = 0; i < kFrames; ++i) {
    auto start = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(ms.begin(), ms.begin() + kFrames / 2, ms.end());
  return ms[kFrames / 2];
}

double Ours() {
  using namespace Engine;
  PlayerLoop loop;
  Screen::SetResolution(kWidth, kHeight);
  if (!Render::Renderer::Start()) return -1;
  GameObject& cam = GameObject::Create("Main Camera");
  cam.SetTag("MainCamera");
  auto& camera = cam.AddComponent<Camera>();
  // Half the view height in world units: 720 / 200 = 3.6, so 7.2 units span 720 pixels, or 100
  // pixels a unit, the same as ppu in PlainLoop.
  camera.orthographicSize = kHeight / 200.f;
  camera.backgroundColor = Color(0.1f, 0.1f, 0.2f, 1);
  cam.transform()->SetPosition({0, 0, -10});
  ParticleSystem& ps = GameObject::Create("particles").AddComponent<ParticleSystem>();
  ps.main.playOnAwake = false;
  ps.main.maxParticles = kParticles;
  ps.main.startLifetime = kLifetime;
  ps.main.startSpeed = kSpeed;
  ps.main.startSize = kSize;
  ps.main.startColor = Color(1, 0.6f, 0.2f, 0.8f);
  ps.main.gravityModifier = 0.01f;
  // With no continuous emission the burst is the one source, so the count can be compared with
  // kParticles exactly.
  ps.emission.rateOverTime = 0.0f;
  ps.emission.bursts = {ParticleSystemBurst{0, static_cast<float>(kParticles), 1, 0.01f, 1}};
  ps.shape.shapeType = ParticleSystemShapeType::Circle;
  ps.shape.radius = kRadius;
  ps.Play();
  loop.RunFrame(kDt);
  if (ps.particleCount() != kParticles) return -1;
  double ms = MedianMs([&] { loop.RunFrame(kDt); });
  // Checked again because a particle lost during the timed frames would make the median cover less
  // work. About 311 frames of 1/60 s is some 5 s, far below the 1000 s lifetime.
  if (ps.particleCount() != kParticles) return -1;
  Render::Renderer::Stop();
  return ms;
}

struct Plain {
  float x, y, vx, vy, ax, ay, remaining;
};

double PlainLoop() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ABGR8888);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
  // Geometry without a texture takes the renderer's draw blend mode, so without this the alpha of
  // 204 would not blend.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  std::mt19937 rng(20261227);
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<Plain> ps;
  for (int i = 0; i < kParticles; ++i) {
    // The square root spreads points evenly over the disc's area: a draw of 0.25 gives d = 1.5,
    // and half the radius encloses a quarter of the area.
    float a = unit(rng) * 6.2831853f, d = kRadius * std::sqrt(unit(rng));
    ps.push_back({std::cos(a) * d, std::sin(a) * d, std::cos(a) * kSpeed, std::sin(a) * kSpeed, 0, -9.81f * 0.01f, kLifetime});
  }
  std::vector<SDL_Vertex> verts(kParticles * 4);
  std::vector<int> index(kParticles * 6);
  const float ppu = 100, half = kSize * ppu / 2;
  const SDL_Color colour{255, 153, 51, 204};
  double ms = MedianMs([&] {
    for (auto& p : ps) {
      p.remaining -= kDt;
      // Position must move before velocity changes: the step is v*dt + a*dt*dt/2 with the old v.
      // Updating v first would count an extra a*dt*dt.
      p.x += p.vx * kDt + p.ax * 0.5f * kDt * kDt;
      p.y += p.vy * kDt + p.ay * 0.5f * kDt * kDt;
      p.vx += p.ax * kDt;
      p.vy += p.ay * kDt;
    }
    for (std::size_t i = 0; i < ps.size(); ++i) {
      // World y points up and pixel y down, hence the minus: a particle at (1, 2) lands at pixel
      // (740, 160).
      float cx = kWidth / 2.f + ps[i].x * ppu, cy = kHeight / 2.f - ps[i].y * ppu;
      SDL_Vertex* v = &verts[i * 4];
      v[0] = {{cx - half, cy - half}, colour, {0, 0}};
      v[1] = {{cx + half, cy - half}, colour, {1, 0}};
      v[2] = {{cx + half, cy + half}, colour, {1, 1}};
      v[3] = {{cx - half, cy + half}, colour, {0, 1}};
      int* k = &index[i * 6];
      int b = static_cast<int>(i * 4);
      k[0] = b, k[1] = b + 1, k[2] = b + 2, k[3] = b, k[4] = b + 2, k[5] = b + 3;
    }
    SDL_SetRenderDrawColor(r, 25, 25, 51, 255);
    SDL_RenderClear(r);
    SDL_RenderGeometry(r, nullptr, verts.data(), static_cast<int>(verts.size()), index.data(), static_cast<int>(index.size()));
    SDL_RenderPresent(r);
  });
  // The renderer draws into the surface, so it goes first.
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  return ms;
}

}  // namespace

int main() {
  double plain = PlainLoop();
  double ours = Ours();
  if (ours < 0) {
    std::fprintf(stderr, "particles_bench: the renderer did not start or the particles were not all alive\n");
    return 1;
  }
  std::printf("plain SDL frame: %.3f ms (median of %d)\n", plain, kFrames);
  std::printf("our frame: %.3f ms (median of %d)\n", ours, kFrames);
  return 0;
}
