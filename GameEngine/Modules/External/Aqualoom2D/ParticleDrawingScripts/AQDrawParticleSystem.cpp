/*
 * Keeps a queue of pooled sprites in step with the particle records, giving each sprite a
 * particle's position and colour. Initialise comes first; then each UpdateParticles call has
 * UpdatePool bring the number of active sprites towards the number of records, and Place hands the
 * sprites out in turn. The three weight drawers follow the same path and change only the colour.
 * The order of the active queue matters: Place rotates it, and UpdatePool retires sprites from its
 * front.
 */
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/AQDrawParticleSystem.h"

#include <algorithm>

#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/FoamWeightDrawer.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/ThreeColorFoamWeightDrawer.h"
#include "GameEngine/Modules/External/Aqualoom2D/ParticleDrawingScripts/WeightAndColorDrawer.h"
#include "GameEngine/Modules/External/Aqualoom2D/Particles/AQParticleSystem.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/LayerMask.h"
#include "Platform/Reflection/Reflect.h"

using Engine::Color;

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

void AQDrawParticleSystem::Initialise(AQParticleSystem& system) {
  sys = &system;
  if (!DropTexture) {
    using Lumeko::Modules::Addressable::AddressablesManager;
    // The cast yields null when what was loaded is not a Sprite. Drops are then made without one,
    // DropScale uses a width of 200, and a later Initialise tries the load again.
    DropTexture = std::dynamic_pointer_cast<Engine::Assets::Sprite>(
        AddressablesManager::LoadAsset(kDropAddress, Engine::Assets::AssetKind::Sprite,
                                       Lumeko::Modules::Addressable::LoadType::Follow));
  }
}

// The scale is inverse to the sprite's width, so a narrower sprite is enlarged to match. With
// radius 0.1, a width of 200 gives 2 * (2 / 1) * 0.1 = 0.4 and a width of 100 gives 0.8. Without a
// system the radius counts as 0, and so does the scale.
float AQDrawParticleSystem::DropScale() const {
  AQParticleSystem* s = sys.Get();
  float radius = s ? s->ParticleRadius : 0;
  float width = DropTexture ? DropTexture->rect().width : 200;
  if (!(width > 0)) width = 200;
  return 2 * (2 / (width / 200)) * radius;
}

Engine::SpriteRenderer* AQDrawParticleSystem::CreateParticle() {
  Engine::GameObject& drop = Engine::GameObject::Create("WaterDrop", gameObject()->scene());
  drop.SetLayer(Engine::LayerMask::NameToLayer("Water"));
  drop.transform()->SetParent(transform(), false);
  drop.SetHideFlags(Engine::HideFlags::HideInHierarchy);
  auto& renderer = drop.AddComponent<Engine::SpriteRenderer>();
  renderer.SetSprite(DropTexture);
  // Worked out at creation and not again on reuse, so a later change of ParticleRadius reaches new
  // drops but not pooled ones.
  float s = DropScale();
  drop.transform()->SetLocalScale({s, s, 1});
  return &renderer;
}

void AQDrawParticleSystem::UpdatePool(const Records& particles) {
  std::size_t a = activePool.size(), n = particles.size();
  if (a < n) {
    for (std::size_t i = a; i < n; ++i) {
      Engine::SpriteRenderer* r = nullptr;
      // A spare whose renderer has been destroyed gives null and is discarded, so the search goes
      // on to the next one.
      while (!r && !deactivePool.empty()) {
        r = deactivePool.front().Get();
        deactivePool.pop_front();
      }
      if (r) r->gameObject()->SetActive(true);
      else r = CreateParticle();
      activePool.emplace_back(r);
    }
  } else if (a > n) {
    // The front is the drop placed longest ago. From 1 2 3 4 5 with three records, 1 is hidden, 2
    // 3 4 are placed and move to the back, and 5 stays where it was until the next call hides it.
    Engine::Handle<Engine::SpriteRenderer> h = activePool.front();
    activePool.pop_front();
    if (Engine::SpriteRenderer* r = h.Get()) {
      r->gameObject()->SetActive(false);
      deactivePool.push_back(h);
    }
  }
}

// Moves the front drop to the back, so successive calls in one update reach different drops,
// provided UpdatePool ran first with the same records. Returns null when the pool is empty or the
// drop was destroyed.
Engine::SpriteRenderer* AQDrawParticleSystem::Place(const AQParticle& p) {
  if (activePool.empty()) return nullptr;
  Engine::Handle<Engine::SpriteRenderer> h = activePool.front();
  activePool.pop_front();
  activePool.push_back(h);
  Engine::SpriteRenderer* r = h.Get();
  if (r) r->transform()->SetPosition(p.Position);
  return r;
}

void AQDrawParticleSystem::UpdateParticles(const Records& particles) {
  UpdatePool(particles);
  for (const auto& p : particles)
    if (p)
      if (Engine::SpriteRenderer* r = Place(*p)) r->color = p->_Color;
}

void AQDrawParticleSystem::UpdateParticles(const Records& particles, bool /*multi*/) {
  Records mine;
  for (const auto& p : particles)
    if (p && p->UserData == DrawParticlesWithThisUserData) mine.push_back(p);
  // The pool is sized by the filtered list. This call is virtual, so a weight drawer still applies
  // its own colours.
  UpdateParticles(mine);
}

void AQDrawParticleSystem::OnDestroy() {
  // Spare drops are inactive but still exist, so both queues have to be emptied.
  for (auto* pool : {&activePool, &deactivePool}) {
    for (auto& h : *pool)
      if (Engine::SpriteRenderer* r = h.Get()) Engine::Object::Destroy(r->gameObject());
    pool->clear();
  }
}

