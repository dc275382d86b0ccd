// One video source decoded frame by frame to RGBA8, rows top to bottom, at the video's own size; and its
// audio track decoded whole to float stereo. Blocking: VideoPlayer runs it on its decoding thread,
// benchmarks and tools call it directly.
//
// Invariants:
//  - Sources are a file path or a URL of the protocols "file", "http" and "https" only: FFmpeg's other
//    protocols and playlist formats could make a downloaded script's URL read or reach anything else.
//  - Every failure throws VideoError with FFmpeg's reason; a damaged frame is a failure, not a frame
//    (the decoder is told not to conceal errors), so a corrupt clip never shows garbage as a picture.
//  - `interrupted` is polled during every blocking read: when it answers true the read fails at once, so
//    a stalled server cannot keep a stop waiting. Network reads also give up after 10 s of silence.
//  - Frame indices count from 0 at the first frame and again after Rewind.
//  - A source given as bytes (a clip inside the package archive) is read from them; `url` then only
//    names it in messages.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Video/VideoError.h"

namespace Engine::Video {

class VideoDecoder {
 public:
  struct Info {
    int width = 0, height = 0;
    double frameRate = 0;      // frames a second
    double length = 0;         // seconds
    long long frameCount = 0;  // as the container tells, else estimated from the length
    bool hasAudio = false;
  };
  struct Frame {
    std::vector<std::uint8_t> rgba;  // width x height x 4
    double time = 0;                 // seconds from the first frame
    long long index = -1;
  };

  using Interrupt = std::function<bool()>;
  using Bytes = std::shared_ptr<const std::string>;
  // Opens the source and its video decoder; throws VideoError.
  explicit VideoDecoder(const std::string& url, Interrupt interrupted = {}, Bytes bytes = nullptr);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  const Info& info() const { return info_; }
  // The next frame into `out` (its buffer reused); false at the end. Throws VideoError.
  bool Next(Frame& out);
  // Back to the first frame. Throws VideoError.
  void Rewind();

  // The audio track of `url` as interleaved float stereo at `rate`; empty when it has none. Throws
  // VideoError.
  static std::vector<float> DecodeAudio(const std::string& url, int rate, Interrupt interrupted = {},
                                        Bytes bytes = nullptr);

 private:
  struct State;
  std::unique_ptr<State> s_;
  Info info_;
};

// Why FFmpeg's libraries cannot be used on this machine; empty when they can.
std::string VideoLibraryError();

}  // namespace Engine::Video
