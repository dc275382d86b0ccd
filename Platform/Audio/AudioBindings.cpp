// Members scripts use on audio clips, sources and mixers.
#include "Platform/Audio/AudioBindings.h"

#include <mutex>

#include "Platform/Audio/AudioMixer.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Core/CoreBindings.h"
#include "Platform/Lua/ClassBinder.h"

namespace Engine {

// Registers the audio clip, mixer group, mixer and source classes under their script names, once
// per process. Each Bind chain maps script members to C++ accessors, methods or small lambdas. A
// property given one accessor has no setter here, while one given two sends writes through the
// class's Set method.
void RegisterAudioBindings() {
  static std::once_flag once;
  // Later calls do nothing, and concurrent callers wait until the first has finished. If
  // registration throws, the flag stays unset and the next call tries again.
  std::call_once(once, [] {
    using namespace Engine::Lua;
    using Assets::AudioClip;
    // Kept ahead of the Bind calls that name Object and Behaviour as bases.
    RegisterCoreBindings();
    Bind<AudioClip>("Engine.AudioClip")
        .Base<Object>()
        .Property("length", &AudioClip::length)
        .Property("channels", &AudioClip::channels)
        .Property("frequency", &AudioClip::frequency)
        .Property("samples", &AudioClip::samplesPerChannel);
    Bind<Audio::AudioMixerGroup>("Engine.Audio.AudioMixerGroup")
        .Property("name", &Audio::AudioMixerGroup::name)
        .Property("audioMixer", &Audio::AudioMixerGroup::audioMixer);
    // GetFloat delivers its value through `v` and returns the mixer's own result separately, so
    // the lambda must keep `float&`; a by-value parameter would lose what the mixer writes.
    Bind<Audio::AudioMixer>("Engine.Audio.AudioMixer")
        .Base<Object>()
        .Method("FindMatchingGroups", [](const Audio::AudioMixer& m, const std::string& p) { return m.FindMatchingGroups(p); })
        .Method("SetFloat", [](Audio::AudioMixer& m, const std::string& n, float v) { return m.SetFloat(n, v); })
        .Method("GetFloat", [](const Audio::AudioMixer& m, const std::string& n, float& v) { return m.GetFloat(n, v); });
    // isPlaying has a getter only, so scripts control playback through Play, Pause, UnPause and
    // Stop.
    Bind<AudioSource>("Engine.AudioSource")
        .Base<Behaviour>()
        .Property("clip", &AudioSource::clip, &AudioSource::SetClip)
        .Property("outputAudioMixerGroup", &AudioSource::outputAudioMixerGroup, &AudioSource::SetOutputAudioMixerGroup)
        .Property("volume", &AudioSource::volume, &AudioSource::SetVolume)
        .Property("pitch", &AudioSource::pitch, &AudioSource::SetPitch)
        .Property("panStereo", &AudioSource::panStereo, &AudioSource::SetPanStereo)
        .Property("spatialBlend", &AudioSource::spatialBlend, &AudioSource::SetSpatialBlend)
        .Property("loop", &AudioSource::loop, &AudioSource::SetLoop)
        .Property("time", &AudioSource::time, &AudioSource::SetTime)
        .Property("isPlaying", &AudioSource::isPlaying)
        .Method("Play", &AudioSource::Play)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("Stop", &AudioSource::Stop);
  });
}

}  // namespace Engine
