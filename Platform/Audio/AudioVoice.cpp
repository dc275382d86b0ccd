/*
 * Plays one clip through a single MixEngine voice, converting seconds to the clip's sample frames
 * and back. The voice is taken in the constructor and held until the destructor; if none was free
 * it stays -1, and the object sends nothing and reads as stopped at 0. Commands are queued for the
 * mixing side, while isPlaying and time read the engine's main-thread view. SetClip has to come
 * before Play and Seek, which do nothing without a clip.
 */
#include "Platform/Audio/AudioVoice.h"

#include <algorithm>
#include <cmath>

#include "Platform/Audio/MixEngine.h"

namespace Engine::Audio {

using detail::MixEngine;

AudioVoice::AudioVoice() : voice_(MixEngine::Instance().AllocVoice()) {}

AudioVoice::~AudioVoice() {
  if (voice_ >= 0) MixEngine::Instance().FreeVoice(voice_);
}

void AudioVoice::SetClip(std::shared_ptr<const Assets::AudioClip> clip) {
  // There is no check for an unchanged clip: setting the same one again stops and rewinds the
  // voice.
  clip_ = std::move(clip);
  if (voice_ >= 0) MixEngine::Instance().SetClip(voice_, clip_);
}
void AudioVoice::Play() {
  if (voice_ >= 0 && clip_) MixEngine::Instance().Play(voice_);
}
void AudioVoice::Pause() {
  if (voice_ >= 0) MixEngine::Instance().Pause(voice_);
}
void AudioVoice::Resume() {
  if (voice_ >= 0) MixEngine::Instance().Resume(voice_);
}
void AudioVoice::Stop() {
  if (voice_ >= 0) MixEngine::Instance().Stop(voice_);
}
void AudioVoice::Seek(double seconds) {
  if (voice_ < 0 || !clip_ || !std::isfinite(seconds)) return;
  MixEngine::Instance().Seek(voice_,
                             std::clamp(seconds, 0.0, static_cast<double>(clip_->length())) * clip_->frequency());
}
void AudioVoice::SetParams(float volume, float pitch, bool loop) {
  if (voice_ < 0) return;
  detail::VoiceParams p;
  // Non-finite input counts as 0: silence for volume, a held position for pitch.
  p.volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  p.pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 3.0f) : 0.0f;
  p.loop = loop;
  MixEngine::Instance().SetParams(voice_, p);
}
bool AudioVoice::isPlaying() const {
  if (voice_ < 0) return false;
  const auto& v = MixEngine::Instance().View(voice_);
  return v.playing && !v.paused;
}
double AudioVoice::time() const {
  if (voice_ < 0 || !clip_ || clip_->frequency() <= 0) return 0;
  return MixEngine::Instance().View(voice_).position / clip_->frequency();
}

}  // namespace Engine::Audio
