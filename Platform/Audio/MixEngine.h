// The mixer behind every audio source (internal to Platform/Audio): voices and group gains, the command
// queue from the main thread, the mix itself and the snapshot the main thread reads back.
//
// Invariants:
//  - Two sides. The main side (every public call but Render) runs on the main thread only; the mixing
//    side (Render) runs on the output's thread, or on the main thread with the manual clock. They share
//    only a single-producer ring of commands and a triple-buffered snapshot, both lock-free: the mixing
//    side never waits.
//  - The main side applies its own commands to its view at once (a play reads as playing at 0). A voice
//    takes the snapshot's position and state again only once the mixing side has applied that voice's
//    last command, so a snapshot taken before a command never undoes it.
//  - The mixing side holds clips by plain pointer; the main side keeps each clip alive until a snapshot
//    shows that every command naming it, and the change that dropped it, were applied. Voice and group
//    slots are reused only after their release was applied the same way.
//  - Nothing on the mixing side allocates or frees memory.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Assets/AudioClip.h"

namespace Engine::Audio::detail {

constexpr int kSampleRate = 48000;
constexpr int kMaxVoices = 1024;
constexpr int kMaxGroups = 256;

struct VoiceParams {
  float volume = 1, pitch = 1, pan = 0;
  bool loop = false;
  int group = -1;  // a group slot, -1 for none
};

// What the main thread reads of a voice: its own commands applied at once, else the last snapshot.
struct VoiceView {
  std::shared_ptr<const Assets::AudioClip> clip;
  VoiceParams params;
  double position = 0;  // in clip frames
  bool playing = false, paused = false;
  std::uint64_t lastSeq = 0;
};

class MixEngine {
 public:
  static MixEngine& Instance();

  // ---- configuration (main thread) ----
  enum class Clock { Manual, Device };
  void UseDevice(std::string driver, int bufferFrames);
  void UseManualClock();
  // Closes the device (waiting for its callback to return) and goes on with the manual clock.
  void Shutdown();
  bool DeviceOpen() const { return deviceOpen_; }
  void SetPostMix(std::function<void(const float*, int)> hook) { postMix_ = std::move(hook); }

  // ---- voices (main thread) ----
  int AllocVoice();  // -1 (logged) when every slot is taken
  void FreeVoice(int v);
  void SetClip(int v, std::shared_ptr<const Assets::AudioClip> clip);
  void Play(int v);
  void Pause(int v);
  void Resume(int v);
  void Stop(int v);
  void Seek(int v, double frames);
  void SetParams(int v, const VoiceParams& params);
  const VoiceView& View(int v) const { return views_[static_cast<std::size_t>(v)]; }

  // ---- groups (main thread) ----
  int AllocGroup();  // -1 (logged) when every slot is taken
  void FreeGroup(int g);
  void SetGroup(int g, float gain, float pitch);

  // Once a frame on the main thread: hands queued commands over, then reads the latest snapshot (device)
  // or mixes `unscaledDelta` seconds of output itself (manual clock).
  void Frame(double unscaledDelta);

  // ---- mixing side ----
  // Mixes `frames` stereo frames into `out` (overwritten).
  void Render(float* out, int frames);
  // Frames mixed since the output started (any thread).
  std::uint64_t FramesMixed() const { return framesMixed_.load(std::memory_order_relaxed); }

 private:
  MixEngine();
  struct Command {
    enum Kind : std::uint8_t { Clip, Play, Pause, Resume, Stop, Seek, Params, Group, FreeVoice, FreeGroup } kind = Clip;
    std::int32_t target = 0;
    std::uint64_t seq = 0;
    const Assets::AudioClip* clip = nullptr;
    double position = 0;
    VoiceParams params;
    float gain = 1, pitch = 1;
  };
  struct Voice {  // mixing side
    const Assets::AudioClip* clip = nullptr;
    double pos = 0;
    VoiceParams params;
    bool playing = false, paused = false, listed = false;
    std::uint64_t seq = 0;
  };
  struct SnapVoice {
    double pos = 0;
    std::uint8_t state = 0;  // 0 stopped, 1 playing, 2 paused
    std::uint64_t seq = 0;
  };
  struct Snapshot {
    std::uint64_t applied = 0;  // every command up to this sequence number was applied
    int count = 0;              // voices [0, count) are written
    std::array<SnapVoice, kMaxVoices> voices;
  };

  static Command Cmd(Command::Kind kind, int target);
  void Send(Command c);
  void Flush();
  void EnsureOutput();
  void Adopt(const Snapshot& s);
  // Mixing side.
  void ApplyCommands();
  void Apply(const Command& c);
  void MixVoice(Voice& v, float* out, int frames);
  void Publish();
  void List(int v);

  // Main side.
  Clock clock_ = Clock::Manual;
  std::string driver_;
  int bufferFrames_ = 1024;
  bool wantDevice_ = false, deviceOpen_ = false, deviceFailed_ = false;
  std::uint32_t device_ = 0;
  std::vector<VoiceView> views_;
  std::vector<int> freeVoices_, freeGroups_;
  int voiceHigh_ = 0;  // voices [0, voiceHigh_) were ever handed out
  std::uint64_t nextSeq_ = 1;
  std::deque<Command> pending_;  // commands the ring had no room for, in order
  struct Retired {
    std::uint64_t seq;
    std::shared_ptr<const Assets::AudioClip> clip;
    int voice = -1, group = -1;  // slots that become free with it
  };
  std::deque<Retired> retired_;
  double manualDebt_ = 0;  // manual clock: seconds not yet mixed
  std::vector<float> scratch_;
  std::function<void(const float*, int)> postMix_;

  // Shared: the command ring (main produces, mixing side consumes) and the snapshots.
  static constexpr std::size_t kRing = 4096;
  std::unique_ptr<std::array<Command, kRing>> ring_;
  std::atomic<std::size_t> ringHead_{0}, ringTail_{0};
  std::unique_ptr<std::array<Snapshot, 3>> snaps_;
  std::atomic<int> ready_{1};  // the newest snapshot's slot, with kFresh while unread
  int back_ = 0, front_ = 2;   // the writer's and the reader's slots
  static constexpr int kFresh = 4;
  std::atomic<std::uint64_t> framesMixed_{0};

  // Mixing side.
  std::vector<Voice> voices_;
  std::vector<int> active_;
  std::array<float, kMaxGroups> groupGain_{}, groupPitch_{};
  std::uint64_t applied_ = 0;
  int mixHigh_ = 0;
};

}  // namespace Engine::Audio::detail
