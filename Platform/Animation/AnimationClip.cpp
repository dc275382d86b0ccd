// Clips, curves and controllers: the data, its order rules and the loads by address.
#include "Platform/Animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "Platform/Addressables/Addressables.h"
#include "Platform/Animation/AddressLoader.h"
#include "Platform/Animation/AnimatorController.h"
#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Assets/Sprite.h"
#include "Platform/Log/Debug.h"

namespace Engine {

// ---- properties -----------------------------------------------------------------------------------

namespace {
// Holds the data of animation clips and controllers and resolves the assets they name by address.
// Clips keep events and sprite keys sorted as they are set, while controllers are checked once in
// Create and then looked up by index. Sprites and state clips are loaded on first request through
// LoadByAddress and cached beside a tried mark, so a failed address is not loaded again on each
// use. LoadByAddress uses the installed loader, or Addressables when there is none.
constexpr const char* kPropertyNames[] = {
    "localPosition.x", "localPosition.y", "localPosition.z", "localEulerAngles.x", "localEulerAngles.y",
    "localEulerAngles.z", "localScale.x", "localScale.y", "localScale.z", "color.r", "color.g", "color.b", "color.a"};
}

bool TryParseAnimatedProperty(std::string_view text, AnimatedProperty& out) {
  for (std::size_t i = 0; i < std::size(kPropertyNames); ++i)
    if (text == kPropertyNames[i]) {
      // The table index is the enum value, so both lists must keep the same order: "localScale.x"
      // is entry 6 and ScaleX is 6. Inserting into one alone would shift every later property.
      out = static_cast<AnimatedProperty>(i);
      return true;
    }
  // out is left untouched when no name matches.
  return false;
}

// Indexes the table unchecked, so p must be one of the declared enumerators.
const char* AnimatedPropertyName(AnimatedProperty p) { return kPropertyNames[static_cast<std::size_t>(p)]; }

// ---- clips ----------------------------------------------------------------------------------------

void AnimationClip::SetLength(float seconds) { length_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0; }

void AnimationClip::AddEvent(AnimationEvent e) {
  // upper_bound finds the first event later than the new one, so equal times keep the order of
  // adding: with events at 0, 1, 1 and 2, another at 1 goes in at index 3.
  auto it = std::upper_bound(events_.begin(), events_.end(), e.time,
                             [](float t, const AnimationEvent& x) { return t < x.time; });
  events_.insert(it, std::move(e));
}

void AnimationClip::SetEvents(std::vector<AnimationEvent> events) {
  // The sort has to be stable to keep events of one time in the order given, as AddEvent does.
  std::stable_sort(events.begin(), events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  events_ = std::move(events);
}

// A path and property pair has at most one curve: setting it again replaces the curve in its old
// position, otherwise it is appended.
void AnimationClip::SetCurve(std::string path, AnimatedProperty property, AnimationCurve curve) {
  for (CurveBinding& c : curves_)
    if (c.path == path && c.property == property) {
      c.curve = std::move(curve);
      return;
    }
  curves_.push_back({std::move(path), property, std::move(curve)});
}

void AnimationClip::SetSpriteCurve(std::string path, std::vector<SpriteKey> keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const SpriteKey& a, const SpriteKey& b) { return a.time < b.time; });
  for (std::size_t i = 0; i < sprites_.size(); ++i)
    if (sprites_[i].path == path) {
      sprites_[i].keys = std::move(keys);
      // Forgets the sprites loaded for the old keys; without this a key index would go on showing
      // the sprite of its former address. The cache may be shorter than sprites_, since only
      // SpriteAt grows it.
      if (i < loaded_.size()) loaded_[i].clear();
      return;
    }
  sprites_.push_back({std::move(path), std::move(keys)});
}

// Indexes outside the curves or keys give null without a warning.
std::shared_ptr<Assets::Sprite> AnimationClip::SpriteAt(std::size_t curve, std::size_t key) const {
  if (curve >= sprites_.size() || key >= sprites_[curve].keys.size()) return nullptr;
  // The cache is sized on demand because curves can be added after the first lookup.
  if (loaded_.size() < sprites_.size()) loaded_.resize(sprites_.size());
  auto& slots = loaded_[curve];
  if (slots.size() < sprites_[curve].keys.size()) slots.resize(sprites_[curve].keys.size());
  Loaded& slot = slots[key];
  if (!slot.tried) {
    // Marked before the load, so an address that fails is tried and warned about once, not every
    // time the key is shown.
    slot.tried = true;
    const std::string& address = sprites_[curve].keys[key].address;
    // An asset of another type fails the cast and counts as no sprite.
    slot.sprite = std::dynamic_pointer_cast<Assets::Sprite>(Animation::LoadByAddress(address, Assets::AssetKind::Sprite));
    if (!slot.sprite) Debug::LogWarning("Animation clip " + name() + ": no sprite at '" + address + "'");
  }
  return slot.sprite;
}

