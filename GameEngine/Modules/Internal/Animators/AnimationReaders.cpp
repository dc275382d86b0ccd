// Clip and controller documents.
#include "GameEngine/Modules/Internal/Animators/AnimationReaders.h"

#include <algorithm>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonFields.h"
#include "Platform/Assets/AssetFormatError.h"

namespace Lumeko::Modules::Animators {

namespace F = LKJsonFields;
using Engine::Assets::AssetFormatError;

namespace {

// Turns clip and controller JSON into engine objects, throwing at the first error found. A clip is
// read as events, then curves, then sprite keys, while a running maximum of their times supplies
// the default length. Only when the length is settled are the events checked against it and handed
// to the clip. A controller is read as layers of states, whose clips stay addresses and are not
// loaded here.
float Time(const LKJsonObject& o, const std::string& what) {
  double t = F::Number<AssetFormatError>(o, "time", what, true);
  if (t < 0) throw AssetFormatError(what + ": a time is negative");
  return static_cast<float>(t);
}

}  // namespace

std::shared_ptr<Engine::AnimationClip> ReadAnimationClip(const std::string& name, std::string_view text) {
  std::string what = "AnimationClip " + name;
  LKJsonObject root = F::ParseObject<AssetFormatError>(text, what);
  auto clip = std::make_shared<Engine::AnimationClip>(F::Text<AssetFormatError>(root, "name", what, false, name));
  std::string wrap = F::Text<AssetFormatError>(root, "wrap", what, false, "once");
  // Checked before use, so that a misspelt value is reported instead of quietly counting as
  // "once".
  if (wrap != "loop" && wrap != "once") throw AssetFormatError(what + ": \"wrap\" is \"" + wrap + "\", not \"loop\" or \"once\"");
  clip->SetLooping(wrap == "loop");
  // The latest event or key time so far. It starts at 0, so a document with no timed entries and
  // no "length" gives a clip of length 0.
  float last = 0;

  // Collected here first, since the length they are checked against is known only after the curves
  // and sprites are read.
  std::vector<Engine::AnimationEvent> events;
  if (const LKJsonList* list = F::List<AssetFormatError>(root, "events", what))
    for (const LKJsonObject& e : *list) {
      F::RequireObject<AssetFormatError>(e, what + ": an event");
      Engine::AnimationEvent ev;
      ev.time = Time(e, what + " event");
      ev.functionName = F::Text<AssetFormatError>(e, "function", what + " event", true);
      // An empty text is refused separately, since an event without a function name would have
      // nothing to call.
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
      // Fills p, which identifies the curve on the clip; the property text is used after this only
      // in messages.
      if (!Engine::TryParseAnimatedProperty(property, p)) throw AssetFormatError(what + ": no curve property \"" + property + "\"");
      std::vector<Engine::Keyframe> keys;
      // The list is requested as required, which is why it is dereferenced without the null test
      // used for the optional lists.
      for (const LKJsonObject& k : *F::List<AssetFormatError>(c, "keys", what + " curve \"" + property + "\"", true)) {
        F::RequireObject<AssetFormatError>(k, what + ": a key");
        float t = Time(k, what + " key");
        keys.emplace_back(t, static_cast<float>(F::Number<AssetFormatError>(k, "value", what + " key", true)));
        last = std::max(last, t);
      }
      clip->SetCurve(std::move(path), p, Engine::AnimationCurve::Linear(std::move(keys)));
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

  // With the last key at 2 and no "length", the clip lasts 2. A stated length of 1 is accepted
  // despite that key, because only events are checked below.
  double length = F::Number<AssetFormatError>(root, "length", what, false, last);
  if (length < 0) throw AssetFormatError(what + ": \"length\" is negative");
  // With a length of 1, an event at 1.5 is refused. A defaulted length cannot fail here, as it is
  // at least as large as each event time.
  for (const auto& e : events)
    if (e.time > length) throw AssetFormatError(what + ": event \"" + e.functionName + "\" lies past the clip's length");
  clip->SetLength(static_cast<float>(length));
  clip->SetEvents(std::move(events));
  return clip;
}

std::shared_ptr<Engine::AnimatorController> ReadAnimatorController(const std::string& name, std::string_view text) {
  std::string what = "AnimatorController " + name;
  LKJsonObject root = F::ParseObject<AssetFormatError>(text, what);
  std::vector<Engine::AnimatorController::Layer> layers;
  // Layers, and the states within each, are required lists, unlike the optional lists of a clip.
  for (const LKJsonObject& l : *F::List<AssetFormatError>(root, "layers", what, true)) {
    F::RequireObject<AssetFormatError>(l, what + ": a layer");
    Engine::AnimatorController::Layer layer;
    layer.name = F::Text<AssetFormatError>(l, "name", what + " layer", true);
    // Carries the layer name into the messages about its states, and the lines below add the state
    // name once it is read.
    std::string lw = what + " layer \"" + layer.name + "\"";
    for (const LKJsonObject& s : *F::List<AssetFormatError>(l, "states", lw, true)) {
      F::RequireObject<AssetFormatError>(s, lw + ": a state");
      Engine::AnimatorController::State state;
      state.name = F::Text<AssetFormatError>(s, "name", lw + " state", true);
      state.clipAddress = F::Text<AssetFormatError>(s, "clip", lw + " state \"" + state.name + "\"", true);
      // A state without "speed" gets 1; a stated value, including 0 or a negative one, is passed
      // on without a range check here.
      state.speed = static_cast<float>(F::Number<AssetFormatError>(s, "speed", lw + " state \"" + state.name + "\"", false, 1));
      layer.states.push_back(std::move(state));
    }
    layers.push_back(std::move(layer));
  }
  // The document's own "name" wins over the asset name, as it does for clips.
  return Engine::AnimatorController::Create(F::Text<AssetFormatError>(root, "name", what, false, name), std::move(layers));
}

}  // namespace Lumeko::Modules::Animators
