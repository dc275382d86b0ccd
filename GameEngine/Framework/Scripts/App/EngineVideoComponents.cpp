// Scene-document factory of video players.
#include "GameEngine/Framework/Scripts/App/EngineVideoComponents.h"

#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/Video/VideoPlayer.h"

namespace Lumeko::Framework::App {

namespace {

using Engine::Assets::ComponentData;
using Engine::Assets::SceneDocument;
using Engine::Video::VideoPlayer;

// A mode is a whole number in [0, last]; anything else leaves the default.
template <class Mode>
void SetMode(const LKJsonObject* v, int last, Mode& out) {
  // A missing entry and one without an integer reading both end up empty here. With last = 4, a 4
  // is stored, while 5 or -1 leaves out untouched.
  auto i = v ? v->IntegerValue() : std::nullopt;
  if (i && *i >= 0 && *i <= last) out = static_cast<Mode>(*i);
}

// Adds the player and applies the document's settings one by one; a setting that is absent is not
// touched.
void ReadPlayer(Engine::GameObject& owner, const ComponentData& data) {
  // The player's Start, where playOnAwake acts, comes after the document is built: it sees these settings.
  auto& vp = owner.AddComponent<VideoPlayer>();
  // Set before the JSON is read, so it holds even when the text can't be parsed; a valid
  // renderMode further down replaces it.
  vp.renderMode = Engine::Video::VideoRenderMode::MaterialOverride;
  auto o = LKJson::DeserializeSafeMode(data.json);
  if (!o) return;
  // A value that is present but not a boolean counts as true here, and as false for isLooping
  // below.
  if (const LKJsonObject* v = o->Find("playOnAwake")) vp.playOnAwake = v->BoolValue().value_or(true);
  if (const LKJsonObject* v = o->Find("isLooping")) vp.SetIsLooping(v->BoolValue().value_or(false));
  if (const LKJsonObject* v = o->Find("playbackSpeed")) {
    // The integer reading covers a speed written without a fraction, such as 2. A value with
    // neither reading leaves the speed alone.
    if (auto f = v->FloatValue()) vp.SetPlaybackSpeed(static_cast<float>(*f));
    else if (auto i = v->IntegerValue()) vp.SetPlaybackSpeed(static_cast<float>(*i));
  }
  SetMode(o->Find("renderMode"), 4, vp.renderMode);
  SetMode(o->Find("audioOutputMode"), 3, vp.audioOutputMode);
  if (const LKJsonObject* u = o->Find("url")) vp.SetUrl(u->AsString().value_or(""));
  // Handled after the url, so with both present SetClip is the later call. The cast gives null for
  // an asset of another kind as well as for none, and both cases end in the warning.
  if (const LKJsonObject* c = o->Find("clip")) {
    std::string address = c->AsString().value_or("");
    auto clip = std::dynamic_pointer_cast<Engine::Assets::VideoClip>(
        SceneDocument::LoadAsset(address, Engine::Assets::AssetKind::VideoClip));
    if (clip) vp.SetClip(std::move(clip));
    else Engine::Debug::LogWarning("no video clip at \"" + address + "\" for " + owner.name());
  }
}

}  // namespace

// Must run before a document holding a video player is built, since the factory is looked up by
// this type string.
void EngineVideoComponents::Register() {
  SceneDocument::RegisterComponentFactory("Engine.Video.VideoPlayer", &ReadPlayer);
}

}  // namespace Lumeko::Framework::App