// ---- controllers ----------------------------------------------------------------------------------

std::shared_ptr<AnimatorController> AnimatorController::Create(std::string name, std::vector<Layer> layers) {
  // Builds the exception for the caller to throw. It reads name by reference, so name may be moved
  // from only after the last check.
  auto fail = [&](const std::string& why) { return Assets::AssetFormatError("AnimatorController " + name + ": " + why); };
  if (layers.empty()) throw fail("no layers");
  for (std::size_t l = 0; l < layers.size(); ++l) {
    const Layer& layer = layers[l];
    if (layer.name.empty()) throw fail("layer " + std::to_string(l) + " has no name");
    if (layer.states.empty()) throw fail("layer \"" + layer.name + "\" has no states");
    // Names must be unique within a layer only, since FindState returns the first match there; two
    // layers may each have an "Idle".
    std::set<std::string> seen;
    for (const State& s : layer.states) {
      if (s.name.empty()) throw fail("a state of layer \"" + layer.name + "\" has no name");
      if (!seen.insert(s.name).second) throw fail("layer \"" + layer.name + "\" has two states named \"" + s.name + "\"");
      // A state needs either a clip already in hand or an address for ClipOf to load later.
      if (!s.clip && s.clipAddress.empty()) throw fail("state \"" + s.name + "\" names no clip");
      // Zero and negative speeds pass; only infinities and NaN are refused.
      if (!std::isfinite(s.speed)) throw fail("state \"" + s.name + "\" has a speed that is not a number");
    }
  }
  auto c = std::make_shared<AnimatorController>(std::move(name));
  c->layers_ = std::move(layers);
  c->tried_.resize(c->layers_.size());
  // One mark per state, in the same shape as layers_, because ClipOf indexes both with the same
  // pair.
  for (std::size_t l = 0; l < c->layers_.size(); ++l) c->tried_[l].assign(c->layers_[l].states.size(), false);
  return c;
}

// A layer out of range gives -1 just like an unknown name, so Animator::Play needs no layer check
// of its own.
int AnimatorController::FindState(int layer, const std::string& stateName) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return -1;
  const auto& states = layers_[static_cast<std::size_t>(layer)].states;
  for (std::size_t s = 0; s < states.size(); ++s)
    if (states[s].name == stateName) return static_cast<int>(s);
  return -1;
}

// Loads the state's clip on the first request and keeps it in the state; a clip supplied to Create
// is returned without any load.
std::shared_ptr<AnimationClip> AnimatorController::ClipOf(int layer, int state) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return nullptr;
  auto& states = const_cast<std::vector<State>&>(layers_[static_cast<std::size_t>(layer)].states);
  if (state < 0 || state >= static_cast<int>(states.size())) return nullptr;
  State& s = states[static_cast<std::size_t>(state)];
  auto tried = tried_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(state)];
  if (!s.clip && !tried) {
    tried_[static_cast<std::size_t>(layer)][static_cast<std::size_t>(state)] = true;
    s.clip = std::dynamic_pointer_cast<AnimationClip>(Animation::LoadByAddress(s.clipAddress, Assets::AssetKind::AnimationClip));
    if (!s.clip) Debug::LogWarning("Animator controller " + name() + ": state \"" + s.name + "\" has no clip at '" + s.clipAddress + "'");
  }
  return s.clip;
}

// Asks ClipOf for every state, so the call loads clips not yet tried. States without a clip are
// left out, and a clip used by two states appears twice.
std::vector<std::shared_ptr<AnimationClip>> AnimatorController::animationClips() const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  for (std::size_t l = 0; l < layers_.size(); ++l)
    for (std::size_t s = 0; s < layers_[l].states.size(); ++s)
      if (auto clip = ClipOf(static_cast<int>(l), static_cast<int>(s))) out.push_back(std::move(clip));
  return out;
}

// ---- loads by address -----------------------------------------------------------------------------

namespace Animation {

namespace {
// A function-local static is built on first use, so a loader can be installed even during static
// initialization.
AddressLoader& Loader() {
  static AddressLoader loader;
  return loader;
}
}  // namespace

void SetAddressLoader(AddressLoader loader) { Loader() = std::move(loader); }

// Callers cast the result themselves, so an installed loader that returns another type ends as a
// missing asset there.
std::shared_ptr<Assets::Asset> LoadByAddress(const std::string& address, Assets::AssetKind kind) {
  if (address.empty()) return nullptr;
  if (Loader()) return Loader()(address, kind);
  // Blocks until the load completes. The asset pointer is taken before the handle is released.
  auto handle = Addressables::Addressables::LoadAssetAsync(address, kind);
  std::shared_ptr<Assets::Asset> asset = handle.WaitForCompletion();
  handle.Release();  // the asset lives on with its holders
  return asset;
}

}  // namespace Animation

}  // namespace Engine
