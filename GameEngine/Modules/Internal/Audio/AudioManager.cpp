// The audio manager: channel defaults from the preferences store, the three channels and the mixer.
#include "GameEngine/Modules/Internal/Audio/AudioManager.h"

#include <algorithm>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"
#include "Platform/PlayerPrefs/PlayerPrefs.h"

namespace Lumeko::Modules::Audio {

namespace {
// Plays music, sounds and voices through pooled players and keeps the channel defaults read from
// the preferences store. A play with a key loads the clip and passes it to the overload that takes
// a clip, which gets a player from the pool and starts it. Sounds and voices share one path that
// adds the player to a group, while music stops its predecessor and remembers the play count of
// the new player. Commands on a whole group walk a copy of it, because stopping a player runs
// callbacks that can change the group. The pool is created by initialisation, which needs a game
// object.
Engine::Handle<AudioManager>& InstanceSlot() {
  static Engine::Handle<AudioManager> instance;
  return instance;
}

// The stored channel volume when it is not negative, else 1.
float StoredVolume(const char* key) {
  // An absent key passes the test through the first default, 0, and then reads 1 through the
  // second. A stored 0 stays 0, and a stored -0.5 gives 1.
  return Engine::PlayerPrefs::GetFloat(key, 0) >= 0 ? Engine::PlayerPrefs::GetFloat(key, 1) : 1.0f;
}
}  // namespace

AudioManager::AudioManager() : _log(Log::LogManager::GetTypeLogger("Lumeko.Modules.Audio.AudioManager")) {
  SetInstance(this);
}

AudioManager::~AudioManager() = default;

AudioManager* AudioManager::Instance() { return InstanceSlot().Get(); }
void AudioManager::SetInstance(AudioManager* manager) { InstanceSlot() = manager; }

void AudioManager::Awake() { Init(); }

void AudioManager::Init() {
  // Runs from Awake or from the first request for the pool, whichever comes first. Without a game
  // object it returns before the flag is set, so a later call can still initialise.
  if (initialised_ || !gameObject()) return;
  initialised_ = true;
  MusicVolume = StoredVolume("MusicVolume");
  SoundVolume = StoredVolume("SoundVolume");
  VoiceVolume = StoredVolume("VoiceVolume");
  // The volumes above are overwritten in any case, but a pitch without a stored key keeps the
  // value its field already holds.
  if (Engine::PlayerPrefs::HasKey("MusicPitch")) MusicPitch = Engine::PlayerPrefs::GetFloat("MusicPitch", 1);
  if (Engine::PlayerPrefs::HasKey("SoundPitch")) SoundPitch = Engine::PlayerPrefs::GetFloat("SoundPitch", 1);
  if (Engine::PlayerPrefs::HasKey("VoicePitch")) VoicePitch = Engine::PlayerPrefs::GetFloat("VoicePitch", 1);
  // Passing the mixer back in looks up its groups again. The parameter is taken by value, so the
  // argument is a copy and moving it into the same field is harmless.
  SetMasterAudioMixer(_masterAudioMixer);
  _audioPlayManager = std::make_unique<AudioPlayManager>(transform());
}

// Initialises on demand, so a play before Awake works once there is a game object; until then the
// result is null and callers have to test it.
AudioPlayManager* AudioManager::audioPlayManager() {
  Init();
  return _audioPlayManager.get();
}

// The clip manager gets its own pointer to the fallback here. Assigning defaultClip later does not
// by itself change what a localised miss returns.
void AudioManager::Start() { _audioClipManager.SetDefaultClip(defaultClip); }

void AudioManager::SetMasterAudioMixer(std::shared_ptr<Engine::Audio::AudioMixer> mixer) {
  _masterAudioMixer = std::move(mixer);
  _audioMixerGroups = _masterAudioMixer ? _masterAudioMixer->FindMatchingGroups("Master") : std::vector<GroupPtr>{};
  // A new mixer re-arms the warning, so one without matching groups is reported again.
  warnedNoMixer_ = false;
}

void AudioManager::MissingKey(const std::string& key) { _log->Warn("播放音频资源失败, 找不到key值:" + key); }

// ---- music ----------------------------------------------------------------------------------------

AudioPlay* AudioManager::CurrentMusic() const {
  AudioPlay* m = _audioMusic.Get();
  // Each started play raises the player's count. If music began at count 4 and a sound then took
  // the player to 5, the handle is still live but the counts differ, so the player is no longer
  // treated as music.
  return m && m->playCount() == _musicPlay ? m : nullptr;
}

// A key that loads nothing leaves the current music running, unlike a null clip given to the other
// overload, which stops it.
AudioPlay* AudioManager::PlayMusic(const std::string& key, LoadType loadType) {
  ClipPtr clip = _audioClipManager.GetAudioClip(key, false, loadType);
  if (!clip) {
    MissingKey(key);
    return nullptr;
  }
  return PlayMusic(std::move(clip));
}

AudioPlay* AudioManager::PlayMusic(ClipPtr audioClip) {
  if (!audioClip) {
    Engine::Debug::LogWarning("[AudioManager/PlayMusic()] audioClip==null !");
    StopMusic();
    return nullptr;
  }
  // The old music is stopped first, so its player is released before another is requested.
  StopMusic();
  AudioPlayManager* pool = audioPlayManager();
  if (!pool) return nullptr;
  AudioPlay* player = pool->GetAudioPlay("2D_Music_" + audioClip->name());
  _audioMusic = player;
  // The type has to be set before Play, which uses it to choose the mixer group.
  player->audioType = AudioType::Music;
  // A loop of -1 makes the source loop and leaves loop counting off, so the music runs until it is
  // stopped.
  player->Play(audioClip, -1, MusicVolume, MusicPitch, 0, 0);
  // Read after Play, because Play is what raises the count; an earlier reading would make
  // CurrentMusic reject the new music.
  _musicPlay = player->playCount();
  return player;
}

void AudioManager::StopMusic() {
  if (AudioPlay* m = CurrentMusic()) m->Stop(true);
}
void AudioManager::PauseMusic() {
  if (AudioPlay* m = CurrentMusic()) m->Pause();
}
void AudioManager::ResumeMusic() {
  if (AudioPlay* m = CurrentMusic()) m->Resume();
}

// The value reaches the running source now, later music through the field, and the next
// initialisation through the store.
void AudioManager::SetMusicVolume(float volume) {
  if (AudioPlay* m = CurrentMusic(); m && m->audioSource()) m->audioSource()->SetVolume(volume);
  MusicVolume = volume;
  Engine::PlayerPrefs::SetFloat("MusicVolume", volume);
}

void AudioManager::SetMusicPitch(float pitch) {
  if (AudioPlay* m = CurrentMusic(); m && m->audioSource()) m->audioSource()->SetPitch(pitch);
  MusicPitch = pitch;
  Engine::PlayerPrefs::SetFloat("MusicPitch", pitch);
}

// ---- sounds and voices ----------------------------------------------------------------------------

AudioPlay* AudioManager::PlayOn(AudioType type, const char* prefix, const ClipPtr& clip, int loop, float volume,
                                float pitch, float spatialBlend, float panStereo,
                                const std::shared_ptr<AudioPlayGroup>& group) {
  if (!clip) {
    Engine::Debug::LogWarning(std::string("[AudioManager] no clip to play as ") + (type == AudioType::Voice ? "voice" : "sound"));
    return nullptr;
  }
  AudioPlayManager* pool = audioPlayManager();
  if (!pool) return nullptr;
  AudioPlay* player = pool->GetAudioPlay(prefix + clip->name());
  // Voices take the sound channel's defaults too.
  if (volume < 0) volume = SoundVolume;
  // A negative value asks for the default: an argument of -1 with SoundPitch at 1.2 plays at 1.2,
  // while 0 is passed on as given.
  if (pitch < 0) pitch = SoundPitch;
  player->audioType = type;
  player->Play(clip, loop, volume, pitch, spatialBlend, panStereo);
  // Membership is what lets the commands on all sounds or all voices reach this player. Stop(true)
  // takes the entry out again.
  player->SetGroup(group);
  return player;
}

AudioPlay* AudioManager::PlaySound(const std::string& key, int loop, float volume, float pitch, float spatialBlend,
                                   float panStereo, LoadType loadType) {
  ClipPtr clip = _audioClipManager.GetAudioClip(key, false, loadType);
  if (!clip) {
    MissingKey(key);
    return nullptr;
  }
  return PlaySound(std::move(clip), loop, volume, pitch, spatialBlend, panStereo);
}

AudioPlay* AudioManager::PlaySound(ClipPtr audioClip, int loop, float volume, float pitch, float spatialBlend,
                                   float panStereo) {
  return PlayOn(AudioType::Sound, "2D_Sound_", audioClip, loop, volume, pitch, spatialBlend, panStereo, _audioSounds);
}

AudioPlay* AudioManager::PlayVoice(const std::string& key, int loop, float volume, float pitch, float spatialBlend,
                                   float panStereo, LoadType loadType) {
  // The empty language means the current one. A miss plays the default clip when one is set, so
  // the null branch below is reached only when there is no fallback either.
  ClipPtr clip = _audioClipManager.GetAudioClipI18n(key, {}, false, loadType);
  if (!clip) {
    MissingKey(key);
    return nullptr;
  }
  return PlayVoice(std::move(clip), loop, volume, pitch, spatialBlend, panStereo);
}

AudioPlay* AudioManager::PlayVoice(ClipPtr audioClip, int loop, float volume, float pitch, float spatialBlend,
                                   float panStereo) {
  return PlayOn(AudioType::Voice, "2D_Voice_", audioClip, loop, volume, pitch, spatialBlend, panStereo, _audioVoices);
}

AudioPlay* AudioManager::PlaySoundOnly(const std::string& key, float volume, float pitch, float spatialBlend,
                                       float panStereo, LoadType loadType) {
  // A key stays listed from its play until the player's only-callback runs, and a second request
  // in that time gets null without loading anything.
  if (std::find(_onlyList.begin(), _onlyList.end(), key) != _onlyList.end()) return nullptr;
  ClipPtr clip = _audioClipManager.GetAudioClip(key, false, loadType);
  if (!clip) {
    MissingKey(key);
    return nullptr;
  }
  // Listed before the play and taken off again if no player results. pop_back removes the right
  // entry because PlaySound adds no key on the paths where it returns null.
  _onlyList.push_back(key);
  AudioPlay* player = PlaySound(clip, 1, volume, pitch, spatialBlend, panStereo);
  if (!player) {
    _onlyList.pop_back();
    return nullptr;
  }
  // The callback can run after this manager is gone, so it holds a handle rather than a pointer.
  // It searches for the key again because other entries may have come or gone and moved it.
  Engine::Handle<AudioManager> self(this);
  player->SetOnlyCallback([self, key] {
    if (AudioManager* m = self.Get()) {
      auto& list = m->_onlyList;
      if (auto it = std::find(list.begin(), list.end(), key); it != list.end()) list.erase(it);
    }
  });
  return player;
}

// A player a callback re-takes during the pass keeps the entry it gets then: one entry per player stopped
// here is removed, the first of its entries, after the pass.
void AudioManager::StopAll(AudioPlayGroup& group) {
  // Stop(false) leaves the group's entries in place, so removing them is left to the second loop.
  const AudioPlayGroup snapshot = group;
  for (const auto& h : snapshot)
    if (AudioPlay* p = h.Get()) p->Stop(false);
  // With a group of [A, B], a callback of B may start a sound on the released A, giving [A, B, A].
  // Removing the first A and the first B leaves [A], the entry of the new play.
  for (const auto& h : snapshot)
    if (auto it = std::find(group.begin(), group.end(), h); it != group.end()) group.erase(it);
}

namespace {
// The copy keeps the iteration valid if f changes the group, and handles whose player is gone are
// skipped.
template <class F>
void Each(const AudioPlayGroup& group, F f) {
  const AudioPlayGroup snapshot = group;
  for (const auto& h : snapshot)
    if (AudioPlay* p = h.Get()) f(*p);
}
}  // namespace

void AudioManager::StopAllSounds() { StopAll(*_audioSounds); }
void AudioManager::PauseAllSounds() { Each(*_audioSounds, [](AudioPlay& p) { p.Pause(); }); }
void AudioManager::ResumeAllSounds() { Each(*_audioSounds, [](AudioPlay& p) { p.Resume(); }); }
void AudioManager::StopAllVoices() { StopAll(*_audioVoices); }
void AudioManager::PauseAllVoices() { Each(*_audioVoices, [](AudioPlay& p) { p.Pause(); }); }
void AudioManager::ResumeAllVoices() { Each(*_audioVoices, [](AudioPlay& p) { p.Resume(); }); }

void AudioManager::StopAllAudios(bool containMusic) {
  StopAllSounds();
  StopAllVoices();
  if (containMusic) StopMusic();
}
void AudioManager::PauseAllAudios(bool containMusic) {
  PauseAllSounds();
  PauseAllVoices();
  if (containMusic) PauseMusic();
}
void AudioManager::ResumeAllAudios(bool containMusic) {
  ResumeAllSounds();
  ResumeAllVoices();
  if (containMusic) ResumeMusic();
}

// These four setters touch only the players now in the group. The channel fields and the stored
// preferences stay as they are, so the next sound with a default volume still starts at
// SoundVolume.
void AudioManager::SetSoundVolume(float volume) { Each(*_audioSounds, [volume](AudioPlay& p) { p.SetVolume(volume); }); }
void AudioManager::SetSoundPitch(float pitch) { Each(*_audioSounds, [pitch](AudioPlay& p) { p.SetPitch(pitch); }); }
void AudioManager::SetVoiceVolume(float volume) { Each(*_audioVoices, [volume](AudioPlay& p) { p.SetVolume(volume); }); }
void AudioManager::SetVoicePitch(float pitch) { Each(*_audioVoices, [pitch](AudioPlay& p) { p.SetPitch(pitch); }); }

// ---- mixer and clips ------------------------------------------------------------------------------

void AudioManager::SetAudioMixerValue(const std::string& key, float value) {
  if (!_masterAudioMixer) {
    Engine::Debug::LogWarning("[AudioManager] no master mixer to set \"" + key + "\" on");
    return;
  }
  if (!_masterAudioMixer->SetFloat(key, value))
    Engine::Debug::LogWarning("[AudioManager] the master mixer exposes no parameter \"" + key + "\"");
}

AudioManager::GroupPtr AudioManager::GetAudioMixerGroup(AudioType audioType) {
  // The type's value plus one is the index, so value 0 takes the second matching group and value 2
  // needs at least four groups. The order of the mixer's groups therefore has to follow the types.
  // A negative index becomes a huge unsigned one and fails the range test.
  auto index = static_cast<std::size_t>(static_cast<int>(audioType) + 1);
  if (index < _audioMixerGroups.size()) return _audioMixerGroups[index];
  if (_audioMixerGroups.empty()) {
    // An empty group list is reported once until the mixer is set again, while a list that is too
    // short is reported on each request.
    if (!warnedNoMixer_) Engine::Debug::LogWarning("[AudioManager] no mixer groups: players play ungrouped");
    warnedNoMixer_ = true;
  } else {
    Engine::Debug::LogWarning("[AudioManager] no mixer group for audio type " + std::to_string(static_cast<int>(audioType)) +
                              ": the player plays ungrouped");
  }
  return nullptr;
}

AudioManager::ClipPtr AudioManager::GetAudioClip(const std::string& key, bool isI18n, const std::string& lang, bool isCache,
                                                 LoadType loadType) {
  // The language matters only for localised clips; a plain lookup ignores it.
  return isI18n ? _audioClipManager.GetAudioClipI18n(key, lang, isCache, loadType)
                : _audioClipManager.GetAudioClip(key, isCache, loadType);
}

float AudioManager::GetAudioDuration(const std::string& key, bool isI18n, const std::string& lang) {
  return _audioClipManager.GetAudioDuration(key, isI18n, lang);
}

}  // namespace Lumeko::Modules::Audio
