// An audio source: plays one clip at a time through the mixer, optionally routed to a mixer group.
//
// State as the main thread sees it: its own calls take effect at once (Play reads as playing at 0), and
// otherwise `isPlaying` and `time` are what the mixer reported at the start of the frame. A source that
// does not loop stops by itself at the clip's end, at position 0. Pause keeps the position; UnPause goes
// on from it. Disabling or destroying the component stops it. Main-thread only.
#pragma once

#include <memory>

#include "Platform/Assets/AudioClip.h"
#include "Platform/Audio/AudioMixer.h"
#include "Platform/Core/Behaviour.h"

namespace Engine {

class AudioSource : public Behaviour {
 public:
  AudioSource();
  ~AudioSource() override;

  const std::shared_ptr<Assets::AudioClip>& clip() const { return clip_; }
  // Stops the source when the clip changes.
  void SetClip(std::shared_ptr<Assets::AudioClip> clip);
  const std::shared_ptr<Audio::AudioMixerGroup>& outputAudioMixerGroup() const { return group_; }
  void SetOutputAudioMixerGroup(std::shared_ptr<Audio::AudioMixerGroup> group);

  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1
  float pitch() const { return pitch_; }
  void SetPitch(float p);  // clamped to 0..3
  float panStereo() const { return pan_; }
  void SetPanStereo(float p);  // clamped to -1..1; -1 is the left side only
  // Kept for the scene's use; the mix is two-dimensional.
  float spatialBlend() const { return spatialBlend_; }
  void SetSpatialBlend(float b);  // clamped to 0..1
  bool loop() const { return loop_; }
  void SetLoop(bool loop);

  bool isPlaying() const;
  // Seconds into the clip; setting it is clamped into the clip.
  float time() const;
  void SetTime(float seconds);

  // From the clip's start; a disabled source or one without a clip logs a warning and stays silent.
  void Play();
  void Pause();
  void UnPause();
  void Stop();

 protected:
  void OnDisable() override;

 private:
  void PushParams();

  int voice_ = -1;
  std::shared_ptr<Assets::AudioClip> clip_;
  std::shared_ptr<Audio::AudioMixerGroup> group_;
  float volume_ = 1, pitch_ = 1, pan_ = 0, spatialBlend_ = 0;
  bool loop_ = false;
};

}  // namespace Engine
