// Pooled players: play, stop and pause, loop counting with its callbacks, fades and beat timers.
#include "GameEngine/Modules/Internal/Audio/AudioPlay.h"

#include <algorithm>
#include <cmath>

#include "GameEngine/Modules/Internal/Audio/AudioManager.h"
#include "GameEngine/Modules/Internal/Audio/AudioPlayManager.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"
#include "Platform/Tween/TweenEngine.h"

namespace Lumeko::Modules::Audio {

namespace TW = Engine::Tweening;

// Drives one audio source as a reusable player. Initial clears it for a new use, Play starts a
// clip and raises the play count, Update follows the source's clock to count loops and fire the
// time callback, and Stop ends the play and releases the player to its pool. Callbacks may destroy
// the player or start it again, so the code checks a handle to itself after running one, and
// Update also compares play counts.
AudioPlay::AudioPlay() = default;
AudioPlay::~AudioPlay() = default;

// Uses the source already on the game object before adding one, and returns null while there is no
// game object.
Engine::AudioSource* AudioPlay::EnsureSource() {
  if (auto* s = source_.Get()) return s;
  if (!gameObject()) return nullptr;
  auto* s = gameObject()->GetComponent<Engine::AudioSource>();
  if (!s) s = &gameObject()->AddComponent<Engine::AudioSource>();
  source_ = s;
  return s;
}

void AudioPlay::Awake() { EnsureSource(); }
void AudioPlay::Start() { EnsureSource(); }

void AudioPlay::OnDestroy() {
  // A pending beat call would otherwise still fire its callback after the player is gone.
  _volumeFadeTweener.Kill();
  _tempoTweener.Kill();
  if (auto* s = source_.Get()) Engine::Object::Destroy(s);
}

// Leaves playCount_ alone: the manager tells its music from a later use of the same player by that
// count, so it has to keep rising across uses.
void AudioPlay::Initial(AudioPlayManager* manager) {
  audioPlayManager = manager;
  Engine::AudioSource* s = EnsureSource();
  audioClip = nullptr;
  if (s) s->SetClip(nullptr);
  audioType = AudioType::None;
  audioState = AudioState::Idle;
  loopTimes = 1;
  _timeCallback = nullptr;
  callbackTime.reset();
  lastTime = 0;
  playTimes = 0;
  isStartUpdate = false;
  _finishCallback = nullptr;
  _onlyCallback = nullptr;
}

void AudioPlay::SetTag(const std::string& name) {
  if (!gameObject()) return;
  gameObject()->SetActive(true);
  gameObject()->SetName(name);
}

void AudioPlay::Play(std::shared_ptr<Engine::Assets::AudioClip> clip, int loop, float volume, float pitch,
                     float spatialBlend, float panStereo) {
  Engine::AudioSource* s = EnsureSource();
  if (!s) return;
  // The same clip already playing carries on untouched: new settings are ignored and the play
  // count does not rise.
  if (s->isPlaying() && s->clip() == clip) return;
  audioClip = clip;
  s->SetClip(clip);
  s->SetVolume(volume);
  // With 1 the source ends by itself, with 3 it loops until Update has counted three passes, and
  // with 0 or less it loops with no counting.
  s->SetLoop(loop != 1);
  s->SetPitch(pitch);
  s->SetTime(0);
  s->SetSpatialBlend(spatialBlend);
  s->SetPanStereo(panStereo);
  AudioManager* manager = AudioManager::Instance();
  if (!manager) Engine::Debug::LogWarning("AudioPlay: no AudioManager, '" + name() + "' plays ungrouped");
  s->SetOutputAudioMixerGroup(manager ? manager->GetAudioMixerGroup(audioType) : nullptr);
  s->Play();
  audioState = AudioState::IsPlaying;
  loopTimes = loop;
  clipLength = clip ? clip->length() : 0;
  isStartUpdate = loop > 0;
  ++playCount_;
}

void AudioPlay::Stop(bool isRemoveGroup) {
  isStartUpdate = false;
  Engine::AudioSource* s = source_.Get();
  // The state becomes Stop before the callbacks run, so a callback that calls Stop again returns
  // here.
  if (!s || !gameObject() || !gameObject()->activeSelf() || audioState == AudioState::Stop) return;
  Engine::Handle<AudioPlay> self(this);
  s->Stop();
  s->SetOutputAudioMixerGroup(nullptr);
  s->SetClip(nullptr);
  audioClip = nullptr;
  audioState = AudioState::Stop;
  // StopAll passes false because it removes the entries itself after its pass.
  if (isRemoveGroup && _group) {
    auto& list = *_group;
    list.erase(std::remove(list.begin(), list.end(), self), list.end());
  }
  _volumeFadeTweener.Kill();
  // A stop runs the finish callback only if it was set with isStopCallback. After a natural end
  // Update has already emptied the field, so it does not run twice.
  if (_finishCallback && _isStopCallback) {
    auto finish = std::move(_finishCallback);
    _finishCallback = nullptr;
    finish();
    if (self.IsNull()) return;
  }
  if (_onlyCallback) {
    auto only = std::move(_onlyCallback);
    _onlyCallback = nullptr;
    only();
    if (self.IsNull()) return;
  }
  if (audioPlayManager) audioPlayManager->ReleaseAudioPlay(this);
  _tempoTweener.Kill();
  _tempoTweener = {};
}

void AudioPlay::StopLater() {
  // Makes the current pass the last: with 5 loops the count becomes 4, and the next wrap brings it
  // to 5. This works only while Update is counting.
  if (auto* s = source_.Get(); s && s->clip()) playTimes = loopTimes - 1;
}

void AudioPlay::Pause() {
  Engine::AudioSource* s = source_.Get();
  if (!s || !s->isPlaying()) return;
  audioState = AudioState::Pause;
  s->Pause();
  isStartUpdate = false;
}

void AudioPlay::Resume() {
  Engine::AudioSource* s = source_.Get();
  // Only a paused player resumes, so a stopped one is not revived.
  if (!s || audioState != AudioState::Pause) return;
  audioState = AudioState::IsPlaying;
  s->UnPause();
  if (loopTimes > 0) isStartUpdate = true;
}

void AudioPlay::SetLoop(int loop) {
  if (auto* s = source_.Get()) s->SetLoop(loop != 1);
  if (loop <= 0) {
    isStartUpdate = false;
  } else {
    // Passes already counted are kept: after 2 passes, a new limit of 3 leaves one more, and a
    // limit of 2 ends the play at the next Update.
    loopTimes = loop;
    isStartUpdate = true;
  }
}

void AudioPlay::SetVolume(float volume) {
  if (auto* s = source_.Get()) s->SetVolume(volume);
}
void AudioPlay::SetPitch(float pitch) {
  if (auto* s = source_.Get()) s->SetPitch(pitch);
}
void AudioPlay::SetTime(float time) {
  if (auto* s = source_.Get()) s->SetTime(time);
}

void AudioPlay::SetFinishCallback(AudioCallback callback, bool isStopCallback) {
  _finishCallback = std::move(callback);
  _isStopCallback = isStopCallback;
}

void AudioPlay::SetTimeCallback(float time, AudioCallback callback, bool isOnce) {
  callbackTime = time;
  _timeCallback = std::move(callback);
  onceCallback = isOnce;
}

void AudioPlay::SetTempoCallback(float speed, float tempo, AudioCallback callback) {
  Engine::AudioSource* s = source_.Get();
  double beat = 60.0 / speed * tempo;
  // A speed of 0 gives an infinite or undefined beat and a tempo of 0 gives none, so neither
  // reaches the division below.
  if (!std::isfinite(beat) || beat <= 0) {
    Engine::Debug::LogWarning("AudioPlay.SetTempoCallback: no beat from speed " + std::to_string(speed) + " and tempo " +
                              std::to_string(tempo));
    return;
  }
  double t = s ? s->time() : 0;
  // Rounds up to the next beat, but not past the clip's end. Speed 120 and tempo 1 give a beat of
  // 0.5 s; at 1.3 s the target is 1.5 s, a wait of 0.2 s.
  double target = std::min(static_cast<double>(clipLength), beat * std::ceil(t / beat));
  _tempoTweener = TW::TweenEngine::DelayedCall(static_cast<float>(std::max(0.0, target - t)), [callback] {
    if (callback) callback();
  }, /*ignoreTimeScale=*/false);
}

TW::Tweener AudioPlay::VolumeFadeTo(float time, float volume) {
  _volumeFadeTweener.Kill();
  // The tween holds the source's handle, not this player, so a step after the source is gone does
  // nothing.
  Engine::Handle<Engine::AudioSource> source = source_;
  _volumeFadeTweener = TW::TweenEngine::To<float>(
      [source] { auto* s = source.Get(); return s ? s->volume() : 0.0f; },
      [source](float v) { if (auto* s = source.Get()) s->SetVolume(v); }, volume, time);
  return _volumeFadeTweener;
}

void AudioPlay::StopVolumeFade() { _volumeFadeTweener.Kill(); }

void AudioPlay::SetGroup(std::shared_ptr<AudioPlayGroup> group) {
  if (!group) return;
  group->emplace_back(this);
  _group = std::move(group);
}

void AudioPlay::Update() {
  if (!isStartUpdate) return;
  Engine::AudioSource* s = source_.Get();
  // A source or clip lost during a counted play still goes through Stop.
  if (!s || !s->clip()) {
    Stop(true);
    return;
  }
  Engine::Handle<AudioPlay> self(this);
  const unsigned play = playCount_;
  float t = s->time();
  // A frame can move the clip further than a fixed window: the window follows this frame's step.
  float window = std::max(0.05f, Engine::Time::unscaledDeltaTime() * s->pitch());
  // A jump backwards counts as a pass only from near the end. In a 10 s clip with a window of
  // 0.05, going from 9.97 to 0.01 counts, while seeking from 4 to 1 does not.
  bool wrapped = t < lastTime && clipLength - lastTime <= window + 1e-4f;
  // A source that does not loop has no wrap to see, so its end is read from it no longer playing;
  // the state test keeps a pause from counting.
  bool ended = !s->loop() && !s->isPlaying() && audioState == AudioState::IsPlaying;
  if (wrapped || ended) ++playTimes;
  if (playTimes >= loopTimes) {
    isStartUpdate = false;
    // Runs before the finish callback, so the key is already free if that callback asks for the
    // same sound with PlaySoundOnly.
    if (_onlyCallback) {
      auto only = std::move(_onlyCallback);
      _onlyCallback = nullptr;
      only();
      if (self.IsNull()) return;
    }
    if (_finishCallback) {
      auto finish = std::move(_finishCallback);
      _finishCallback = nullptr;
      finish();
      if (self.IsNull()) return;
    }
    // A callback that gave this player to another play keeps it.
    if (playCount_ != play) return;
    Stop(true);
  }
  if (playCount_ != play) return;
  // Fires when the clock passes the time between two updates, such as 2.0 between 1.9 and 2.1. A
  // clock that has not moved does not fire it.
  if (callbackTime && t != lastTime && lastTime <= *callbackTime && *callbackTime <= t && _timeCallback) {
    auto callback = _timeCallback;
    // Cleared before the call, so a new time callback set from inside it is kept.
    if (onceCallback) {
      _timeCallback = nullptr;
      callbackTime.reset();
    }
    callback();
    if (self.IsNull()) return;
  }
  lastTime = t;
}

}  // namespace Lumeko::Modules::Audio
