// Mixer documents and the AudioManager scene component.
#include "GameEngine/Modules/Internal/Audio/AudioAssets.h"

#include <mutex>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonFields.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/Audio/AudioManager.h"
#include "Platform/Assets/AssetFormatError.h"
#include "Platform/Assets/AssetReader.h"
#include "Platform/Assets/SceneDocument.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::Audio {

namespace F = LKJsonFields;
using Engine::Assets::AssetFormatError;

std::shared_ptr<Engine::Audio::AudioMixer> ReadAudioMixer(const std::string& name, std::string_view text) {
  const std::string what = "AudioMixer " + name;
  LKJsonObject root;
  try {
    root = LKJson::DeserializeWithoutWrapper(text);
  } catch (const std::exception& e) {
    throw AssetFormatError(what + ": not JSON (" + e.what() + ")");
  }
  F::RequireObject<AssetFormatError>(root, what);
  std::vector<Engine::Audio::AudioMixer::GroupSpec> groups;
  for (const LKJsonObject& g : *F::List<AssetFormatError>(root, "groups", what, true)) {
    F::RequireObject<AssetFormatError>(g, what + ": a group");
    Engine::Audio::AudioMixer::GroupSpec spec;
    spec.name = F::Text<AssetFormatError>(g, "name", what + " group", true);
    spec.parent = F::Text<AssetFormatError>(g, "parent", what + " group \"" + spec.name + "\"");
    spec.volumeDb = static_cast<float>(F::Number<AssetFormatError>(g, "volume", what + " group \"" + spec.name + "\""));
    spec.pitch = static_cast<float>(F::Number<AssetFormatError>(g, "pitch", what + " group \"" + spec.name + "\"", false, 1));
    groups.push_back(std::move(spec));
  }
  std::vector<Engine::Audio::AudioMixer::ExposedSpec> exposed;
  if (const LKJsonList* list = F::List<AssetFormatError>(root, "exposed", what))
    for (const LKJsonObject& e : *list) {
      F::RequireObject<AssetFormatError>(e, what + ": an exposed parameter");
      exposed.push_back({F::Text<AssetFormatError>(e, "name", what + " exposed parameter", true),
                         F::Text<AssetFormatError>(e, "group", what + " exposed parameter", true),
                         F::Text<AssetFormatError>(e, "property", what + " exposed parameter", true)});
    }
  return Engine::Audio::AudioMixer::Create(name, groups, exposed);
}

void RegisterAudioAssets() {
  static std::once_flag once;
  std::call_once(once, [] {
    Engine::Assets::SetAssetReader(Engine::Assets::AssetKind::AudioMixer,
                                   [](const std::string& name, std::string_view bytes) { return ReadAudioMixer(name, bytes); });
    Engine::Assets::SceneDocument::RegisterComponentFactory(
        "Lumeko.Modules.Audio.AudioManager", [](Engine::GameObject& owner, const Engine::Assets::ComponentData& data) {
          using Addressable::AddressablesManager;
          const std::string what = "AudioManager on " + owner.name();
          LKJsonObject json = LKJson::DeserializeWithoutWrapper(data.json);
          std::string mixer = F::Text<AssetFormatError>(json, "_masterAudioMixer", what);
          std::string clip = F::Text<AssetFormatError>(json, "defaultClip", what);
          // The builder wakes the object after it returns, so the manager finds its mixer in Awake.
          auto& manager = owner.AddComponent<AudioManager>();
          if (!mixer.empty()) {
            auto asset = std::dynamic_pointer_cast<Engine::Audio::AudioMixer>(
                AddressablesManager::LoadAsset(mixer, Engine::Assets::AssetKind::AudioMixer));
            if (!asset) Engine::Debug::LogWarning(what + ": no audio mixer at '" + mixer + "'");
            manager.SetMasterAudioMixer(std::move(asset));
          }
          if (!clip.empty()) {
            manager.defaultClip = std::dynamic_pointer_cast<Engine::Assets::AudioClip>(
                AddressablesManager::LoadAsset(clip, Engine::Assets::AssetKind::AudioClip));
            if (!manager.defaultClip) Engine::Debug::LogWarning(what + ": no audio clip at '" + clip + "'");
          }
        });
  });
}

}  // namespace Lumeko::Modules::Audio
