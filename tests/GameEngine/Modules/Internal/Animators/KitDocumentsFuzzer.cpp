// Fuzz target: any bytes read as a clip, controller, sync or mixer document either give a usable asset
// or fail with AssetFormatError; a clip that reads back evaluates its curves and events anywhere.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "GameEngine/Modules/Internal/AnimationPlayable/com.lumeko.2d.animationpreview/Runtime/AnimationSyncDataAsset.h"
#include "GameEngine/Modules/Internal/Animators/AnimationReaders.h"
#include "GameEngine/Modules/Internal/Audio/AudioMixerReader.h"
#include "Platform/Assets/AssetFormatError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  using Engine::Assets::AssetFormatError;
  try {
    auto clip = Lumeko::Modules::Animators::ReadAnimationClip("fuzz", text);
    if (clip->length() < 0) std::abort();
    for (const auto& c : clip->curves())
      for (float t : {-1.0f, 0.0f, 0.5f, clip->length(), 1e9f}) (void)c.curve.Evaluate(t);
    float last = -1;
    for (const auto& e : clip->events()) {
      if (e.time < last || e.time > clip->length()) std::abort();  // sorted, inside the clip
      last = e.time;
    }
  } catch (const AssetFormatError&) {
  }
  try {
    auto c = Lumeko::Modules::Animators::ReadAnimatorController("fuzz", text);
    if (c->layers().empty()) std::abort();
  } catch (const AssetFormatError&) {
  }
  try {
    (void)Lumeko::AnimationPreview::AnimationSyncDataAsset::Read("fuzz", text);
  } catch (const AssetFormatError&) {
  }
  try {
    auto m = Lumeko::Modules::Audio::ReadAudioMixer("fuzz", text);
    if (m->groups().empty() || m->groups().front()->parent()) std::abort();
    for (const auto& name : m->ExposedParameterNames())
      if (!m->SetFloat(name, -3)) std::abort();
    (void)m->FindMatchingGroups(m->groups().back()->path());
  } catch (const AssetFormatError&) {
  }
  return 0;
}
