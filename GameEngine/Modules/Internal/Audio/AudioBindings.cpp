// Script registration of the audio kit: AudioManager and AudioPlay with their script-visible members,
// and the channel and state enums they take.
#include "GameEngine/Modules/Internal/Audio/AudioBindings.h"

#include <mutex>

#include "GameEngine/Modules/Internal/Audio/AudioManager.h"
#include "Platform/Audio/AudioBindings.h"
#include "Platform/Lua/ClassBinder.h"
#include "Platform/Core/Delegate.h"
#include "Platform/Tween/TweenBindings.h"

namespace Lumeko::Modules::Audio {

namespace {
using Callback = Engine::Delegate<void()>;
using ClipPtr = AudioManager::ClipPtr;
using Addressable::LoadType;

AudioCallback FromScript(Callback f) {
  // An empty delegate must become a null callback. Wrapped in the lambda it would look set, and
  // the player could not tell that the script passed nothing.
  if (!f) return nullptr;
  // The delegate is captured by value, so the callback remains usable after the script call that
  // supplied it has returned.
  return [f] { f(); };
}
}  // namespace

void RegisterAudioBindings() {
  // The flag covers the engine's audio and tween registrations below as well as the kit's own
  // classes.
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace Engine::Lua;
    Engine::RegisterAudioBindings();
    Engine::Tweening::RegisterTweenBindings();
    // Scripts see the quoted names and C++ the enumerators. The two are tied only here, so
    // renaming an enumerator does not change what scripts write.
    Bind<AudioType>("Lumeko.Modules.Audio.AudioType")
        .Value("Music", AudioType::Music).Value("Sound", AudioType::Sound)
        .Value("Voice", AudioType::Voice).Value("None", AudioType::None);
    Bind<AudioState>("Lumeko.Modules.Audio.AudioState")
        .Value("Idle", AudioState::Idle).Value("IsPlaying", AudioState::IsPlaying)
        .Value("Pause", AudioState::Pause).Value("Stop", AudioState::Stop);
    // Registered by name alone, with no base and no members, so this binding gives scripts nothing
    // to call on it.
    Bind<AudioPlayManager>("Lumeko.Modules.Audio.AudioPlayManager");

    using P = AudioPlay;
    // Values after a method are the defaults for its last parameters: Play() means Play(0, 0) and
    // Stop() means Stop(true). The callback setters go through lambdas because scripts pass
    // delegates and AudioPlay takes AudioCallback. The false after SetFinishCallback stands for
    // stop, the one after SetTimeCallback for once; SetOnlyCallback and SetTempoCallback have no
    // defaults.
    Bind<P>("Lumeko.Modules.Audio.AudioPlay")
        .Base<Engine::ScriptBehaviour>()
        .Method("Initial", &P::Initial)
        .Method("SetTag", &P::SetTag)
        .Method("Play", &P::Play, 0.0f, 0.0f)
        .Method("Stop", &P::Stop, true)
        .Method("StopLater", &P::StopLater)
        .Method("Pause", &P::Pause)
        .Method("Resume", &P::Resume)
        .Method("GetDuration", &P::GetDuration)
        .Method("SetLoop", &P::SetLoop)
        .Method("SetVolume", &P::SetVolume)
        .Method("SetPitch", &P::SetPitch)
        .Method("SetTime", &P::SetTime)
        .Method("SetFinishCallback", [](P& p, Callback f, bool stop) { p.SetFinishCallback(FromScript(f), stop); }, false)
        .Method("SetOnlyCallback", [](P& p, Callback f) { p.SetOnlyCallback(FromScript(f)); })
        .Method("SetTimeCallback", [](P& p, float t, Callback f, bool once) { p.SetTimeCallback(t, FromScript(f), once); },
                false)
        .Method("SetTempoCallback", [](P& p, float speed, float tempo, Callback f) { p.SetTempoCallback(speed, tempo, FromScript(f)); })
        .Method("VolumeFadeTo", &P::VolumeFadeTo)
        .Method("VolumeFadeOut", &P::VolumeFadeOut)
        .Method("VolumeFadeIn", &P::VolumeFadeIn)
        .Method("StopVolumeFade", &P::StopVolumeFade)
        // A script's list is a copy: the player joins a list of its own.
        .Method("SetGroup", [](P& p, const std::vector<P*>& group) {
          // Two players given the same script list end up with two separate group objects, and
          // changing the script's list later affects neither. An empty list still sets a group,
          // one without entries, rather than a null one.
          auto list = std::make_shared<AudioPlayGroup>();
          for (P* other : group) list->emplace_back(other);
          p.SetGroup(std::move(list));
        })
        .Property("audioClip", [](const P& p) { return p.audioClip; }, [](P& p, ClipPtr c) { p.audioClip = std::move(c); })
        .Property("audioSource", &P::audioSource, &P::SetAudioSource)
        .Field("audioState", &P::audioState)
        .Field("audioType", &P::audioType);

    using M = AudioManager;
    // PlayMusic, PlaySound and PlayVoice are overloaded, so the casts pick one signature for each
    // registration. The variants by name end in a LoadType; those taking a clip have none, since
    // the clip is loaded already. PlaySound("x") becomes PlaySound("x", 1, -1, -1, 0, 0, Follow),
    // while PlayMusic by name defaults to Global. The mixer property goes through its setter, as
    // the scene factory does. The pitch and volume fields write the member directly and do not
    // call methods such as SetMusicVolume.
    Bind<M>("Lumeko.Modules.Audio.AudioManager")
        .Base<Engine::ScriptBehaviour>()
        .Method("StopAllAudios", &M::StopAllAudios, false)
        .Method("PauseAllAudios", &M::PauseAllAudios, false)
        .Method("ResumeAllAudios", &M::ResumeAllAudios, false)
        .Method("GetAudioClip", &M::GetAudioClip, false, std::string(), false, LoadType::Follow)
        .Method("GetAudioDuration", &M::GetAudioDuration, false, std::string())
        .Method("GetMusic", &M::GetMusic)
        .Method("GetAudioMixerGroup", &M::GetAudioMixerGroup)
        .Method("PlayMusic", static_cast<P* (M::*)(const std::string&, LoadType)>(&M::PlayMusic), LoadType::Global)
        .Method("PlayMusic", static_cast<P* (M::*)(ClipPtr)>(&M::PlayMusic))
        .Method("StopMusic", &M::StopMusic)
        .Method("PauseMusic", &M::PauseMusic)
        .Method("ResumeMusic", &M::ResumeMusic)
        .Method("SetMusicVolume", &M::SetMusicVolume)
        .Method("SetMusicPitch", &M::SetMusicPitch)
        .Method("PlaySound", static_cast<P* (M::*)(const std::string&, int, float, float, float, float, LoadType)>(&M::PlaySound),
                1, -1.0f, -1.0f, 0.0f, 0.0f, LoadType::Follow)
        .Method("PlaySound", static_cast<P* (M::*)(ClipPtr, int, float, float, float, float)>(&M::PlaySound),
                1, -1.0f, -1.0f, 0.0f, 0.0f)
        .Method("StopAllSounds", &M::StopAllSounds)
        .Method("PauseAllSounds", &M::PauseAllSounds)
        .Method("ResumeAllSounds", &M::ResumeAllSounds)
        .Method("SetSoundVolume", &M::SetSoundVolume)
        .Method("SetSoundPitch", &M::SetSoundPitch)
        .Method("PlayVoice", static_cast<P* (M::*)(const std::string&, int, float, float, float, float, LoadType)>(&M::PlayVoice),
                1, -1.0f, -1.0f, 0.0f, 0.0f, LoadType::Follow)
        .Method("PlayVoice", static_cast<P* (M::*)(ClipPtr, int, float, float, float, float)>(&M::PlayVoice),
                1, -1.0f, -1.0f, 0.0f, 0.0f)
        .Method("StopAllVoices", &M::StopAllVoices)
        .Method("PauseAllVoices", &M::PauseAllVoices)
        .Method("ResumeAllVoices", &M::ResumeAllVoices)
        .Method("SetVoiceVolume", &M::SetVoiceVolume)
        .Method("SetVoicePitch", &M::SetVoicePitch)
        .Method("SetAudioMixerValue", &M::SetAudioMixerValue)
        .Method("PlaySoundOnly", &M::PlaySoundOnly, -1.0f, -1.0f, 0.0f, 0.0f, LoadType::Follow)
        .Property("_masterAudioMixer", &M::masterAudioMixer, &M::SetMasterAudioMixer)
        .Field("defaultClip", &M::defaultClip)
        .StaticProperty("Instance", &M::Instance, &M::SetInstance)
        .Field("MusicPitch", &M::MusicPitch)
        .Field("MusicVolume", &M::MusicVolume)
        .Field("SoundPitch", &M::SoundPitch)
        .Field("SoundVolume", &M::SoundVolume)
        .Field("VoicePitch", &M::VoicePitch)
        .Field("VoiceVolume", &M::VoiceVolume);
  });
}

}  // namespace Lumeko::Modules::Audio
