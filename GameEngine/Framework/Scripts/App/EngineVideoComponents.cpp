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

std::optional<double> Number(const LKJsonObject& o, const char* name) {
  const LKJsonObject* v = o.Find(name);
  if (!v) return std::nullopt;
  if (auto i = v->IntegerValue()) return static_cast<double>(*i);
  if (auto f = v->FloatValue()) return *f;
  return std::nullopt;
}

void ReadPlayer(Engine::GameObject& owner, const ComponentData& data) {
  // Set up before it is enabled: playOnAwake acts on what the document says, at the player's Start.
  auto& vp = owner.AddComponent<VideoPlayer>();
  vp.renderMode = Engine::Video::VideoRenderMode::MaterialOverride;
  auto o = LKJson::DeserializeSafeMode(data.json);
  if (!o) return;
  if (const LKJsonObject* v = o->Find("playOnAwake")) vp.playOnAwake = v->BoolValue().value_or(true);
  if (const LKJsonObject* v = o->Find("isLooping")) vp.SetIsLooping(v->BoolValue().value_or(false));
  if (auto n = Number(*o, "playbackSpeed")) vp.SetPlaybackSpeed(static_cast<float>(*n));
  if (auto n = Number(*o, "renderMode"); n && *n >= 0 && *n <= 4)
    vp.renderMode = static_cast<Engine::Video::VideoRenderMode>(static_cast<int>(*n));
  if (auto n = Number(*o, "audioOutputMode"); n && *n >= 0 && *n <= 3)
    vp.audioOutputMode = static_cast<Engine::Video::VideoAudioOutputMode>(static_cast<int>(*n));
  if (const LKJsonObject* u = o->Find("url")) vp.SetUrl(u->AsString().value_or(""));
  if (const LKJsonObject* c = o->Find("clip")) {
    std::string address = c->AsString().value_or("");
    auto clip = std::dynamic_pointer_cast<Engine::Assets::VideoClip>(SceneDocument::LoadAsset(address, Engine::Assets::AssetKind::VideoClip));
    if (clip) vp.SetClip(std::move(clip));
    else Engine::Debug::LogWarning("no video clip at \"" + address + "\" for " + owner.name());
  }
}

}  // namespace

void EngineVideoComponents::Register() { SceneDocument::RegisterComponentFactory("Engine.Video.VideoPlayer", &ReadPlayer); }

}  // namespace Lumeko::Framework::App
