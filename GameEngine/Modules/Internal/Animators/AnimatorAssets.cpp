// Clip and controller documents, and the animation components of scene documents.
#include "GameEngine/Modules/Internal/Animators/AnimatorAssets.h"

#include <algorithm>
#include <mutex>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonFields.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/AnimationPlayable/MainAnimationPlayableController.h"
#include "GameEngine/Modules/Internal/Animators/AnimEventListener.h"
#include "GameEngine/Modules/Internal/Animators/AnimationEventListener.h"
#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationSyncData.h"
#include "Platform/Animation/AddressLoader.h"
#include "Platform/Animation/SpriteTarget.h"
#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Assets/AssetReader.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Reflection/Registry.h"
#include "Platform/UI/Graphic.h"

namespace Lumeko::Modules::Animators {

namespace F = LKJsonFields;
using Engine::Assets::AssetFormatError;

namespace {

LKJsonObject Parse(std::string_view text, const std::string& what) {
  LKJsonObject root;
  try {
    root = LKJson::DeserializeWithoutWrapper(text);
  } catch (const std::exception& e) {
    throw AssetFormatError(what + ": not JSON (" + e.what() + ")");
  }
  F::RequireObject<AssetFormatError>(root, what);
  return root;
}

float Time(const LKJsonObject& o, const std::string& what) {
  double t = F::Number<AssetFormatError>(o, "time", what, true);
  if (t < 0) throw AssetFormatError(what + ": a time is negative");
  return static_cast<float>(t);
}

}  // namespace

std::shared_ptr<Engine::AnimationClip> ReadAnimationClip(const std::string& name, std::string_view text) {
  std::string what = "AnimationClip " + name;
  LKJsonObject root = Parse(text, what);
  auto clip = std::make_shared<Engine::AnimationClip>(F::Text<AssetFormatError>(root, "name", what, false, name));
  std::string wrap = F::Text<AssetFormatError>(root, "wrap", what, false, "once");
  if (wrap != "loop" && wrap != "once") throw AssetFormatError(what + ": \"wrap\" is \"" + wrap + "\", not \"loop\" or \"once\"");
  clip->SetLooping(wrap == "loop");
  float last = 0;

  std::vector<Engine::AnimationEvent> events;
  if (const LKJsonList* list = F::List<AssetFormatError>(root, "events", what))
    for (const LKJsonObject& e : *list) {
      F::RequireObject<AssetFormatError>(e, what + ": an event");
      Engine::AnimationEvent ev;
      ev.time = Time(e, what + " event");
      ev.functionName = F::Text<AssetFormatError>(e, "function", what + " event", true);
      if (ev.functionName.empty()) throw AssetFormatError(what + ": an event names no function");
      ev.stringParameter = F::Text<AssetFormatError>(e, "text", what + " event");
      ev.floatParameter = static_cast<float>(F::Number<AssetFormatError>(e, "number", what + " event"));
      last = std::max(last, ev.time);
      events.push_back(std::move(ev));
    }

  if (const LKJsonList* list = F::List<AssetFormatError>(root, "curves", what))
    for (const LKJsonObject& c : *list) {
      F::RequireObject<AssetFormatError>(c, what + ": a curve");
      std::string path = F::Text<AssetFormatError>(c, "path", what + " curve");
      std::string property = F::Text<AssetFormatError>(c, "property", what + " curve", true);
      Engine::AnimatedProperty p;
      if (!Engine::TryParseAnimatedProperty(property, p)) throw AssetFormatError(what + ": no curve property \"" + property + "\"");
      std::vector<Engine::Keyframe> keys;
      for (const LKJsonObject& k : *F::List<AssetFormatError>(c, "keys", what + " curve \"" + property + "\"", true)) {
        F::RequireObject<AssetFormatError>(k, what + ": a key");
        float t = Time(k, what + " key");
        keys.emplace_back(t, static_cast<float>(F::Number<AssetFormatError>(k, "value", what + " key", true)));
        last = std::max(last, t);
      }
      clip->SetCurve(std::move(path), p, Engine::AnimationCurve(std::move(keys)));
    }

  if (const LKJsonList* list = F::List<AssetFormatError>(root, "sprites", what))
    for (const LKJsonObject& c : *list) {
      F::RequireObject<AssetFormatError>(c, what + ": a sprite curve");
      std::string path = F::Text<AssetFormatError>(c, "path", what + " sprite curve");
      std::vector<Engine::SpriteKey> keys;
      for (const LKJsonObject& k : *F::List<AssetFormatError>(c, "keys", what + " sprite curve", true)) {
        F::RequireObject<AssetFormatError>(k, what + ": a sprite key");
        float t = Time(k, what + " sprite key");
        keys.push_back({t, F::Text<AssetFormatError>(k, "sprite", what + " sprite key", true)});
        last = std::max(last, t);
      }
      clip->SetSpriteCurve(std::move(path), std::move(keys));
    }

  double length = F::Number<AssetFormatError>(root, "length", what, false, last);
  if (length < 0) throw AssetFormatError(what + ": \"length\" is negative");
  for (const auto& e : events)
    if (e.time > length) throw AssetFormatError(what + ": event \"" + e.functionName + "\" lies past the clip's length");
  clip->SetLength(static_cast<float>(length));
  clip->SetEvents(std::move(events));
  return clip;
}

std::shared_ptr<Engine::AnimatorController> ReadAnimatorController(const std::string& name, std::string_view text) {
  std::string what = "AnimatorController " + name;
  LKJsonObject root = Parse(text, what);
  std::vector<Engine::AnimatorController::Layer> layers;
  for (const LKJsonObject& l : *F::List<AssetFormatError>(root, "layers", what, true)) {
    F::RequireObject<AssetFormatError>(l, what + ": a layer");
    Engine::AnimatorController::Layer layer;
    layer.name = F::Text<AssetFormatError>(l, "name", what + " layer", true);
    std::string lw = what + " layer \"" + layer.name + "\"";
    for (const LKJsonObject& s : *F::List<AssetFormatError>(l, "states", lw, true)) {
      F::RequireObject<AssetFormatError>(s, lw + ": a state");
      Engine::AnimatorController::State state;
      state.name = F::Text<AssetFormatError>(s, "name", lw + " state", true);
      state.clipAddress = F::Text<AssetFormatError>(s, "clip", lw + " state \"" + state.name + "\"", true);
      state.speed = static_cast<float>(F::Number<AssetFormatError>(s, "speed", lw + " state \"" + state.name + "\"", false, 1));
      layer.states.push_back(std::move(state));
    }
    layers.push_back(std::move(layer));
  }
  return Engine::AnimatorController::Create(F::Text<AssetFormatError>(root, "name", what, false, name), std::move(layers));
}

void RegisterAnimationTypes() {
  static const bool once = Engine::Reflection::Registry::AddModule("Lumeko.Modules.Animation", [] {
    using namespace Engine::Reflection;
    return std::vector{TypeOf<AnimationEventListener>(), TypeOf<AnimEventListener>(),
                       TypeOf<AnimationPlayable::AnimationPlayableController>(),
                       TypeOf<AnimationPlayable::MainAnimationPlayableController>(),
                       TypeOf<AnimationPreview::AnimationSyncData>()};
  });
  (void)once;
}

void RegisterAnimatorAssets() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterAnimationTypes();
    using Addressable::AddressablesManager;
    using Engine::Assets::AssetKind;
    namespace SD = Engine::Assets;
    SD::SetAssetReader(AssetKind::AnimationClip, [](const std::string& n, std::string_view b) { return ReadAnimationClip(n, b); });
    SD::SetAssetReader(AssetKind::AnimatorController,
                       [](const std::string& n, std::string_view b) { return ReadAnimatorController(n, b); });
    // What clips and controllers name by address is tracked like every other asset of the scene.
    Engine::Animation::SetAddressLoader([](const std::string& address, AssetKind kind) {
      return AddressablesManager::LoadAsset(address, kind, Addressable::LoadType::Follow);
    });
    SD::SceneDocument::RegisterComponentFactory("Engine.Animator", [](Engine::GameObject& owner, const SD::ComponentData& data) {
      const std::string what = "Animator on " + owner.name();
      LKJsonObject json = LKJson::DeserializeWithoutWrapper(data.json);
      std::string address = F::Text<AssetFormatError>(json, "controller", what);
      float speed = static_cast<float>(F::Number<AssetFormatError>(json, "speed", what, false, 1));
      auto& animator = owner.AddComponent<Engine::Animator>();
      animator.SetSpeed(speed);
      if (address.empty()) return;
      auto controller = std::dynamic_pointer_cast<Engine::AnimatorController>(
          AddressablesManager::LoadAsset(address, AssetKind::AnimatorController));
      if (!controller) Engine::Debug::LogWarning(what + ": no animator controller at '" + address + "'");
      animator.SetRuntimeAnimatorController(std::move(controller));
    });
    SD::SceneDocument::RegisterComponentFactory("Engine.SpriteRenderer", [](Engine::GameObject& owner, const SD::ComponentData& data) {
      const std::string what = "SpriteRenderer on " + owner.name();
      LKJsonObject json = LKJson::DeserializeWithoutWrapper(data.json);
      std::string address = F::Text<AssetFormatError>(json, "sprite", what);
      auto& renderer = owner.AddComponent<Engine::SpriteRenderer>();
      if (const LKJsonList* c = F::List<AssetFormatError>(json, "color", what)) {
        if (c->size() != 4) throw AssetFormatError(what + ": \"color\" needs 4 numbers");
        float v[4];
        for (std::size_t i = 0; i < 4; ++i) {
          auto d = (*c)[i].FloatValue();
          auto n = (*c)[i].IntegerValue();
          if (!d && !n) throw AssetFormatError(what + ": \"color\" needs 4 numbers");
          v[i] = static_cast<float>(d ? *d : static_cast<double>(*n));
        }
        renderer.color = {v[0], v[1], v[2], v[3]};
      }
      if (address.empty()) return;
      auto sprite = AddressablesManager::GetSprite(address);
      if (!sprite) Engine::Debug::LogWarning(what + ": no sprite at '" + address + "'");
      Engine::Animation::ShowSprite(owner, sprite);
    });
    SD::SceneDocument::RegisterComponentFactory(
        "Lumeko.Modules.AnimationPlayable.MainAnimationPlayableController",
        [](Engine::GameObject& owner, const SD::ComponentData&) {
          owner.AddComponent<AnimationPlayable::MainAnimationPlayableController>();
        });
    AnimationPreview::RegisterAnimationSyncAssets();
  });
}

}  // namespace Lumeko::Modules::Animators
