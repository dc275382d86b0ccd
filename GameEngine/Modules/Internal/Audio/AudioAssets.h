// The audio kit's asset format and scene component: the mixer reader (AudioMixerReader.h), and
// AudioManager components that name their mixer and default clip by address.
//
// Scene component: {"type":"Lumeko.Modules.Audio.AudioManager","_masterAudioMixer":"<address>",
//   "defaultClip":"<address>"}; both optional, loaded with the scene's lifetime.
#pragma once

namespace Lumeko::Modules::Audio {

// Installs the mixer reader and the AudioManager component factory (once per process).
void RegisterAudioAssets();

}  // namespace Lumeko::Modules::Audio
