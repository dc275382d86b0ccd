// Mixer documents ("*.mixer"):
//   {"groups":[{"name":"Master","volume":0},{"name":"Music","parent":"Master","volume":-6,"pitch":1}],
//    "exposed":[{"name":"MusicVolume","group":"Music","property":"volume"}]}
// Groups in mixer order, volumes in dB (0 when absent), pitches as factors (1 when absent).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Platform/Audio/AudioMixer.h"

namespace Lumeko::Modules::Audio {

// Throws Engine::Assets::AssetFormatError saying what is wrong.
std::shared_ptr<Engine::Audio::AudioMixer> ReadAudioMixer(const std::string& name, std::string_view text);

}  // namespace Lumeko::Modules::Audio
