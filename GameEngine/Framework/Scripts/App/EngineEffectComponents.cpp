// Scene-document factories of particle systems and skinned mesh renderers.
#include "GameEngine/Framework/Scripts/App/EngineEffectComponents.h"

#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Scripts/App/DocumentValues.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Graphics/SkinnedMeshRenderer.h"
#include "Platform/Log/Debug.h"
#include "Platform/Particles/ParticleSystem.h"
#include "Platform/Particles/ParticleSystemRenderer.h"

namespace Lumeko::Framework::App {

namespace {

using Engine::Assets::ComponentData;
using Engine::Assets::SceneDocument;

// A document may ask for many particles, but not for more than memory holds.
constexpr int kMaxParticlesInDocument = 1000000;

// Reads one component's values and names the owner in each warning.
struct Reader {
  // A reference, so a Reader is meant for use within one factory call; the delayed bone callbacks
  // do not capture it.
  const std::string& owner;

  void Warn(const std::string& what) const { Engine::Debug::LogWarning("scene document: " + what + " of \"" + owner + "\" skipped"); }

  // As floats, as the components keep them.
  static std::optional<float> Number(const LKJsonObject* v) {
    auto n = DocumentNumber(v);
    if (!n) return std::nullopt;
    return static_cast<float>(*n);
  }
  // A missing key keeps the component's default silently, while a value of the wrong kind keeps it
  // with a warning. Flags need a real JSON boolean, so 1 is not taken as true. Numbers go through
  // float and are then cast, so 2.7 becomes 2 for an int field; whole numbers up to 16777216 stay
  // exact, which covers the particle limit.
  template <class T>
  void Set(const LKJsonObject& o, const char* name, T& out) const {
    const LKJsonObject* v = o.Find(name);
    if (!v || v->IsAbsent()) return;
    if constexpr (std::is_same_v<T, bool>) {
      if (auto b = v->BoolValue()) out = *b;
      else Warn(name);
    } else if (auto n = Number(v)) {
      out = static_cast<T>(*n);
    } else {
      Warn(name);
    }
  }
  // Overload resolution prefers this non-template for Vector3 targets. The vector is replaced
  // whole or not at all: [1, 2] warns and changes nothing.
  void Set(const LKJsonObject& o, const char* name, Engine::Vector3& out) const {
    const LKJsonObject* v = o.Find(name);
    if (!v || v->IsAbsent()) return;
    if (auto n = DocumentNumbers(v, 3)) out = {(*n)[0], (*n)[1], (*n)[2]};
    else Warn(name);
  }
  // Accepts only the listed values, so no unlisted number is cast to the enum. The comparison is
  // made in float, without truncating the input: 1.5 matches nothing and warns instead of passing
  // as 1.
  template <class E>
  void SetEnum(const LKJsonObject& o, const char* name, E& out, std::initializer_list<E> allowed) const {
    const LKJsonObject* v = o.Find(name);
    if (!v || v->IsAbsent()) return;
    auto n = Number(v);
    for (E e : allowed)
      if (n && *n == static_cast<float>(static_cast<int>(e))) {
        out = e;
        return;
      }
    Warn(name);
  }

