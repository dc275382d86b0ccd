// The audio kit's asset format and scene component: mixer documents, and AudioManager components that
// name their mixer and default clip by address.
//
// Mixer document ("*.mixer"):
//   {"groups":[{"name":"Master","volume":0},{"name":"Music","parent":"Master","volume":-6,"pitch":1}],
//    "exposed":[{"name":"MusicVolume","group":"Music","property":"volume"}]}
// Scene component: {"type":"Lumeko.Modules.Audio.AudioManager","_masterAudioMixer":"<address>",
//   "defaultClip":"<address>"}; both optional, loaded with the scene's lifetime.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Platform/Audio/AudioMixer.h"

namespace Lumeko::Modules::Audio {

// Throws Engine::Assets::AssetFormatError saying what is wrong.
std::shared_ptr<Engine::Audio::AudioMixer> ReadAudioMixer(const std::string& name, std::string_view text);
// Installs the mixer reader and the AudioManager component factory (once per process).
void RegisterAudioAssets();

}  // namespace Lumeko::Modules::Audio