// The weight goes to the curve undivided, unlike in the other two drawers. A curve value of 0
// gives Foam, 1 gives Liquid.
Color FoamWeightDrawer::ColorOf(const AQParticle& p) const {
  float t = Clamp01(curve.Evaluate(p.Weight));
  return Foam + (Liquid - Foam) * t;
}

// The curve is inverted, so a high curve value gives a colour near Low. With threshold 0.8, a
// value of 0.6 gives d = 0.4 and 0.4 / 0.8 = 0.5, halfway from Low to Mid; a value of 0.1 gives d
// = 0.9 and 0.1 / 0.2 = 0.5, halfway from Mid to High.
Color ThreeColorFoamWeightDrawer::ColorOf(const AQParticle& p) const {
  float d = 1 - curve.Evaluate(p.Weight / divisor);
  if (d < threshold) return Low + (Mid - Low) * Clamp01(d / threshold);
  return Mid + (High - Mid) * Clamp01((d - threshold) / (1 - threshold));
}

// Both branches meet at the particle's unchanged colour when d equals the threshold. At threshold
// 0.8, d = 0.4 takes away half of SubtractColor and d = 0.9 adds half of AddColor.
Color WeightAndColorDrawer::ColorOf(const AQParticle& p) const {
  float d = 1 - curve.Evaluate(p.Weight / divisor);
  if (d < threshold) return p._Color - SubtractColor * (1 - Clamp01(d / threshold));
  return p._Color + AddColor * Clamp01((d - threshold) / (1 - threshold));
}

// The loop is repeated for each class because ColorOf is not virtual: expanded inside the class's
// own method, the name binds to that class's version.
#define AQ_WEIGHT_DRAWER(Type)                                          \
  void Type::UpdateParticles(const Records& particles) {               \
    UpdatePool(particles);                                             \
    for (const auto& p : particles)                                    \
      if (p)                                                           \
        if (Engine::SpriteRenderer* r = Place(*p)) r->color = ColorOf(*p); \
  }
AQ_WEIGHT_DRAWER(FoamWeightDrawer)
AQ_WEIGHT_DRAWER(ThreeColorFoamWeightDrawer)
AQ_WEIGHT_DRAWER(WeightAndColorDrawer)
#undef AQ_WEIGHT_DRAWER

LUMEKO_REFLECT(AQDrawParticleSystem) {
  r.Name("AQDrawParticleSystem").Base<Engine::ScriptBehaviour>();
  r.Field("ParticleDrawScale", &AQDrawParticleSystem::ParticleDrawScale);
  r.Field("DrawParticlesWithThisUserData", &AQDrawParticleSystem::DrawParticlesWithThisUserData);
  r.Property("mParticleSyetem", [](const AQDrawParticleSystem& d) { return d.mParticleSyetem.Get(); },
             [](AQDrawParticleSystem& d, AQParticleSystem* s) { d.mParticleSyetem = s; });
  r.Property("sys", [](const AQDrawParticleSystem& d) { return d.sys.Get(); });
  r.Field("debug", &AQDrawParticleSystem::debug);
  r.Field("DropTexture", &AQDrawParticleSystem::DropTexture);
  // Initialise takes a reference, so a null pointer passed in by name is ignored here.
  r.Method("Initialise", [](AQDrawParticleSystem& d, AQParticleSystem* s) {
    if (s) d.Initialise(*s);
  });
  // The cast picks one of the two overloads; both are registered under the same name and differ by
  // their arguments.
  r.Method("UpdateParticles", static_cast<void (AQDrawParticleSystem::*)(const AQDrawParticleSystem::Records&)>(
                                  &AQDrawParticleSystem::UpdateParticles));
  r.Method("UpdateParticles", static_cast<void (AQDrawParticleSystem::*)(const AQDrawParticleSystem::Records&, bool)>(
                                  &AQDrawParticleSystem::UpdateParticles));
  r.Method("UpdatePool", &AQDrawParticleSystem::UpdatePool);
  r.Method("CreateParticle", &AQDrawParticleSystem::CreateParticle);
}

LUMEKO_REFLECT(FoamWeightDrawer) {
  r.Name("FoamWeightDrawer").Base<AQDrawParticleSystem>();
  r.Field("Foam", &FoamWeightDrawer::Foam);
  r.Field("Liquid", &FoamWeightDrawer::Liquid);
  r.Field("curve", &FoamWeightDrawer::curve);
}

LUMEKO_REFLECT(ThreeColorFoamWeightDrawer) {
  r.Name("ThreeColorFoamWeightDrawer").Base<AQDrawParticleSystem>();
  r.Field("High", &ThreeColorFoamWeightDrawer::High);
  r.Field("Mid", &ThreeColorFoamWeightDrawer::Mid);
  r.Field("Low", &ThreeColorFoamWeightDrawer::Low);
  r.Field("curve", &ThreeColorFoamWeightDrawer::curve);
  r.Field("divisor", &ThreeColorFoamWeightDrawer::divisor);
  r.Field("threshold", &ThreeColorFoamWeightDrawer::threshold);
}

LUMEKO_REFLECT(WeightAndColorDrawer) {
  r.Name("WeightAndColorDrawer").Base<AQDrawParticleSystem>();
  r.Field("AddColor", &WeightAndColorDrawer::AddColor);
  r.Field("SubtractColor", &WeightAndColorDrawer::SubtractColor);
  r.Field("curve", &WeightAndColorDrawer::curve);
  r.Field("divisor", &WeightAndColorDrawer::divisor);
  r.Field("threshold", &WeightAndColorDrawer::threshold);
}
