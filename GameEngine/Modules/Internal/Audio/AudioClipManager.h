// Clip loading for the manager: plain clips by address, localised clips by address and language label,
// and the duration cache (keyed by address alone, so the first language asked for a key holds).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "GameEngine/Modules/Internal/Addressable/Runtime/LoadType.h"
#include "Platform/Assets/AudioClip.h"

namespace Lumeko::Modules::Audio {

class AudioClipManager {
 public:
  using ClipPtr = std::shared_ptr<Engine::Assets::AudioClip>;
  using LoadType = Addressable::LoadType;

  // `isCache` is accepted and has no effect.
  ClipPtr GetAudioClip(const std::string& name, bool isCache = false, LoadType loadType = LoadType::Follow);
  ClipPtr GetAudioClipI18n(const std::string& name, const std::string& lang = {}, bool isCache = false,
                           LoadType loadType = LoadType::Follow);
  void ReleaseAudioClip(const std::string& name, bool isI18n = false, const std::string& lang = {});
  // 0, and nothing cached, when no clip loads.
  float GetAudioDuration(const std::string& key, bool isI18n = false, const std::string& lang = {});
  void SetDefaultClip(ClipPtr clip) { _defaultClip = std::move(clip); }

  std::map<std::string, float> audioDurationCache;
  ClipPtr _defaultClip;

 private:
  static std::string LocaleLabel(const std::string& lang);
};

}  // namespace Lumeko::Modules::Audio
