// Mixer documents.
#include "GameEngine/Modules/Internal/Audio/AudioMixerReader.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonFields.h"
#include "Platform/Assets/AssetFormatError.h"

namespace Lumeko::Modules::Audio {

namespace F = LKJsonFields;
using Engine::Assets::AssetFormatError;

// Turns the text of a mixer document into group and exposed-parameter specs, then passes both
// lists to the mixer's factory. The field readers are given the error type and a description of
// the place, so that an error can say which mixer and group it concerns.
std::shared_ptr<Engine::Audio::AudioMixer> ReadAudioMixer(const std::string& name, std::string_view text) {
  const std::string what = "AudioMixer " + name;
  LKJsonObject root = F::ParseObject<AssetFormatError>(text, what);
  std::vector<Engine::Audio::AudioMixer::GroupSpec> groups;
  // The groups are requested as required and dereferenced at once; the exposed list is optional,
  // so its pointer is tested before use.
  for (const LKJsonObject& g : *F::List<AssetFormatError>(root, "groups", what, true)) {
    F::RequireObject<AssetFormatError>(g, what + ": a group");
    Engine::Audio::AudioMixer::GroupSpec spec;
    // Read first because the descriptions for the fields below quote the group's name.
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
  // Parent and group references travel as plain names; this function does not match them against
  // the list of groups.
  return Engine::Audio::AudioMixer::Create(name, groups, exposed);
}

}  // namespace Lumeko::Modules::Audio