  // Null for an empty list or when one key is not a [time, value] pair, so a curve is never built
  // from part of its keys.
  std::optional<Engine::AnimationCurve> Curve(const LKJsonObject* v) const {
    const LKJsonList* list = v ? v->AsList() : nullptr;
    if (!list || list->empty()) return std::nullopt;
    std::vector<Engine::Keyframe> keys;
    for (const auto& k : *list) {
      auto tv = DocumentNumbers(&k, 2);
      if (!tv) return std::nullopt;
      keys.push_back({(*tv)[0], (*tv)[1]});
    }
    // Puts keys written out of order into time order. The sort is stable so that keys sharing a
    // time keep their document order: in [[0,0],[1,0],[1,5]] the step at time 1 still goes from 0
    // to 5.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    return Engine::AnimationCurve::Linear(std::move(keys));
  }
  // The forms are tried from simplest to richest, and the first that fits wins: 3 is a constant,
  // [0.5, 1] a range between two constants, then a single curve, then a min and max pair. A
  // malformed "curve" falls through to the pair and, without one, to the warning.
  void SetCurve(const LKJsonObject& o, const char* name, Engine::MinMaxCurve& out) const {
    const LKJsonObject* v = o.Find(name);
    if (!v || v->IsAbsent()) return;
    if (auto n = Number(v)) {
      out = *n;
    } else if (auto pair = DocumentNumbers(v, 2)) {
      out = Engine::MinMaxCurve((*pair)[0], (*pair)[1]);
    } else if (v->Find("curve") && Curve(v->Find("curve"))) {
      // A missing or non-numeric multiplier counts as 1, without a warning.
      out = Engine::MinMaxCurve(Number(v->Find("multiplier")).value_or(1), *Curve(v->Find("curve")));
    } else if (auto mn = Curve(v->Find("min")), mx = Curve(v->Find("max")); mn && mx) {
      // Both curves must be readable; one alone ends in the warning.
      out = Engine::MinMaxCurve(Number(v->Find("multiplier")).value_or(1), *mn, *mx);
    } else {
      Warn(name);
    }
  }
  static std::optional<Engine::Gradient> GradientOf(const LKJsonObject* v) {
    // Either key list is enough to make a gradient. Without both, null lets the caller warn.
    if (!v || (!v->Find("colorKeys") && !v->Find("alphaKeys"))) return std::nullopt;
    std::vector<Engine::GradientColorKey> colors;
    std::vector<Engine::GradientAlphaKey> alphas;
    if (const LKJsonList* list = v->Find("colorKeys") ? v->Find("colorKeys")->AsList() : nullptr)
      for (const auto& k : *list) {
        auto n = DocumentNumbers(&k, 4);
        if (!n) return std::nullopt;
        // The fourth number is the key's time, not an alpha: [1, 0, 0, 0.5] is red at the halfway
        // point.
        colors.push_back({Engine::Color((*n)[0], (*n)[1], (*n)[2]), (*n)[3]});
      }
    if (const LKJsonList* list = v->Find("alphaKeys") ? v->Find("alphaKeys")->AsList() : nullptr)
      for (const auto& k : *list) {
        auto n = DocumentNumbers(&k, 2);
        if (!n) return std::nullopt;
        // Here the value comes first and the time second, the reverse of a curve key: [0, 1] is
        // fully transparent at the end.
        alphas.push_back({(*n)[0], (*n)[1]});
      }
    Engine::Gradient g;
    g.SetKeys(std::move(colors), std::move(alphas));
    return g;
  }
  void SetColor(const LKJsonObject& o, const char* name, Engine::MinMaxGradient& out) const {
    const LKJsonObject* v = o.Find(name);
    if (!v || v->IsAbsent()) return;
    // Four plain numbers are tried first, then a min and max colour, then a gradient; the target
    // is assigned only by the form that fits.
    if (auto c = DocumentColor(v)) out = *c;
    else if (auto mn = DocumentColor(v->Find("min")), mx = DocumentColor(v->Find("max")); mn && mx)
      out = Engine::MinMaxGradient(*mn, *mx);
    else if (auto g = GradientOf(v)) out = *g;
    else Warn(name);
  }
  // Sorting and the texture of a sprite by address, shared by both renderers.
  void ReadRenderer(const LKJsonObject& o, Engine::Renderer& r) const {
    Set(o, "sortingOrder", r.sortingOrder);
    // A name that is present but not text selects "Default"; an absent one leaves the layer as it
    // was.
    if (const LKJsonObject* n = o.Find("sortingLayerName")) r.SetSortingLayerName(n->AsString().value_or("Default"));
    // Only the sprite's texture is used here, and without a sprite the material keeps the texture
    // it has.
    if (auto sprite = DocumentSprite(o, owner)) r.material()->SetMainTexture(sprite->texture());
  }
};

// The component is added before the JSON is parsed, so an unreadable document still leaves a
// particle system with default settings. Each section is optional, and one that is missing leaves
// its module untouched.
void ReadParticleSystem(Engine::GameObject& owner, const ComponentData& data) {
  auto& ps = owner.AddComponent<Engine::ParticleSystem>();
  auto doc = LKJson::DeserializeSafeMode(data.json);
  if (!doc) return;
  Reader r{owner.name()};
  const LKJsonObject& o = *doc;
  r.Set(o, "randomSeed", ps.randomSeed);
  if (const LKJsonObject* m = o.Find("main")) {
    auto& main = ps.main;
    r.Set(*m, "duration", main.duration);
    r.Set(*m, "loop", main.loop);
    r.Set(*m, "playOnAwake", main.playOnAwake);
    r.SetCurve(*m, "startDelay", main.startDelay);
    r.SetCurve(*m, "startLifetime", main.startLifetime);
    r.SetCurve(*m, "startSpeed", main.startSpeed);
    r.SetCurve(*m, "startSize", main.startSize);
    r.SetCurve(*m, "startRotation", main.startRotation);
    r.SetColor(*m, "startColor", main.startColor);
    r.SetCurve(*m, "gravityModifier", main.gravityModifier);
    r.SetEnum(*m, "simulationSpace", main.simulationSpace,
              {Engine::ParticleSystemSimulationSpace::Local, Engine::ParticleSystemSimulationSpace::World});
    r.Set(*m, "simulationSpeed", main.simulationSpeed);
    r.Set(*m, "maxParticles", main.maxParticles);
    // Checked after the read, on whatever value now stands: 2000000 is warned of and becomes
    // 1000000, and -5 becomes 0.
    if (main.maxParticles < 0 || main.maxParticles > kMaxParticlesInDocument) {
      r.Warn("maxParticles " + std::to_string(main.maxParticles) + " (kept within 0.." + std::to_string(kMaxParticlesInDocument) + ")");
      main.maxParticles = std::clamp(main.maxParticles, 0, kMaxParticlesInDocument);
    }
  }
  if (const LKJsonObject* e = o.Find("emission")) {
    r.Set(*e, "enabled", ps.emission.enabled);
    r.SetCurve(*e, "rateOverTime", ps.emission.rateOverTime);
    if (const LKJsonObject* b = e->Find("bursts")) {
      if (const LKJsonList* list = b->AsList()) {
        // A list replaces the bursts already there, and an empty list removes them. A value that
        // is no list warns and leaves them alone.
        ps.emission.bursts.clear();
        for (const auto& item : *list) {
          // A fresh burst per item, so fields left out take the burst's defaults and not the
          // previous item's values.
          Engine::ParticleSystemBurst burst;
          r.Set(item, "time", burst.time);
          r.SetCurve(item, "count", burst.count);
          r.Set(item, "cycleCount", burst.cycleCount);
          r.Set(item, "repeatInterval", burst.repeatInterval);
          r.Set(item, "probability", burst.probability);
          ps.emission.bursts.push_back(burst);
        }
      } else {
        r.Warn("bursts");
      }
    }
  }
  if (const LKJsonObject* s = o.Find("shape")) {
    auto& shape = ps.shape;
    r.Set(*s, "enabled", shape.enabled);
    using Shape = Engine::ParticleSystemShapeType;
    // Only these four shapes can be chosen from a document; another number warns and keeps the
    // current shape.
    r.SetEnum(*s, "shapeType", shape.shapeType, {Shape::Cone, Shape::Box, Shape::Circle, Shape::SingleSidedEdge});
    r.Set(*s, "radius", shape.radius);
    r.Set(*s, "radiusThickness", shape.radiusThickness);
    r.Set(*s, "angle", shape.angle);
    r.Set(*s, "arc", shape.arc);
    r.Set(*s, "position", shape.position);
    r.Set(*s, "rotation", shape.rotation);
    r.Set(*s, "scale", shape.scale);
  }
  if (const LKJsonObject* c = o.Find("colorOverLifetime")) {
    r.Set(*c, "enabled", ps.colorOverLifetime.enabled);
    r.SetColor(*c, "color", ps.colorOverLifetime.color);
  }
  if (const LKJsonObject* z = o.Find("sizeOverLifetime")) {
    r.Set(*z, "enabled", ps.sizeOverLifetime.enabled);
    r.SetCurve(*z, "size", ps.sizeOverLifetime.size);
  }
  if (const LKJsonObject* t = o.Find("textureSheetAnimation")) {
    auto& sheet = ps.textureSheetAnimation;
    r.Set(*t, "enabled", sheet.enabled);
    r.Set(*t, "numTilesX", sheet.numTilesX);
    r.Set(*t, "numTilesY", sheet.numTilesY);
    r.SetEnum(*t, "animation", sheet.animation,
              {Engine::ParticleSystemAnimationType::WholeSheet, Engine::ParticleSystemAnimationType::SingleRow});
    r.Set(*t, "rowIndex", sheet.rowIndex);
    r.Set(*t, "cycleCount", sheet.cycleCount);
    r.SetCurve(*t, "startFrame", sheet.startFrame);
    r.SetCurve(*t, "frameOverTime", sheet.frameOverTime);
  }
  if (const LKJsonObject* d = o.Find("renderer")) {
    // Reuses a renderer already on the object, so the settings do not land on a second one.
    // Without a "renderer" section none is added here.
    auto* renderer = owner.GetComponent<Engine::ParticleSystemRenderer>();
    if (!renderer) renderer = &owner.AddComponent<Engine::ParticleSystemRenderer>();
    using Sort = Engine::ParticleSystemSortMode;
    r.SetEnum(*d, "sortMode", renderer->sortMode, {Sort::None, Sort::Distance, Sort::OldestInFront, Sort::YoungestInFront});
    r.ReadRenderer(*d, *renderer);
  }
}

std::shared_ptr<Engine::Mesh> MeshOf(const LKJsonObject& m, const Reader& r) {
  auto mesh = std::make_shared<Engine::Mesh>();
  // Reads one array of fixed-width items and passes each to `add`. Reading stops with a warning at
  // the first bad item, but the items before it stay: a bad third vertex leaves two vertices in
  // the mesh. A width of 0 accepts items of any length.
  auto points = [&](const char* name, std::size_t width, auto add) {
    const LKJsonObject* v = m.Find(name);
    if (!v || v->IsAbsent()) return;
    const LKJsonList* list = v->AsList();
    if (!list) return r.Warn(std::string("mesh ") + name);
    for (const auto& item : *list) {
      auto n = DocumentNumbers(&item, width);
      if (!n) return r.Warn(std::string("mesh ") + name);
      add(*n);
    }
  };
  points("vertices", 3, [&](const std::vector<float>& n) { mesh->vertices.push_back({n[0], n[1], n[2]}); });
  points("uv", 2, [&](const std::vector<float>& n) { mesh->uv.push_back({n[0], n[1]}); });
  points("colors", 4, [&](const std::vector<float>& n) { mesh->colors.push_back(Engine::Color(n[0], n[1], n[2], n[3])); });
  points("bindposes", 16, [&](const std::vector<float>& n) {
    Engine::Matrix4x4 p;
    // The sixteen numbers are copied in document order, without transposing, so the document must
    // use the matrix's own storage order.
    std::copy(n.begin(), n.end(), p.m);
    mesh->bindposes.push_back(p);
  });
  // The width is 0 because a vertex may list fewer than four bones.
  points("boneWeights", 0, [&](const std::vector<float>& n) {
    Engine::BoneWeight w;
    int* index[4] = {&w.boneIndex0, &w.boneIndex1, &w.boneIndex2, &w.boneIndex3};
    float* weight[4] = {&w.weight0, &w.weight1, &w.weight2, &w.weight3};
    // Takes up to four index and weight pairs and ignores a trailing index without a weight. [3,
    // 0.75, 5, 0.25] fills the first two slots with bones 3 and 5; at k = 2 the test 5 < 4 fails,
    // and the other slots keep their defaults.
    for (std::size_t k = 0; k < 4 && 2 * k + 1 < n.size(); ++k) {
      *index[k] = static_cast<int>(n[2 * k]);
      *weight[k] = n[2 * k + 1];
    }
    // Added even when the item held no complete pair, so entry n still belongs to vertex n.
    mesh->boneWeights.push_back(w);
  });
  if (auto t = m.Find("triangles"); t && !t->IsAbsent()) {
    // A flat list of indices, taken whole or not at all, unlike the item-by-item arrays above.
    if (auto n = DocumentNumbers(t, 0))
      for (float i : *n) mesh->triangles.push_back(static_cast<int>(i));
    else
      r.Warn("mesh triangles");
  }
  // Comes last because the bounds are worked out from the vertices filled in above.
  mesh->RecalculateBounds();
  return mesh;
}

// As with particles, the component exists even when its JSON cannot be read. Mesh and renderer
// values are set at once, while bones are named by node id and filled in through WhenBuilt
// callbacks.
void ReadSkinnedMesh(Engine::GameObject& owner, const ComponentData& data) {
  auto& skinned = owner.AddComponent<Engine::SkinnedMeshRenderer>();
  auto doc = LKJson::DeserializeSafeMode(data.json);
  if (!doc) return;
  Reader r{owner.name()};
  const LKJsonObject& o = *doc;
  if (const LKJsonObject* m = o.Find("mesh")) skinned.SetSharedMesh(MeshOf(*m, r));
  r.ReadRenderer(o, skinned);
  // The callbacks hold this handle instead of a pointer, so one that runs after the renderer is
  // gone finds null and does nothing.
  Engine::Handle<Engine::SkinnedMeshRenderer> self(&skinned);
  if (const LKJsonObject* b = o.Find("bones")) {
    const LKJsonList* list = b->AsList();
    if (!list) {
      r.Warn("bones");
    } else {
      // Sized before the callbacks are registered, so every slot exists whenever its callback
      // runs. Each writes to its own index, so bones may arrive in any order and still match the
      // bone indices in the weights.
      skinned.bones.resize(list->size());
      for (std::size_t i = 0; i < list->size(); ++i)
        SceneDocument::WhenBuilt((*list)[i].AsString().value_or(""), [self, i](Engine::GameObject* go) {
          // The index is checked again because the bone list may have been resized since
          // registration. A node that was not found leaves a null slot, so later bones keep their
          // positions.
          if (auto* s = self.Get(); s && i < s->bones.size()) s->bones[i] = go ? go->transform() : nullptr;
        });
    }
  }
  if (const LKJsonObject* root = o.Find("rootBone"))
    SceneDocument::WhenBuilt(root->AsString().value_or(""), [self](Engine::GameObject* go) {
      if (auto* s = self.Get()) s->rootBone = go ? go->transform() : nullptr;
    });
}

}  // namespace

// These strings are the "type" values a document must use, character for character.
void EngineEffectComponents::Register() {
  SceneDocument::RegisterComponentFactory("Engine.ParticleSystem", &ReadParticleSystem);
  SceneDocument::RegisterComponentFactory("Engine.SkinnedMeshRenderer", &ReadSkinnedMesh);
}

}  // namespace Lumeko::Framework::App
