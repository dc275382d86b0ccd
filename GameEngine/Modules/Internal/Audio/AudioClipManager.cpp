// Clip loads through the tracked asset manager, localised lookups and the duration cache.
#include "GameEngine/Modules/Internal/Audio/AudioClipManager.h"

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/Audio/AudioManager.h"
#include "GameEngine/Modules/Internal/Localization/Runtime/LocalizationHelper.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::Audio {

using Addressable::AddressablesManager;
using Engine::Assets::AssetKind;
using Engine::Assets::AudioClip;

// Loads clips through the tracked asset manager, either by name alone or by name and language
// label together, and measures their length. Loading and releasing a localised clip both build the
// label with the same helper, because the release must reproduce the keys of the load. Duration
// lookups go through the same loading methods, then keep the result so that a repeated key needs
// no load.
std::string AudioClipManager::LocaleLabel(const std::string& lang) {
  return std::string(Localization::LocalizationHelper::k_AssetLabelPrefix) +
         Localization::LocalizationHelper::UnFormatCode(lang.empty() ? App::Info::Lang : lang);
}

AudioClipManager::ClipPtr AudioClipManager::GetAudioClip(const std::string& name, bool, LoadType loadType) {
  return std::dynamic_pointer_cast<AudioClip>(AddressablesManager::LoadAsset(name, AssetKind::AudioClip, loadType));
}

AudioClipManager::ClipPtr AudioClipManager::GetAudioClipI18n(const std::string& name, const std::string& lang, bool,
                                                             LoadType loadType) {
  std::string label = LocaleLabel(lang);
  auto found = AddressablesManager::LoadAssets({name, label}, nullptr, AssetKind::AudioClip,
                                               Engine::Addressables::MergeMode::Intersection, loadType);
  if (found)
    for (const auto& asset : *found)
      if (auto clip = std::dynamic_pointer_cast<AudioClip>(asset)) return clip;
  // The fallback is null until a default clip has been set, so callers still have to test the
  // result.
  Engine::Debug::LogWarning("Could not find the audio name " + label + " " + name);
  return _defaultClip;
}

// An empty lang is resolved to App::Info::Lang at the time of this call, so a localised release
// has to run under the language the clip was loaded with, or be given that language.
void AudioClipManager::ReleaseAudioClip(const std::string& name, bool isI18n, const std::string& lang) {
  if (!isI18n) {
    AddressablesManager::UnLoadAsset(name);
    return;
  }
  std::string label = LocaleLabel(lang);
  AddressablesManager::UnLoadAsset(label);
  AddressablesManager::UnLoadAsset(name);
  // The localised load itself is tracked under the joined key list.
  AddressablesManager::UnLoadAsset(AddressablesManager::FormatKey({name, label}));
}

float AudioClipManager::GetAudioDuration(const std::string& key, bool isI18n, const std::string& lang) {
  if (auto it = audioDurationCache.find(key); it != audioDurationCache.end()) return it->second;
  ClipPtr clip = isI18n ? GetAudioClipI18n(key, lang, false, LoadType::Follow) : GetAudioClip(key, false, LoadType::Follow);
  if (!clip) return 0;
  AudioManager* manager = AudioManager::Instance();
  // A localised miss can come back as the default clip. It is recognised by name and counts as 0
  // seconds, and that 0 is cached, so later calls for the key return it without another load.
  bool isDefault = manager && manager->defaultClip && clip->name() == manager->defaultClip->name();
  float seconds = isDefault ? 0.0f : clip->length();
  audioDurationCache[key] = seconds;
  return seconds;
}

}  // namespace Lumeko::Modules::Audio
