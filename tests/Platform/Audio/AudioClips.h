// Audio clips for the mixer tests, made in memory as float WAV files and decoded the usual way.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Assets/AudioClip.h"

namespace Lumeko::Testing {

// Builds WAV bytes in memory and hands them to AudioClip::FromBytes, so tests get clips with
// exactly known samples and no files on disk. ConstantClip calls MonoClip, which samples a
// function and wraps the result with FloatWav.
inline std::string FloatWav(const std::vector<float>& interleaved, int channels, int rate) {
  // Both helpers write the low byte first, as WAV requires.
  auto u32 = [](std::string& s, std::uint32_t v) { for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF); };
  auto u16 = [](std::string& s, std::uint16_t v) { s += static_cast<char>(v & 0xFF); s += static_cast<char>(v >> 8); };
  std::string data(interleaved.size() * 4, '\0');
  std::memcpy(data.data(), interleaved.data(), data.size());
  std::string w = "RIFF";
  // RIFF counts what follows this field: 4 bytes of "WAVE", 24 of the fmt chunk, 8 of the data
  // header, then the samples. 800 mono samples take 3200 bytes, so 3236 is written.
  u32(w, static_cast<std::uint32_t>(36 + data.size()));
  w += "WAVEfmt ";
  u32(w, 16);
  u16(w, 3);  // IEEE float
  u16(w, static_cast<std::uint16_t>(channels));
  u32(w, static_cast<std::uint32_t>(rate));
  u32(w, static_cast<std::uint32_t>(rate * channels * 4));
  u16(w, static_cast<std::uint16_t>(channels * 4));
  u16(w, 32);
  w += "data";
  u32(w, static_cast<std::uint32_t>(data.size()));
  return w + data;
}

// A mono clip of `frames` samples at `rate`, sample i = f(i).
inline std::shared_ptr<Engine::Assets::AudioClip> MonoClip(const std::string& name, int frames, int rate,
                                                           const std::function<float(int)>& f) {
  std::vector<float> s(static_cast<std::size_t>(frames));
  for (int i = 0; i < frames; ++i) s[static_cast<std::size_t>(i)] = f(i);
  return Engine::Assets::AudioClip::FromBytes(name, FloatWav(s, 1, rate));
}

inline std::shared_ptr<Engine::Assets::AudioClip> ConstantClip(const std::string& name, double seconds, float value = 0.5f,
                                                               int rate = 48000) {
  // The product is truncated to whole frames: 0.25 s at 48000 gives 12000.
  return MonoClip(name, static_cast<int>(seconds * rate), rate, [value](int) { return value; });
}

}  // namespace Lumeko::Testing
