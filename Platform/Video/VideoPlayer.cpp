// The video player: its decoding thread and queue, the engine-clocked presentation, and the sound.
#include "Platform/Video/VideoPlayer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Addressables/ContentFiles.h"
#include "Platform/Audio/AudioVoice.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"
#include "Platform/Video/VideoDecoder.h"

namespace Engine::Video {

namespace {
// DecodeAudio's target rate and the rate given to the AudioClip; the two must agree or the sound
// plays at the wrong pitch.
constexpr int kAudioRate = 48000;
// A frame is due when the clock has reached its time, give or take the float rounding of summed deltas.
constexpr double kDueSlack = 1e-4;
}  // namespace

// What the decoding thread and the player share. `m` guards the queue, the spare buffers,
// `opened`, `info` and `audio`; `stop` and `looping` are atomics so the thread can read them
// without the lock.
struct VideoPlayer::Decoding {
  struct Item {
    enum Kind { Frame, End, Error } kind = Frame;
    std::vector<std::uint8_t> rgba;
    double time = 0;
    long long index = 0;
    bool willLoop = false;  // End: the thread goes on with the next loop
    std::string error;
  };

  std::mutex m;
  std::condition_variable room;
  std::deque<Item> queue;
  // Pixel buffers handed back after showing, so steady playback need not allocate a picture for
  // each frame.
  std::vector<std::vector<std::uint8_t>> spare;
  bool opened = false;
  VideoDecoder::Info info;
  std::vector<float> audio;
  std::atomic<bool> stop{false}, looping{false};
  std::thread thread;

  void Push(Item item, bool waitForRoom) {
    std::unique_lock lock(m);
    // Frames wait here, which bounds memory. End and Error items carry no pixels and skip the
    // wait. After a stop, nothing more is queued.
    if (waitForRoom) room.wait(lock, [&] { return stop.load() || static_cast<int>(queue.size()) < kQueuedFrames; });
    if (!stop) queue.push_back(std::move(item));
  }

