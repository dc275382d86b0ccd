// Audio sources over the mixer's voices.
#include "Platform/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Platform/Audio/MixEngine.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Log/Debug.h"

namespace Engine {

using Audio::detail::MixEngine;

namespace {
// A NaN or infinity gives lo, not the nearest bound: SetPitch with infinity stores 0, which holds
// the position.
float Clamp(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }
}  // namespace

// voice_ is -1 when no voice is left. The source then still stores its settings but sends no
// commands and reads as stopped at 0.
AudioSource::AudioSource() : voice_(MixEngine::Instance().AllocVoice()) {}

AudioSource::~AudioSource() { MixEngine::Instance().FreeVoice(voice_); }

void AudioSource::SetClip(std::shared_ptr<Assets::AudioClip> clip) {
  // Setting the same clip again must not reach the engine, whose SetClip stops and rewinds the
  // voice.
  if (clip == clip_) return;
  clip_ = std::move(clip);
  if (voice_ >= 0) MixEngine::Instance().SetClip(voice_, clip_);
}

void AudioSource::SetOutputAudioMixerGroup(std::shared_ptr<Audio::AudioMixerGroup> group) {
  group_ = std::move(group);
  PushParams();
}

void AudioSource::SetVolume(float v) {
  volume_ = Clamp(v, 0, 1);
  PushParams();
}
void AudioSource::SetPitch(float p) {
  pitch_ = Clamp(p, 0, 3);
  PushParams();
}
void AudioSource::SetPanStereo(float p) {
  pan_ = Clamp(p, -1, 1);
  PushParams();
}
// Only stored, so unlike the other setters it sends nothing to the mixer.
void AudioSource::SetSpatialBlend(float b) { spatialBlend_ = Clamp(b, 0, 1); }
void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  PushParams();
}

void AudioSource::PushParams() {
  if (voice_ < 0) return;
  Audio::detail::VoiceParams p;
  p.volume = volume_;
  p.pitch = pitch_;
  p.pan = pan_;
  p.loop = loop_;
  // Slot may allocate here and queue the group's gain. That happens before SetParams queues this
  // voice's parameters, so the mixing side knows the gain before the voice refers to the slot.
  p.group = group_ ? group_->Slot() : -1;
  MixEngine::Instance().SetParams(voice_, p);
}

bool AudioSource::isPlaying() const {
  if (voice_ < 0) return false;
  const auto& v = MixEngine::Instance().View(voice_);
  return v.playing && !v.paused;
}

float AudioSource::time() const {
  if (voice_ < 0 || !clip_ || clip_->frequency() <= 0) return 0;
  // Positions count the clip's own sample frames: 22050 in a 44100 Hz clip reads as 0.5 s.
  return static_cast<float>(MixEngine::Instance().View(voice_).position / clip_->frequency());
}

void AudioSource::SetTime(float seconds) {
  if (voice_ < 0 || !clip_) return;
  MixEngine::Instance().Seek(voice_, static_cast<double>(Clamp(seconds, 0, clip_->length())) * clip_->frequency());
}

void AudioSource::Play() {
  if (voice_ < 0) return;
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("Can not play a disabled audio source on '" + name() + "'");
    return;
  }
  if (!clip_) {
    Debug::LogWarning("Audio source on '" + name() + "' has no clip to play");
    return;
  }
  // Restarts from 0 even if the source is already playing or paused.
  MixEngine::Instance().Play(voice_);
}

void AudioSource::Pause() {
  if (voice_ >= 0) MixEngine::Instance().Pause(voice_);
}
void AudioSource::UnPause() {
  if (voice_ >= 0) MixEngine::Instance().Resume(voice_);
}
void AudioSource::Stop() {
  if (voice_ >= 0) MixEngine::Instance().Stop(voice_);
}

// Stop also clears the paused state, so UnPause after enabling again has nothing to continue.
void AudioSource::OnDisable() { Stop(); }

}  // namespace Engine
