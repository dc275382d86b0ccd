// Where mixed sound goes, and which clock moves the audio sources. Main-thread only.
//
// Every source is mixed by our own mixer into float stereo at 48 kHz. With the device clock, SDL2's
// output (opened by the first sound, through Platform/SharedLibrary) pulls the mix on its own thread
// and the main thread reads positions and states once a frame. With the manual clock there is no
// device: each frame the main thread mixes unscaled delta x 48000 frames itself, so positions advance
// by exactly delta x pitch (tests). A device that cannot be opened is logged once and the manual clock
// runs instead, so playback state keeps moving.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Engine::Audio {

class AudioOutput {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr int kChannels = 2;

  // The device clock on SDL's `driver` ("disk", "dummy", ...; empty: SDL_AUDIODRIVER or SDL's default
  // device), buffers of `bufferFrames`. Takes effect at the next sound.
  static void UseDevice(std::string driver, int bufferFrames = 1024);
  // The manual clock (the state at start).
  static void UseManualClock();
  static bool DeviceOpen();
  // Closes the device (SDL's disk driver has written its file when this returns); the manual clock runs
  // until the next UseDevice.
  static void Shutdown();

  // Sees every mixed block (interleaved stereo), on the thread that mixed it. Set it before the first
  // sound and clear it after Shutdown.
  static void SetPostMix(std::function<void(const float* interleaved, int frames)> hook);
  // Frames mixed since the process started (any thread).
  static std::uint64_t FramesMixed();
};

}  // namespace Engine::Audio
