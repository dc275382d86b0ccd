// The one audio manager: music (one current player), sounds and voices (any number), through pooled
// players and the mixer groups of the master mixer.
//
// Invariants:
//  - `Instance` is the last manager created, and reads null once that manager is gone.
//  - `_audioMusic` stays set after its player goes back to the pool; the music commands act on it only
//    while it is still on the play that made it music, so a player the pool has handed to a sound is
//    never stopped or changed as music.
//  - Only SetMusicVolume and SetMusicPitch write the stored channel defaults.
//  - Plays with a key load the clip by address and wait for it; a missing clip is warned and gives
//    null. Main-thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"
#include "GameEngine/Modules/Internal/Audio/AudioClipManager.h"
#include "GameEngine/Modules/Internal/Audio/AudioPlay.h"
#include "GameEngine/Modules/Internal/Audio/AudioPlayManager.h"
#include "Platform/Audio/AudioMixer.h"

namespace Lumeko::Modules::Audio {

class AudioManager : public Engine::ScriptBehaviour {
 public:
  using ClipPtr = std::shared_ptr<Engine::Assets::AudioClip>;
  using LoadType = Addressable::LoadType;
  using GroupPtr = std::shared_ptr<Engine::Audio::AudioMixerGroup>;

  AudioManager();
  ~AudioManager() override;

  static AudioManager* Instance();
  static void SetInstance(AudioManager* manager);

  float MusicVolume = 1, SoundVolume = 1, VoiceVolume = 1;
  float MusicPitch = 1, SoundPitch = 1, VoicePitch = 1;
  ClipPtr defaultClip;
  const std::shared_ptr<Engine::Audio::AudioMixer>& masterAudioMixer() const { return _masterAudioMixer; }
  // Takes the new mixer's groups that match "Master".
  void SetMasterAudioMixer(std::shared_ptr<Engine::Audio::AudioMixer> mixer);

  AudioPlay* PlayMusic(const std::string& key, LoadType loadType = LoadType::Global);
  AudioPlay* PlayMusic(ClipPtr audioClip);
  void StopMusic();
  void PauseMusic();
  void ResumeMusic();
  AudioPlay* GetMusic() const { return _audioMusic.Get(); }
  void SetMusicVolume(float volume);
  void SetMusicPitch(float pitch);

  AudioPlay* PlaySound(const std::string& key, int loop = 1, float volume = -1, float pitch = -1, float spatialBlend = 0,
                       float panStereo = 0, LoadType loadType = LoadType::Follow);
  AudioPlay* PlaySound(ClipPtr audioClip, int loop = 1, float volume = -1, float pitch = -1, float spatialBlend = 0,
                       float panStereo = 0);
  AudioPlay* PlayVoice(const std::string& key, int loop = 1, float volume = -1, float pitch = -1, float spatialBlend = 0,
                       float panStereo = 0, LoadType loadType = LoadType::Follow);
  AudioPlay* PlayVoice(ClipPtr audioClip, int loop = 1, float volume = -1, float pitch = -1, float spatialBlend = 0,
                       float panStereo = 0);
  AudioPlay* PlaySoundOnly(const std::string& key, float volume = -1, float pitch = -1, float spatialBlend = 0,
                           float panStereo = 0, LoadType loadType = LoadType::Follow);

  void StopAllSounds();
  void PauseAllSounds();
  void ResumeAllSounds();
  void StopAllVoices();
  void PauseAllVoices();
  void ResumeAllVoices();
  void StopAllAudios(bool containMusic = false);
  void PauseAllAudios(bool containMusic = false);
  void ResumeAllAudios(bool containMusic = false);
  void SetSoundVolume(float volume);
  void SetSoundPitch(float pitch);
  void SetVoiceVolume(float volume);
  void SetVoicePitch(float pitch);

  void SetAudioMixerValue(const std::string& key, float value);
  // Null, warned, past the groups (type None, or a mixer with fewer groups) or without a mixer.
  GroupPtr GetAudioMixerGroup(AudioType audioType);
  ClipPtr GetAudioClip(const std::string& key, bool isI18n = false, const std::string& lang = {}, bool isCache = false,
                       LoadType loadType = LoadType::Follow);
  float GetAudioDuration(const std::string& key, bool isI18n = false, const std::string& lang = {});

  // The rest of the manager's state.
  const std::shared_ptr<AudioPlayGroup>& audioSounds() const { return _audioSounds; }
  const std::shared_ptr<AudioPlayGroup>& audioVoices() const { return _audioVoices; }
  const std::vector<GroupPtr>& audioMixerGroups() const { return _audioMixerGroups; }
  const std::vector<std::string>& onlyList() const { return _onlyList; }
  AudioPlayManager* audioPlayManager();
  AudioClipManager& audioClipManager() { return _audioClipManager; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  void Init();
  AudioPlay* CurrentMusic() const;
  AudioPlay* PlayOn(AudioType type, const char* prefix, const ClipPtr& clip, int loop, float volume, float pitch,
                    float spatialBlend, float panStereo, const std::shared_ptr<AudioPlayGroup>& group);
  static void StopAll(AudioPlayGroup& group);
  void MissingKey(const std::string& key);

  std::shared_ptr<Engine::Audio::AudioMixer> _masterAudioMixer;
  Engine::Handle<AudioPlay> _audioMusic;
  unsigned _musicPlay = 0;  // the play count of _audioMusic when it became music
  std::shared_ptr<AudioPlayGroup> _audioSounds = std::make_shared<AudioPlayGroup>();
  std::shared_ptr<AudioPlayGroup> _audioVoices = std::make_shared<AudioPlayGroup>();
  std::unique_ptr<AudioPlayManager> _audioPlayManager;
  AudioClipManager _audioClipManager;
  std::vector<GroupPtr> _audioMixerGroups;
  std::vector<std::string> _onlyList;
  std::shared_ptr<Log::ILog> _log;
  bool initialised_ = false, warnedNoMixer_ = false;
};

}  // namespace Lumeko::Modules::Audio