  // Body of the thread: opens the source, publishes its info and sound, then queues frames until
  // stopped or finished. Exceptions must not leave a thread, so they become an Error item that
  // Update or Present reports on the player's side.
  void Run(const std::string& url, const VideoDecoder::Bytes& bytes, bool wantAudio) {
    auto interrupted = [this] { return stop.load(); };
    try {
      VideoDecoder decoder(url, interrupted, bytes);
      std::vector<float> sound;
      // The whole track is decoded before `opened` is set, so a long sound track lengthens
      // preparation.
      if (wantAudio && decoder.info().hasAudio) sound = VideoDecoder::DecodeAudio(url, kAudioRate, interrupted, bytes);
      {
        std::lock_guard lock(m);
        info = decoder.info();
        audio = std::move(sound);
        opened = true;
      }
      VideoDecoder::Frame f;
      long long sinceRewind = 0;
      while (!stop) {
        {
          std::lock_guard lock(m);
          if (!spare.empty()) {
            f.rgba = std::move(spare.back());
            spare.pop_back();
          }
        }
        if (decoder.Next(f)) {
          ++sinceRewind;
          Item item;
          item.rgba = std::move(f.rgba);
          item.time = f.time;
          item.index = f.index;
          f.rgba = {};
          Push(std::move(item), true);
          continue;
        }
        Item end;
        end.kind = Item::End;
        // Decided when decoding reaches the end, which is earlier than when the viewer does. The
        // frame count guards against an endless run of End items from a source that yields no
        // frames.
        end.willLoop = looping && sinceRewind > 0;
        Push(std::move(end), false);
        if (!end.willLoop) break;
        decoder.Rewind();
        sinceRewind = 0;
      }
    } catch (const std::exception& e) {
      Item error;
      error.kind = Item::Error;
      error.error = e.what();
      Push(std::move(error), false);
    }
  }
};

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { EndDecoding(); }

void VideoPlayer::SetUrl(const std::string& url) {
  // Setting the same source again keeps playback going; any other one stops it first, since the
  // running thread reads the old source.
  if (source == VideoSource::Url && url == url_) return;
  Stop();
  url_ = url;
  source = VideoSource::Url;
}

void VideoPlayer::SetClip(std::shared_ptr<Assets::VideoClip> clip) {
  if (source == VideoSource::VideoClip && clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
  source = VideoSource::VideoClip;
}

void VideoPlayer::SetIsLooping(bool looping) {
  looping_ = looping;
  // The running thread has its own copy, read when it reaches the end of the clip.
  if (decoding_) decoding_->looping = looping;
}

void VideoPlayer::SetPlaybackSpeed(float speed) {
  // NaN and infinity become normal speed, because clamp would let a NaN through into the clock.
  // Speed 0 holds the picture while `isPlaying` stays true.
  speed_ = std::isfinite(speed) ? std::clamp(speed, 0.0f, 10.0f) : 1.0f;
}

void VideoPlayer::SetVolume(float volume) { volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f; }

struct VideoPlayer::Sound {
  Audio::AudioVoice voice;
  bool running = false;
  // Values last sent to the voice; -1 lies outside both ranges, so the first SyncAudio that runs
  // sends them.
  float volume = -1, pitch = -1;
};

void VideoPlayer::Prepare() {
  // One decoding at a time: calling again while it prepares or plays changes nothing.
  if (decoding_) return;
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("Can not prepare a disabled video player on '" + name() + "'");
    return;
  }
  std::string location;
  VideoDecoder::Bytes bytes;
  if (source == VideoSource::Url) {
    location = url_;
  } else if (clip_) {
    // A clip names a file of a module folder, read in place, or one inside the package archive, read
    // whole first.
    using Addressables::ContentFiles;
    const std::string& path = clip_->path();
    try {
      if (ContentFiles::ArchivePath(path)) {
        bytes = std::make_shared<const std::string>(ContentFiles::ReadAll(path));
        location = path;
      } else {
        location = ContentFiles::LocalPath(path);
      }
    } catch (const std::exception& e) {
      Fail("Video clip '" + clip_->name() + "' cannot be read: " + e.what());
      return;
    }
  }
  if (location.empty()) {
    Fail("No video source set on '" + name() + "'");
    return;
  }
  if (location.rfind("file://", 0) == 0) location.erase(0, 7);
  decoding_ = std::make_unique<Decoding>();
  decoding_->looping = looping_;
  bool wantAudio = audioOutputMode != VideoAudioOutputMode::None;
  Decoding* d = decoding_.get();
  // The thread gets copies of the location and settings, and a raw pointer that stays valid
  // because EndDecoding joins before it destroys the Decoding.
  decoding_->thread = std::thread([d, location, bytes, wantAudio] { d->Run(location, bytes, wantAudio); });
}

void VideoPlayer::Play() {
  if (playing_) return;
  // Resuming keeps the clock, and the next Update resumes the voice. Otherwise the wish is noted
  // in `playWanted_` and Update begins playback once the first item is queued.
  if (paused_ && prepared_) {
    paused_ = false;
    playing_ = true;
    return;
  }
  playWanted_ = true;
  Prepare();
  if (prepared_ && playWanted_) BeginPlayback();
}

void VideoPlayer::Pause() {
  playWanted_ = false;
  if (!playing_) return;
  playing_ = false;
  paused_ = true;
  SyncAudio();
}

// Back to the unprepared state, with `frame_` at -1 for "nothing shown yet". `texture_` is kept,
// so the last picture stays available.
void VideoPlayer::Stop() {
  EndDecoding();
  prepared_ = playing_ = paused_ = playWanted_ = false;
  holdClock_ = false;
  time_ = 0;
  frame_ = -1;
  loops_ = 0;
  info_ = {};
  sound_.reset();
  audio_.reset();
}

void VideoPlayer::BeginPlayback() {
  playWanted_ = false;
  playing_ = true;
  paused_ = false;
  holdClock_ = true;  // the first frame shows at 0, whatever this frame's delta
  time_ = 0;
  if (sound_) {
    sound_->voice.Play();
    sound_->running = true;
  }
  started.Invoke(this);
}

// A width of 0 means the source is not known yet, so this and the getters below answer 0 until it
// is prepared and again after Stop.
unsigned long long VideoPlayer::frameCount() const {
  return info_.width ? static_cast<unsigned long long>(std::max(0LL, info_.frameCount)) : 0;
}
double VideoPlayer::length() const { return info_.width ? info_.length : 0; }
float VideoPlayer::frameRate() const { return info_.width ? static_cast<float>(info_.frameRate) : 0; }
int VideoPlayer::width() const { return info_.width ? info_.width : 0; }
int VideoPlayer::height() const { return info_.width ? info_.height : 0; }

void VideoPlayer::Start() {
  // Starting without a source would log an error through Prepare, so an unconfigured player stays
  // quiet.
  bool hasSource = source == VideoSource::Url ? !url_.empty() : clip_ != nullptr;
  if (playOnAwake && hasSource) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

// Each engine frame first finishes preparation if it is pending, then advances the clock and shows
// what is due, and last brings the voice in line.
void VideoPlayer::Update() {
  if (!decoding_) return;
  if (!prepared_) {
    bool ready = false;
    std::string error;
    {
      std::lock_guard lock(decoding_->m);
      // An error anywhere in the queue fails the preparation, even behind good frames. Once
      // playing, an error waits its turn behind the frames before it.
      for (auto& item : decoding_->queue)
        if (item.kind == Decoding::Item::Error) error = item.error;
      // Needs a queued item as well as an open source, so that the first picture is at hand when
      // playback begins.
      ready = error.empty() && decoding_->opened && !decoding_->queue.empty();
      if (ready) {
        info_ = decoding_->info;
        if (!decoding_->audio.empty())
          audio_ =
              Assets::AudioClip::FromSamples(name() + " (video sound)", 2, kAudioRate, std::move(decoding_->audio));
      }
    }
    if (!error.empty()) {
      Fail(error);
      return;
    }
    if (!ready) return;
    prepared_ = true;
    if (audio_) {
      sound_ = std::make_unique<Sound>();
      sound_->voice.SetClip(audio_);
    }
    prepareCompleted.Invoke(this);
    if (!decoding_) return;  // a handler stopped it
    if (playWanted_) BeginPlayback();
  }
  if (playing_) {
    if (holdClock_) holdClock_ = false;
    else time_ += static_cast<double>(Time::deltaTime()) * speed_;
    Present();
  }
  SyncAudio();
}

void VideoPlayer::Present() {
  // Takes every item that is due, so a slow engine frame catches up: after 0.1 s, a 30 fps video
  // goes through about three frames and the last one stays visible.
  for (;;) {
    Decoding::Item item;
    {
      std::lock_guard lock(decoding_->m);
      auto& q = decoding_->queue;
      if (q.empty()) return;
      // A frame is due at its time; the end once the last frame has had its full duration.
      const double frameTime = info_.frameRate > 0 ? 1.0 / info_.frameRate : 0;
      if (q.front().kind == Decoding::Item::Frame && q.front().time > time_ + kDueSlack) return;
      // At 25 fps with the last frame at 9.96 s, the end is due at 10.0 s. Without any shown frame
      // it is due at once.
      if (q.front().kind == Decoding::Item::End && frame_ >= 0 && lastFrameTime_ + frameTime > time_ + kDueSlack)
        return;
      // Moved out so the lock is released before Show or any script handler runs, and the thread
      // can go on filling the queue.
      item = std::move(q.front());
      q.pop_front();
    }
    decoding_->room.notify_one();
    switch (item.kind) {
      case Decoding::Item::Frame:
        Show(item.rgba, item.index);
        lastFrameTime_ = item.time;
        {
          std::lock_guard lock(decoding_->m);
          if (item.rgba.capacity()) decoding_->spare.push_back(std::move(item.rgba));
        }
        break;
      case Decoding::Item::End: {
        ++loops_;
        double played = lastFrameTime_ + (info_.frameRate > 0 ? 1.0 / info_.frameRate : 0);
        loopPointReached.Invoke(this);
        if (!decoding_ || !playing_) return;  // a handler stopped or paused it
        // The current setting decides here, not the thread's earlier choice: if looping was
        // switched off meanwhile, frames already decoded for the next loop are discarded.
        if (!looping_) {
          playing_ = false;
          if (sound_) {
            sound_->voice.Stop();
            sound_->running = false;
          }
          EndDecoding();  // the last frame stays shown; nothing more to decode
          prepared_ = false;
          return;
        }
        // Carries the overshoot into the next loop to keep the pace: a clock of 10.01 s on a clip
        // of 10 s restarts at 0.01.
        time_ = std::max(0.0, time_ - played);
        if (sound_) sound_->voice.Play();
        if (!item.willLoop) {
          // Looping was switched on after the thread had finished: decode the clip again.
          EndDecoding();
          bool keepPrepared = prepared_;
          Prepare();
          prepared_ = keepPrepared;
          return;
        }
        break;
      }
      case Decoding::Item::Error: Fail(item.error); return;
    }
  }
}

void VideoPlayer::Show(std::vector<std::uint8_t>& rgba, long long index) {
  const int w = info_.width, h = info_.height;
  // The copies below rely on exactly four bytes a pixel, so a buffer of another size is not shown.
  if (static_cast<long long>(rgba.size()) != 4LL * w * h) return;
  if (!texture_ || texture_->width() != w || texture_->height() != h)
    texture_ =
        std::make_shared<Assets::Texture2D>(name() + " (video frame)", w, h, std::vector<std::uint8_t>(rgba.size()));
  // Swaps instead of copying: `rgba` leaves with the texture's previous buffer, which Present puts
  // into `spare`.
  std::swap(texture_->mutableRgba(), rgba);
  texture_->MarkChanged();
  frame_ = index;
  switch (renderMode) {
    case VideoRenderMode::RenderTexture: {
      if (!targetTexture) break;
      auto& out = targetTexture->mutableRgba();
      const int tw = targetTexture->width(), th = targetTexture->height();
      const auto& in = texture_->rgba();
      if (tw == w && th == h) {
        std::memcpy(out.data(), in.data(), in.size());
      } else {
        // Stretched to the target by nearest pixel.
        for (int y = 0; y < th; ++y) {
          // Integer scaling picks the source row: from 1080 rows to 540, target row 100 reads row
          // 200. Columns work the same way.
          const std::uint8_t* row = in.data() + static_cast<std::size_t>(y * h / th) * w * 4;
          std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * tw * 4;
          for (int x = 0; x < tw; ++x) std::memcpy(dst + x * 4, row + static_cast<std::size_t>(x * w / tw) * 4, 4);
        }
      }
      targetTexture->MarkChanged();
      break;
    }
    case VideoRenderMode::MaterialOverride: {
      Renderer* r = targetMaterialRenderer.Get();
      // Without an explicit target, the renderer on the player's own object is used.
      if (!r) r = GetComponent<Renderer>();
      if (!r) {
        if (!warnedMode_) Debug::LogWarning("Video player on '" + name() + "' has no renderer to draw into");
        warnedMode_ = true;
        break;
      }
      // The texture object is reused from frame to frame, so the material is touched only when it
      // holds another one.
      if (r->material()->mainTexture() != texture_) r->material()->SetMainTexture(texture_);
      break;
    }
    case VideoRenderMode::CameraFarPlane:
    case VideoRenderMode::CameraNearPlane:
      if (!warnedMode_)
        Debug::LogWarning("Video player on '" + name() + "': camera planes are not drawn; use a render texture");
      warnedMode_ = true;
      break;
    case VideoRenderMode::APIOnly: break;
  }
}

void VideoPlayer::SyncAudio() {
  if (!sound_) return;
  // The voice follows playback speed and game time together: speed 2 at time scale 0.5 gives pitch
  // 1. A product of 0 pauses the sound, since it has no pitch to play at.
  const float pitch = speed_ * Time::timeScale();
  const bool run = playing_ && pitch > 0;
  if (run != sound_->running) {
    if (run) sound_->voice.Resume();
    else sound_->voice.Pause();
    sound_->running = run;
  }
  // Sent only on change and only while running; a volume set during a pause reaches the voice
  // after it resumes.
  if (run && (pitch != sound_->pitch || volume_ != sound_->volume)) {
    sound_->voice.SetParams(volume_, pitch, false);
    sound_->pitch = pitch;
    sound_->volume = volume_;
  }
}

// Stops first, so that handlers of `errorReceived` see an idle player and may start it again. Stop
// destroys `decoding_`, so `reason` must not refer into it; callers pass local copies.
void VideoPlayer::Fail(const std::string& reason) {
  Stop();
  Debug::LogError("Video player on '" + name() + "': " + reason);
  errorReceived.Invoke(this, reason);
}

void VideoPlayer::EndDecoding() {
  if (!decoding_) return;
  decoding_->stop = true;
  decoding_->room.notify_all();
  // The thread works on this object through a raw pointer, so it has to be joined before the reset
  // below. The caller waits for it here.
  if (decoding_->thread.joinable()) decoding_->thread.join();
  decoding_.reset();
}

}  // namespace Engine::Video
