// A video player component: plays a clip (an address of the package catalog, loaded as a VideoClip) or a
// URL (file path or http/https), writing its frames to a render texture or to a material's main texture,
// and its sound through the mixer.
//
// Invariants:
//  - Decoding runs on a thread of the player's own, a few frames ahead (kQueuedFrames); the main thread
//    never waits for it, except to stop it (and it stops at once: every blocking read is interruptible).
//  - The video's clock is the engine's: each Update moves it on by Time.deltaTime x playbackSpeed, so a
//    paused or slowed engine clock pauses or slows the video and its sound. The frame shown is the last
//    decoded frame whose time has come; a decoder that falls behind shows fewer frames, never earlier ones.
//  - Events are raised on the main thread, in Update or in the call that causes them: prepareCompleted
//    once the first frame is decoded, started when playback starts, loopPointReached at the end (and at
//    every end while looping), errorReceived with the decoder's reason when the source cannot be opened
//    or decoded. After an error the player is stopped and shows nothing more; nothing throws.
//  - Stop, disable and destroy end the decoding thread and forget the frames; isPrepared reads false.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Assets/AudioClip.h"
#include "Platform/Assets/Texture2D.h"
#include "Platform/Assets/VideoClip.h"
#include "Platform/Core/Event.h"
#include "Platform/Core/Handle.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Graphics/RenderTexture.h"
#include "Platform/Graphics/Renderer.h"
#include "Platform/Video/VideoDecoder.h"

namespace Engine::Video {

enum class VideoSource { VideoClip = 0, Url = 1 };
// The engine's values. The camera planes are not drawn here: they act as APIOnly (with a warning).
enum class VideoRenderMode {
  CameraFarPlane = 0,
  CameraNearPlane = 1,
  RenderTexture = 2,
  MaterialOverride = 3,
  APIOnly = 4
};
enum class VideoAudioOutputMode { None = 0, AudioSource = 1, Direct = 2, APIOnly = 3 };

class VideoPlayer : public ScriptBehaviour {
 public:
  static constexpr int kQueuedFrames = 4;

  VideoPlayer();
  ~VideoPlayer() override;

  VideoSource source = VideoSource::VideoClip;
  bool playOnAwake = true;
  VideoRenderMode renderMode = VideoRenderMode::RenderTexture;
  VideoAudioOutputMode audioOutputMode = VideoAudioOutputMode::Direct;
  std::shared_ptr<RenderTexture> targetTexture;
  // MaterialOverride draws into this renderer's material, or the same object's renderer when none is set.
  Handle<Renderer> targetMaterialRenderer;

  const std::string& url() const { return url_; }
  void SetUrl(const std::string& url);  // also sets source to Url; stops a playing video
  const std::shared_ptr<Assets::VideoClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<Assets::VideoClip> clip);  // also sets source to VideoClip; stops
  bool isLooping() const { return looping_; }
  void SetIsLooping(bool looping);
  float playbackSpeed() const { return speed_; }
  void SetPlaybackSpeed(float speed);  // clamped to 0..10
  float volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1

  // Starts opening and decoding; prepareCompleted follows (or errorReceived).
  void Prepare();
  // Prepares first when needed; playback starts once prepared. Resumes a paused video.
  void Play();
  void Pause();
  void Stop();

  bool isPrepared() const { return prepared_; }
  bool isPlaying() const { return playing_; }
  bool isPaused() const { return paused_; }
  double time() const { return time_; }
  long long frame() const { return frame_; }  // -1 before the first frame is shown
  unsigned long long frameCount() const;
  double length() const;
  float frameRate() const;
  int width() const;
  int height() const;
  // The current frame's pixels (null before the first is shown).
  const std::shared_ptr<Assets::Texture2D>& texture() const { return texture_; }

  Event<void(VideoPlayer*)> prepareCompleted;
  Event<void(VideoPlayer*)> started;
  Event<void(VideoPlayer*)> loopPointReached;
  Event<void(VideoPlayer*, std::string)> errorReceived;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  struct Decoding;
  struct Sound;
  void BeginPlayback();
  void EndDecoding();
  void Fail(const std::string& reason);
  void Present();
  void Show(std::vector<std::uint8_t>& rgba, long long index);
  void SyncAudio();

  std::string url_;
  std::shared_ptr<Assets::VideoClip> clip_;
  bool looping_ = false;
  float speed_ = 1, volume_ = 1;

  std::unique_ptr<Decoding> decoding_;
  bool prepared_ = false, playing_ = false, paused_ = false, playWanted_ = false;
  double time_ = 0;
  long long frame_ = -1;
  double lastFrameTime_ = 0;
  bool holdClock_ = false;  // the first Update after playback starts shows time 0
  int loops_ = 0;           // ends passed since playback started
  bool warnedMode_ = false;
  VideoDecoder::Info info_;  // of the prepared source; kept after the end, cleared by Stop
  std::shared_ptr<Assets::Texture2D> texture_;
  std::shared_ptr<Assets::AudioClip> audio_;
  std::unique_ptr<Sound> sound_;
};

}  // namespace Engine::Video
