// Mixing 32 looping 48 kHz clips with per-channel volume and pan at pitch 1 into 48 kHz float stereo:
// our mixer against SDL2_mixer (32 channels, Mix_Volume, Mix_SetPanning) on the same WAV files, in the
// same run and buffer size, both through SDL's disk driver into the null device with no delay between
// buffers. Each figure is the wall time from the first callback to the one that completes 600 s of
// output, median of 5 rounds that alternate the two; ours at pitch 1.5 is printed beside them.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Assets/AudioClip.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Audio/AudioSource.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kChannels = 32;
constexpr int kRate = 48000;
constexpr int kBuffer = 1024;
constexpr std::uint64_t kTarget = 600ull * kRate;  // frames of output a round mixes
constexpr int kRounds = 5;

// A 16-bit mono WAV of a 2-second tone.
void WriteWav(const fs::path& path, double frequency) {
  const int frames = 2 * kRate;
  std::string out = "RIFF";
  auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF); };
  auto u16 = [&](std::uint16_t v) { out += static_cast<char>(v & 0xFF); out += static_cast<char>(v >> 8); };
  u32(36 + frames * 2);
  out += "WAVEfmt ";
  u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
  out += "data";
  u32(frames * 2);
  for (int i = 0; i < frames; ++i) u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(12000 * std::sin(2 * M_PI * frequency * i / kRate))));
  std::ofstream(path, std::ios::binary) << out;
}

float Volume(int i) { return 0.2f + 0.02f * static_cast<float>(i); }
float Pan(int i) { return -1.0f + 2.0f * static_cast<float>(i) / (kChannels - 1); }

struct Timing {
  std::atomic<std::uint64_t> frames{0};
  std::atomic<bool> done{false};
  Clock::time_point first, last;
  void Block(int n) {
    std::uint64_t before = frames.fetch_add(static_cast<std::uint64_t>(n));
    if (before == 0) first = Clock::now();
    if (before < kTarget && before + static_cast<std::uint64_t>(n) >= kTarget) {
      last = Clock::now();
      done = true;
    }
  }
  double Seconds() const { return std::chrono::duration<double>(last - first).count(); }
};

void WaitFor(const Timing& t) {
  while (!t.done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

double Ours(const std::vector<std::string>& files, float pitch) {
  Engine::PlayerLoop loop;
  std::vector<std::shared_ptr<Engine::Assets::AudioClip>> clips;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    clips.push_back(Engine::Assets::AudioClip::FromBytes(f, std::string(std::istreambuf_iterator<char>(in), {})));
  }
  Timing timing;
  Engine::Audio::AudioOutput::SetPostMix([&](const float*, int n) { timing.Block(n); });
  Engine::Audio::AudioOutput::UseDevice("disk", kBuffer);
  std::vector<Engine::GameObject*> objects;
  for (int i = 0; i < kChannels; ++i) {
    auto& go = Engine::GameObject::Create("voice");
    auto& src = go.AddComponent<Engine::AudioSource>();
    src.SetClip(clips[static_cast<std::size_t>(i)]);
    src.SetLoop(true);
    src.SetVolume(Volume(i));
    src.SetPanStereo(Pan(i));
    src.SetPitch(pitch);
    objects.push_back(&go);
  }
  for (auto* go : objects) go->GetComponent<Engine::AudioSource>()->Play();
  WaitFor(timing);
  Engine::Audio::AudioOutput::Shutdown();
  Engine::Audio::AudioOutput::SetPostMix(nullptr);
  for (auto* go : objects) Engine::Object::DestroyImmediate(go);
  loop.RunFrame(0);  // hands the voices back
  Engine::PlayerLoop::ResetEngine();
  return timing.Seconds();
}

double Peer(const std::vector<std::string>& files) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "SDL audio: %s\n", SDL_GetError());
    std::exit(1);
  }
  if (Mix_OpenAudio(kRate, AUDIO_F32SYS, 2, kBuffer) != 0) {
    std::fprintf(stderr, "Mix_OpenAudio: %s\n", Mix_GetError());
    std::exit(1);
  }
  Mix_AllocateChannels(kChannels);
  std::vector<Mix_Chunk*> chunks;
  for (const auto& f : files) {
    Mix_Chunk* c = Mix_LoadWAV(f.c_str());
    if (!c) {
      std::fprintf(stderr, "Mix_LoadWAV: %s\n", Mix_GetError());
      std::exit(1);
    }
    chunks.push_back(c);
  }
  static Timing* current = nullptr;
  Timing timing;
  current = &timing;
  Mix_SetPostMix([](void*, Uint8*, int bytes) { current->Block(bytes / static_cast<int>(2 * sizeof(float))); }, nullptr);
  for (int i = 0; i < kChannels; ++i) {
    Mix_Volume(i, static_cast<int>(std::lround(Volume(i) * MIX_MAX_VOLUME)));
    float pan = Pan(i);
    Mix_SetPanning(i, static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 - pan))),
                   static_cast<Uint8>(std::lround(255 * std::min(1.0f, 1 + pan))));
    Mix_PlayChannel(i, chunks[static_cast<std::size_t>(i)], -1);
  }
  WaitFor(timing);
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HaltChannel(-1);
  for (auto* c : chunks) Mix_FreeChunk(c);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return timing.Seconds();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "lumeko-audio-bench";
  fs::create_directories(dir);
  std::vector<std::string> files;
  for (int i = 0; i < kChannels; ++i) {
    fs::path f = dir / ("tone" + std::to_string(i) + ".wav");
    WriteWav(f, 220.0 * std::pow(2.0, i / 12.0));
    files.push_back(f.string());
  }
  // The environment wins over hints in SDL: both sides get the disk driver into the null device.
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
  ::setenv("SDL_DISKAUDIODELAY", "0", 1);
  std::vector<double> ours, peer;
  for (int r = 0; r < kRounds; ++r) {
    // Alternate who goes first, so a burst of load on the machine does not land on one side.
    if (r % 2 == 0) {
      ours.push_back(Ours(files, 1.0f));
      peer.push_back(Peer(files));
    } else {
      peer.push_back(Peer(files));
      ours.push_back(Ours(files, 1.0f));
    }
    std::printf("round %d: ours %.3f s, SDL2_mixer %.3f s\n", r + 1, ours.back(), peer.back());
  }
  double pitched = Ours(files, 1.5f);
  double o = Median(ours), p = Median(peer);
  std::printf("32 looping clips, per-channel volume and pan, 600 s of 48 kHz float stereo output, %d-frame buffers:\n", kBuffer);
  std::printf("  ours       pitch 1:   %.3f s (median of %d; %.0fx real time)\n", o, kRounds, 600 / o);
  std::printf("  SDL2_mixer pitch 1:   %.3f s (median of %d; %.0fx real time)\n", p, kRounds, 600 / p);
  std::printf("  ours       pitch 1.5: %.3f s (one round; linear resampling)\n", pitched);
  std::printf("RATIO mix_vs_sdl_mixer %.3f\n", o / p);
  return 0;
}
