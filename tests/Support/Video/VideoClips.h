// Test clips made by FFmpeg's command line at test time, and FFmpeg's own decoding of them to raw RGBA
// (the peer our frames are compared with).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/Support/Files/Files.h"

namespace Lumeko::Testing {

inline std::string Quoted(const std::string& s) { return "'" + s + "'"; }

inline void Ffmpeg(const std::string& args) {
  auto r = Tests::RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y " + args + " 2>&1");
  ASSERT_EQ(r.exitCode, 0) << "ffmpeg " << args << "\n" << r.out;
}

// A test pattern with a frame counter drawn in it and a 440 Hz tone: H.264 and AAC in MP4, the index at
// the front (so a damaged tail still opens).
inline void MakePatternClip(const std::string& path, int width, int height, int rate, double seconds) {
  Ffmpeg("-f lavfi -i testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) +
         ":rate=" + std::to_string(rate) + ":duration=" + std::to_string(seconds) +
         " -f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) +
         " -c:v libx264 -pix_fmt yuv420p -g 10 -c:a aac -shortest -movflags +faststart " + Quoted(path));
}

// FFmpeg's frames of `path` as RGBA, every decoded frame once.
inline std::vector<std::vector<std::uint8_t>> FfmpegFrames(const std::string& path, int width, int height) {
  Tests::TempDir dir("lumeko-video-ref");
  std::string raw = dir / "frames.rgba";
  Ffmpeg("-i " + Quoted(path) + " -fps_mode passthrough -f rawvideo -pix_fmt rgba " + Quoted(raw));
  auto bytes = Tests::ReadFile(raw);
  const std::size_t size = static_cast<std::size_t>(width) * height * 4;
  std::vector<std::vector<std::uint8_t>> frames;
  for (std::size_t at = 0; at + size <= bytes.size(); at += size)
    frames.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + size));
  return frames;
}

// The largest difference of one channel between two pictures (255 when their sizes differ).
inline int MaxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return 255;
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
  return worst;
}

}  // namespace Lumeko::Testing
