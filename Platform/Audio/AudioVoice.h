// One voice of the mixer for a player that is not an audio source (a video's sound): a clip, play,
// pause, resume, stop, seek, pitch and volume. Owns its voice slot; main-thread only, as the mixer's main
// side is.
#pragma once

#include <memory>

#include "Platform/Assets/AudioClip.h"

namespace Engine::Audio {

class AudioVoice {
 public:
  AudioVoice();
  ~AudioVoice();
  AudioVoice(const AudioVoice&) = delete;
  AudioVoice& operator=(const AudioVoice&) = delete;

  void SetClip(std::shared_ptr<const Assets::AudioClip> clip);
  void Play();
  void Pause();
  void Resume();
  void Stop();
  void Seek(double seconds);
  // Pitch is clamped to 0..3 and volume to 0..1, as an audio source clamps them.
  void SetParams(float volume, float pitch, bool loop);
  bool isPlaying() const;
  double time() const;  // seconds into the clip, as the mixer last reported

 private:
  int voice_ = -1;
  std::shared_ptr<const Assets::AudioClip> clip_;
};

}  // namespace Engine::Audio
