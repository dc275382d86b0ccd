// Decoding a 720p H.264 clip (10 s at 30 frames a second) to RGBA frames: our decoder against FFmpeg's
// command line decoding the same clip to raw RGBA into its null muxer, in the same run. Each figure is
// the wall time of one whole decode (for FFmpeg, of the whole process), median of 5 rounds that alternate
// the two. Ends with "RATIO video_decode_vs_ffmpeg <their time over ours>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Video/VideoDecoder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRounds = 5;
constexpr int kFrames = 300;

int Shell(const std::string& command) { return std::system(command.c_str()); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ours(const std::string& clip) {
  auto start = Clock::now();
  Engine::Video::VideoDecoder decoder(clip);
  Engine::Video::VideoDecoder::Frame frame;
  int n = 0;
  unsigned sum = 0;
  while (decoder.Next(frame)) {
    ++n;
    sum += frame.rgba[frame.rgba.size() / 2];
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (n != kFrames) {
    std::fprintf(stderr, "video_bench: decoded %d frames of %d\n", n, kFrames);
    std::exit(1);
  }
  if (sum == 1) std::puts("");  // keeps the pixels read
  return seconds;
}

double Theirs(const std::string& clip) {
  auto start = Clock::now();
  if (Shell("ffmpeg -nostdin -v error -i '" + clip + "' -c:v rawvideo -pix_fmt rgba -f null -") != 0) {
    std::fprintf(stderr, "video_bench: ffmpeg failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? argv[1] : "video-bench";
  fs::create_directories(dir);
  std::string clip = (dir / "clip720p.mp4").string();
  if (!fs::exists(clip) &&
      Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=10 -c:v libx264 "
            "-preset veryfast -pix_fmt yuv420p '" +
            clip + "'") != 0) {
    std::fprintf(stderr, "video_bench: cannot make the clip\n");
    return 1;
  }
  std::vector<double> ours, theirs;
  for (int r = 0; r < kRounds; ++r) {
    ours.push_back(Ours(clip));
    theirs.push_back(Theirs(clip));
  }
  double o = Median(ours), t = Median(theirs);
  std::printf("ours   %.3f s  (%.0f frames/s)\n", o, kFrames / o);
  std::printf("ffmpeg %.3f s  (%.0f frames/s)\n", t, kFrames / t);
  std::printf("RATIO video_decode_vs_ffmpeg %.3f\n", t / o);
  return 0;
}
