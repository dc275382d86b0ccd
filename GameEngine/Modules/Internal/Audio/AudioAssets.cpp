// Mixer documents and the AudioManager scene component.
#include "GameEngine/Modules/Internal/Audio/AudioAssets.h"
#include "GameEngine/Modules/Internal/Audio/AudioMixerReader.h"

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

void RegisterAudioAssets() {
  static std::once_flag once;
  // The flag makes repeated calls harmless; if the setup throws, the next call tries again from
  // the start.
  std::call_once(once, [] {
    Engine::Assets::SetAssetReader(Engine::Assets::AssetKind::AudioMixer,
                                   [](const std::string& name, std::string_view bytes) { return ReadAudioMixer(name, bytes); });
    Engine::Assets::SceneDocument::RegisterComponentFactory(
        "Lumeko.Modules.Audio.AudioManager", [](Engine::GameObject& owner, const Engine::Assets::ComponentData& data) {
          using Addressable::AddressablesManager;
          // Prefix for the messages below, so that a bad address can be traced to its object.
          const std::string what = "AudioManager on " + owner.name();
          LKJsonObject json = LKJson::DeserializeWithoutWrapper(data.json);
          // Both addresses are read before the component is added, so an error raised while
          // reading leaves no partly filled manager on the object.
          std::string mixer = F::Text<AssetFormatError>(json, "_masterAudioMixer", what);
          std::string clip = F::Text<AssetFormatError>(json, "defaultClip", what);
          // The builder wakes the object after it returns, so the manager finds its mixer in Awake.
          auto& manager = owner.AddComponent<AudioManager>();
          // Without an address the setter is not called at all, and the manager keeps the mixer
          // state it was constructed with.
          if (!mixer.empty()) {
            auto asset = std::dynamic_pointer_cast<Engine::Audio::AudioMixer>(
                AddressablesManager::LoadAsset(mixer, Engine::Assets::AssetKind::AudioMixer));
            // A missing asset and one of another type both arrive here as null. Loading goes on
            // after the warning, and the setter then receives the null.
            if (!asset) Engine::Debug::LogWarning(what + ": no audio mixer at '" + mixer + "'");
            manager.SetMasterAudioMixer(std::move(asset));
          }
          // Handled apart from the mixer, so a mixer that could not be found does not keep the
          // default clip from loading. The clip is a plain member and needs no setter.
          if (!clip.empty()) {
            manager.defaultClip = std::dynamic_pointer_cast<Engine::Assets::AudioClip>(
                AddressablesManager::LoadAsset(clip, Engine::Assets::AssetKind::AudioClip));
            if (!manager.defaultClip) Engine::Debug::LogWarning(what + ": no audio clip at '" + clip + "'");
          }
        });
  });
}

}  // namespace Lumeko::Modules::Audio
