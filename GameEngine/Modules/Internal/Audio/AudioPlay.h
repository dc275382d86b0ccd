// A pooled player: one audio source on a child object of the manager, with loop counting, finish, time
// and beat callbacks, and volume fades.
//
// Invariants:
//  - A player is either pooled (object inactive, named "SleepObject", state Idle) or taken by a play
//    (object active, named after the channel and the clip); Stop returns it to its pool exactly once.
//  - Loop counting runs while `isStartUpdate` is set (loop > 0). A lap is counted when the position
//    goes back and the previous position was within max(0.05 s, this frame's unscaled delta x pitch) of
//    the clip's end, or when a source that does not loop stopped by itself while the player is playing:
//    so a one-shot always finishes, whatever the frame rate and pitch.
//  - Every Play that starts the source increments the player's play count; callbacks that reuse the
//    player for another play are never answered by a stop meant for the earlier play.
//  - Main-thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/Audio/AudioType.h"
#include "Platform/Assets/AudioClip.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Tween/Tween.h"

namespace Lumeko::Modules::Audio {

class AudioPlay;
class AudioPlayManager;

using AudioCallback = std::function<void()>;
// A channel's players in the order they started; shared by the manager and its players.
using AudioPlayGroup = std::vector<Engine::Handle<AudioPlay>>;

class AudioPlay : public Engine::ScriptBehaviour {
 public:
  AudioPlay();
  ~AudioPlay() override;

  // Script-visible fields.
  Engine::AudioSource* audioSource() const { return source_.Get(); }
  void SetAudioSource(Engine::AudioSource* source) { source_ = source; }
  std::shared_ptr<Engine::Assets::AudioClip> audioClip;
  AudioState audioState = AudioState::Idle;
  AudioType audioType = AudioType::None;
  AudioPlayManager* audioPlayManager = nullptr;

  void Initial(AudioPlayManager* manager);
  void SetTag(const std::string& name);
  void Play(std::shared_ptr<Engine::Assets::AudioClip> clip, int loop, float volume, float pitch, float spatialBlend = 0,
            float panStereo = 0);
  void Stop(bool isRemoveGroup = true);
  void StopLater();
  void Pause();
  void Resume();
  float GetDuration() const { return clipLength; }
  void SetLoop(int loop);
  void SetVolume(float volume);
  void SetPitch(float pitch);
  void SetTime(float time);
  void SetFinishCallback(AudioCallback callback, bool isStopCallback = false);
  void SetOnlyCallback(AudioCallback callback) { _onlyCallback = std::move(callback); }
  void SetTimeCallback(float time, AudioCallback callback, bool isOnce = false);
  void SetTempoCallback(float speed, float tempo, AudioCallback callback);
  Engine::Tweening::Tweener VolumeFadeTo(float time, float volume);
  Engine::Tweening::Tweener VolumeFadeOut(float time) { return VolumeFadeTo(time, 0); }
  Engine::Tweening::Tweener VolumeFadeIn(float time) { return VolumeFadeTo(time, 1); }
  void StopVolumeFade();
  void SetGroup(std::shared_ptr<AudioPlayGroup> group);

  // Plays started on this player so far.
  unsigned playCount() const { return playCount_; }

  // State the per-frame counting keeps (read by tests and the manager).
  AudioCallback _finishCallback;
  bool _isStopCallback = false;
  float clipLength = 0;
  bool isStartUpdate = false;
  float lastTime = 0;
  int playTimes = 0;
  int loopTimes = 1;
  std::optional<float> callbackTime;
  bool onceCallback = false;
  AudioCallback _timeCallback;
  Engine::Tweening::Tweener _volumeFadeTweener;
  Engine::Tweening::Tween _tempoTweener;
  AudioCallback _onlyCallback;
  std::shared_ptr<AudioPlayGroup> _group;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  Engine::AudioSource* EnsureSource();
  Engine::Handle<Engine::AudioSource> source_;
  unsigned playCount_ = 0;
};

}  // namespace Lumeko::Modules::Audio
