/*
 * Keeps named groups of slicers and passes a clip polygon to each live member of the groups asked
 * for. Slicers enter through AddSlicer and leave in two steps: AddRemoveSlicer only queues them,
 * and SliceGroup takes them out once its walk is over. Both Slice overloads end in SliceGroup, one
 * for each set bit of a layer mask, the other for a single name. Destroying the manager empties
 * the layer groups and their queues, and the reflection block at the end gives scripts the same
 * calls.
 */
#include "GameEngine/Modules/External/Slicer2D/SliceManager.h"

#include <algorithm>

#include "GameEngine/Modules/External/Slicer2D/Slicer2D.h"
#include "Platform/Core/FreeHold.h"
#include "Platform/Core/LayerMask.h"
#include "Platform/Core/Registration/ComponentTypes.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Modules::External::Slice2D {

// Only reports the duplicate; neither manager is disabled or destroyed here.
void SliceManager::Awake() {
  if (Engine::Object::FindObjectsOfType<SliceManager>().size() > 1)
    Engine::Debug::LogError("There is more than one SliceManager in your scene. There can be only one!");
}

void SliceManager::OnDestroy() { ClearSlicer(); }

bool SliceManager::Slice(const std::vector<Engine::Vector3>& clip, std::int32_t masks) {
  Engine::FreeHold hold;
  bool any = false;
  // The cast to unsigned keeps the shift well defined when bit 31 makes the mask negative. A mask
  // of 257 visits layers 0 and 8. SliceGroup stands left of the or, so a cut in one layer does not
  // skip the later ones.
  for (int layer = 0; layer < 32; ++layer)
    if ((static_cast<std::uint32_t>(masks) >> layer) & 1u) any = SliceGroup(clip, Engine::LayerMask::LayerToName(layer)) || any;
  return any;
}

bool SliceManager::Slice(const std::vector<Engine::Vector3>& clip, const std::string& mask) {
  // Taken here as well, because SliceGroup takes no hold of its own.
  Engine::FreeHold hold;
  return SliceGroup(clip, mask);
}

bool SliceManager::SliceGroup(const std::vector<Engine::Vector3>& clip, const std::string& name) {
  auto group = slicerDic.find(name);
  if (group == slicerDic.end()) return false;
  bool any = false;
  const Group walk = group->second;  // a copy: the walk never sees the group change under it
  // A slicer registered by a cut joins the stored group but not this copy, so this walk does not
  // cut it.
  for (const Engine::Handle<Slicer2D>& h : walk)
    if (Slicer2D* s = h.Get()) any = s->Slice(clip) || any;
  // Looked up after the walk, since the cuts themselves may have filled the queue.
  auto queued = removeDic.find(name);
  if (queued != removeDic.end() && !queued->second.empty()) {
    Group& g = slicerDic[name];
    // Handles that are queued twice or no longer listed do no harm, and the rest keep their order.
    for (const Engine::Handle<Slicer2D>& gone : queued->second) g.erase(std::remove(g.begin(), g.end(), gone), g.end());
    queued->second.clear();
  }
  return any;
}

void SliceManager::AddSlicer(const std::string& mask, Slicer2D* slicer) {
  if (!slicer) return;
  Group& g = slicerDic[mask];
  Engine::Handle<Slicer2D> h(slicer);
  // A second entry would have the same body cut twice in one pass.
  if (std::find(g.begin(), g.end(), h) == g.end()) g.push_back(h);
}

// The slicer stays in its group until the next pass over that name.
void SliceManager::AddRemoveSlicer(const std::string& mask, Slicer2D* slicer) {
  if (slicer) removeDic[mask].emplace_back(slicer);
}

// Empties the lists but keeps their keys, and reaches only groups named after one of the 32
// layers.
void SliceManager::ClearSlicer() {
  for (int layer = 0; layer < 32; ++layer) {
    std::string name = Engine::LayerMask::LayerToName(layer);
    if (auto it = slicerDic.find(name); it != slicerDic.end()) it->second.clear();
    if (auto it = removeDic.find(name); it != removeDic.end()) it->second.clear();
  }
}

namespace {
// Scripts see the groups as lists of live slicers.
std::map<std::string, std::vector<Slicer2D*>> Live(const std::map<std::string, SliceManager::Group>& groups) {
  std::map<std::string, std::vector<Slicer2D*>> out;
  for (const auto& [name, g] : groups) {
    // Made before the handles are checked, so a group with no live slicer still shows up, as an
    // empty list.
    auto& list = out[name];
    for (const auto& h : g)
      if (Slicer2D* s = h.Get()) list.push_back(s);
  }
  return out;
}
}  // namespace

LUMEKO_REFLECT(SliceManager) {
  using V = std::vector<Engine::Vector3>;
  r.Name("Lumeko.Modules.External.Slice2D.SliceManager").Base<Engine::ScriptBehaviour>();
  Engine::ComponentConstructor(r);
  r.Field("isDebug", &SliceManager::isDebug);
  // Scripts get a fresh copy on each read; changing it leaves the manager's groups as they are.
  r.Property("slicerDic", [](const SliceManager& m) { return Live(m.slicerDic); });
  r.Property("removeDic", [](const SliceManager& m) { return Live(m.removeDic); });
  r.Method("Slice", [](SliceManager& m, V clip, std::int32_t masks) { return m.Slice(clip, masks); }).Names("clip", "masks");
  r.Method("Slice", [](SliceManager& m, V clip, std::string mask) { return m.Slice(clip, mask); }).Names("clip", "mask");
  r.Method("AddSlicer", &SliceManager::AddSlicer).Names("mask", "slicer");
  r.Method("AddRemoveSlicer", &SliceManager::AddRemoveSlicer).Names("mask", "slicer");
  r.Method("ClearSlicer", &SliceManager::ClearSlicer);
}

}  // namespace Lumeko::Modules::External::Slice2D
