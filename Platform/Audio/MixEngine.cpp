// The mixer: commands, the per-voice resampling mix, snapshots and the two clocks.
#include "Platform/Audio/MixEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Platform/Audio/SdlOutput.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"

namespace Engine::Audio::detail {

MixEngine& MixEngine::Instance() {
  // Never destroyed: groups and sources held by other statics release their slots here at exit, and an
  // open device may still call in.
  static MixEngine* engine = new MixEngine();
  return *engine;
}

MixEngine::MixEngine()
    : views_(kMaxVoices), ring_(std::make_unique<std::array<Command, kRing>>()),
      snaps_(std::make_unique<std::array<Snapshot, 3>>()), voices_(kMaxVoices) {
  // Room for each voice once, so List can append on the device's thread without allocating.
  active_.reserve(kMaxVoices);
  groupGain_.fill(1);
  groupPitch_.fill(1);
  freeGroups_.reserve(kMaxGroups);
  // Filled backwards so that pop_back hands out slot 0 first.
  for (int g = kMaxGroups - 1; g >= 0; --g) freeGroups_.push_back(g);
  // Unscaled time keeps the manual clock independent of the game's time scale.
  PlayerLoop::SetStep(PlayerLoop::Step::FrameStart, [this] { Frame(Time::unscaledDeltaTime()); });
}

// ---- configuration ---------------------------------------------------------------------------------

void MixEngine::UseDevice(std::string driver, int bufferFrames) {
  if (deviceOpen_) Shutdown();
  driver_ = std::move(driver);
  bufferFrames_ = std::clamp(bufferFrames, 64, 16384);
  // Set after Shutdown, which clears this flag. Clearing deviceFailed_ as well lets EnsureOutput
  // try again after an earlier failure.
  wantDevice_ = true;
  deviceFailed_ = false;
}

void MixEngine::UseManualClock() {
  if (deviceOpen_) Shutdown();
  wantDevice_ = false;
}

void MixEngine::Shutdown() {
  if (deviceOpen_) {
    CloseSdlOutput(device_);  // returns once the callback is done for good
    deviceOpen_ = false;
  }
  clock_ = Clock::Manual;
  wantDevice_ = false;
  deviceFailed_ = false;
  manualDebt_ = 0;
  // The main thread is the mixing side from now on: what the device had not applied is applied now.
  Flush();
  ApplyCommands();
  Publish();
  // Zero time mixes no sound, but it takes in the snapshot just published, so the views and the
  // retired slots are brought up to date at once.
  Frame(0);
}

void MixEngine::EnsureOutput() {
  // After one failure the device is not tried again until UseDevice or Shutdown clears the flag,
  // so the error is logged once and not on each Play.
  if (!wantDevice_ || deviceOpen_ || deviceFailed_) return;
  std::string error;
  auto callback = [](void* user, unsigned char* stream, int bytes) {
    // A stereo float frame is 8 bytes, so a buffer of 8192 bytes asks for 1024 frames.
    static_cast<MixEngine*>(user)->Render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
  };
  if (!OpenSdlOutput(driver_, bufferFrames_, kSampleRate, callback, this, device_, error)) {
    deviceFailed_ = true;
    Debug::LogError("Audio output unavailable, sound is mixed but not heard: " + error);
    return;
  }
  deviceOpen_ = true;
  // From here the callback is the mixing side, and Frame must no longer call Render. Frame runs on
  // this same main thread, so it cannot mix between the opening and this switch.
  clock_ = Clock::Device;
}

// ---- the command queue -----------------------------------------------------------------------------

MixEngine::Command MixEngine::Cmd(Command::Kind kind, int target) {
  Command c;
  c.kind = kind;
  c.target = target;
  return c;
}

void MixEngine::Send(Command c) {
  c.seq = nextSeq_++;
  // The view remembers the number of its voice's latest command, which Adopt compares with the
  // snapshot. Group commands are left out because their target is a group slot, not a voice.
  if (c.kind != Command::Group && c.kind != Command::FreeGroup) views_[static_cast<std::size_t>(c.target)].lastSeq = c.seq;
  // While older commands wait in pending_, a new one must queue behind them, or it would overtake
  // them through the ring.
  if (pending_.empty()) {
    std::size_t tail = ringTail_.load(std::memory_order_relaxed);
    // Head and tail keep counting up and are reduced modulo kRing only for indexing, so their
    // difference is the number of commands in the ring. The acquire makes sure the mixing side has
    // finished reading a slot before it is overwritten.
    if (tail - ringHead_.load(std::memory_order_acquire) < kRing) {
      (*ring_)[tail % kRing] = c;
      // The release store makes the command visible only once it is fully written.
      ringTail_.store(tail + 1, std::memory_order_release);
      return;
    }
  }
  pending_.push_back(c);  // kept in order until the ring has room again
}

void MixEngine::Flush() {
  std::size_t tail = ringTail_.load(std::memory_order_relaxed);
  std::size_t head = ringHead_.load(std::memory_order_acquire);
  while (!pending_.empty() && tail - head < kRing) {
    (*ring_)[tail % kRing] = pending_.front();
    pending_.pop_front();
    ++tail;
  }
  ringTail_.store(tail, std::memory_order_release);
}

// ---- voices and groups (main side) -----------------------------------------------------------------

int MixEngine::AllocVoice() {
  int v = -1;
  if (!freeVoices_.empty()) {
    v = freeVoices_.back();
    freeVoices_.pop_back();
  } else if (voiceHigh_ < kMaxVoices) {
    v = voiceHigh_++;
  } else {
    Debug::LogError("Audio: more than " + std::to_string(kMaxVoices) + " audio sources at once; this one stays silent");
    return -1;
  }
  // The mixing side goes on reporting the number of the slot's last command. If lastSeq were lost
  // here, Adopt would see a mismatch and ignore the voice until its next command.
  std::uint64_t seq = views_[static_cast<std::size_t>(v)].lastSeq;
  views_[static_cast<std::size_t>(v)] = VoiceView{};
  views_[static_cast<std::size_t>(v)].lastSeq = seq;  // the mixing side's voice was reset by that command
  return v;
}

void MixEngine::FreeVoice(int v) {
  if (v < 0) return;
  VoiceView& view = views_[static_cast<std::size_t>(v)];
  auto clip = std::move(view.clip);
  Send(Cmd(Command::FreeVoice, v));
  // The mixing side holds a raw clip pointer, so the clip and the slot wait in retired_ until a
  // snapshot shows that this command has been applied.
  retired_.push_back({view.lastSeq, std::move(clip), v, -1});
  std::uint64_t seq = view.lastSeq;
  view = VoiceView{};
  view.lastSeq = seq;
}

void MixEngine::SetClip(int v, std::shared_ptr<const Assets::AudioClip> clip) {
  VoiceView& view = views_[static_cast<std::size_t>(v)];
  Command c = Cmd(Command::Clip, v);
  // Only the raw pointer crosses the queue; ownership stays in the view, so the last reference is
  // not dropped on the device's thread.
  c.clip = clip.get();
  Send(c);
  // Send has just set lastSeq to this Clip command, after which the mixing side no longer reads
  // the old clip.
  if (view.clip) retired_.push_back({view.lastSeq, std::move(view.clip)});
  view.clip = std::move(clip);
  view.playing = view.paused = false;
  view.position = 0;
}

void MixEngine::Play(int v) {
  VoiceView& view = views_[static_cast<std::size_t>(v)];
  if (!view.clip) return;
  EnsureOutput();
  Send(Cmd(Command::Play, v));
  // The view changes at once, so isPlaying is true right after the call; older snapshots cannot
  // undo it because their number for this voice differs.
  view.playing = true;
  view.paused = false;
  view.position = 0;
}

void MixEngine::Pause(int v) {
  VoiceView& view = views_[static_cast<std::size_t>(v)];
  // Ignoring a stopped voice keeps the rule that a paused view is also a playing one, so Resume
  // need only test paused.
  if (!view.playing || view.paused) return;
  Send(Cmd(Command::Pause, v));
  view.paused = true;
}

void MixEngine::Resume(int v) {
  VoiceView& view = views_[static_cast<std::size_t>(v)];
  if (!view.paused) return;
  EnsureOutput();
  Send(Cmd(Command::Resume, v));
  view.paused = false;
}

void MixEngine::Stop(int v) {
  VoiceView& view = views_[static_cast<std::size_t>(v)];
  // Sent even if the view reads stopped, since a stopped voice may hold a position from Seek that
  // has to be rewound.
  Send(Cmd(Command::Stop, v));
  view.playing = view.paused = false;
  view.position = 0;
}

void MixEngine::Seek(int v, double frames) {
  VoiceView& view = views_[static_cast<std::size_t>(v)];
  double n = view.clip ? static_cast<double>(view.clip->samplesPerChannel()) : 0;
  // The upper limit is the largest double below n, so seeking to the very end still lands inside
  // the last sample frame. Without a clip, or with an empty one, the position is 0.
  frames = n > 0 ? std::clamp(frames, 0.0, std::nextafter(n, 0.0)) : 0;
  Command c = Cmd(Command::Seek, v);
  c.position = frames;
  Send(c);
  view.position = frames;
}

void MixEngine::SetParams(int v, const VoiceParams& params) {
  Command c = Cmd(Command::Params, v);
  c.params = params;
  Send(c);
  views_[static_cast<std::size_t>(v)].params = params;
}

int MixEngine::AllocGroup() {
  if (freeGroups_.empty()) {
    Debug::LogError("Audio: more than " + std::to_string(kMaxGroups) + " mixer groups in use; sources stay ungrouped");
    return -1;
  }
  int g = freeGroups_.back();
  freeGroups_.pop_back();
  return g;
}

void MixEngine::FreeGroup(int g) {
  if (g < 0) return;
  Command c = Cmd(Command::FreeGroup, g);
  Send(c);
  // Group commands leave no number in a view, so the one Send just used is taken from nextSeq_.
  retired_.push_back({nextSeq_ - 1, nullptr, -1, g});
}

void MixEngine::SetGroup(int g, float gain, float pitch) {
  if (g < 0) return;
  Command c = Cmd(Command::Group, g);
  c.gain = gain;
  c.pitch = pitch;
  Send(c);
}

// ---- the frame ------------------------------------------------------------------------------------

void MixEngine::Frame(double unscaledDelta) {
  Flush();
  if (clock_ == Clock::Manual) {
    manualDebt_ += std::max(0.0, unscaledDelta);
    // Only whole frames are mixed and the rest is carried over: 0.00003 s is 1.44 frames, so 1 is
    // mixed and 0.44 stays. The small addend keeps a product that rounds to just under a whole
    // number from losing a frame.
    auto frames = static_cast<long long>(std::floor(manualDebt_ * kSampleRate + 1e-6));
    // The addend can round up slightly past the debt, hence the floor at 0.
    manualDebt_ = std::max(0.0, manualDebt_ - static_cast<double>(frames) / kSampleRate);
    constexpr int kChunk = 1024;
    scratch_.resize(2 * kChunk);
    // Commands sent while the ring was full are handed over between chunks.
    do {
      int n = static_cast<int>(std::min<long long>(frames, kChunk));
      // With no frames due, Render still runs if commands are waiting, so a play or stop is
      // applied even in a frame of zero length.
      if (n > 0 || !pending_.empty() || ringTail_.load() != ringHead_.load()) {
        Render(scratch_.data(), n);
        Flush();
      }
      frames -= n;
    } while (frames > 0);
  }
  int r = ready_.load(std::memory_order_acquire);
  if (r & kFresh) {
    // Trades the snapshot read last for the newest one in a single step, so neither side waits or
    // touches the one the other is using. The mask removes the fresh flag; putting front_ back
    // without it marks that nothing new is waiting.
    front_ = ready_.exchange(front_, std::memory_order_acq_rel) & 3;
    Adopt((*snaps_)[static_cast<std::size_t>(front_)]);
  }
}

void MixEngine::Adopt(const Snapshot& s) {
  for (int v = 0; v < s.count; ++v) {
    VoiceView& view = views_[static_cast<std::size_t>(v)];
    const SnapVoice& sv = s.voices[static_cast<std::size_t>(v)];
    // For example, if Play was command 12 and the snapshot still shows 9 for this voice, the view
    // stays at playing from 0.
    if (view.lastSeq != sv.seq) continue;  // a command the mixing side has not seen yet holds
    view.position = sv.pos;
    view.playing = sv.state != 0;
    view.paused = sv.state == 2;
  }
  // Entries are added right after their command is sent, so they are in number order and the loop
  // can stop at the first one not yet applied. Popping drops the clip reference on the main
  // thread.
  while (!retired_.empty() && retired_.front().seq <= s.applied) {
    Retired& r = retired_.front();
    if (r.voice >= 0) freeVoices_.push_back(r.voice);
    if (r.group >= 0) freeGroups_.push_back(r.group);
    retired_.pop_front();
  }
}

// ---- mixing side -----------------------------------------------------------------------------------

void MixEngine::ApplyCommands() {
  std::size_t head = ringHead_.load(std::memory_order_relaxed);
  std::size_t tail = ringTail_.load(std::memory_order_acquire);
  for (; head != tail; ++head) Apply((*ring_)[head % kRing]);
  // Stored after the whole batch is applied, so the main thread cannot overwrite a command that is
  // still being read.
  ringHead_.store(head, std::memory_order_release);
}

void MixEngine::List(int v) {
  Voice& voice = voices_[static_cast<std::size_t>(v)];
  // The flag keeps a voice in active_ at most once; a second entry would mix it twice per block
  // and could outgrow the reserved space.
  if (!voice.listed) {
    voice.listed = true;
    active_.push_back(v);
  }
}

void MixEngine::Apply(const Command& c) {
  applied_ = c.seq;
  if (c.kind == Command::Group || c.kind == Command::FreeGroup) {
    auto g = static_cast<std::size_t>(c.target);
    // A freed slot goes back to 1, so its next owner does not start from the old gain.
    groupGain_[g] = c.kind == Command::Group ? c.gain : 1.0f;
    groupPitch_[g] = c.kind == Command::Group ? c.pitch : 1.0f;
    return;
  }
  Voice& v = voices_[static_cast<std::size_t>(c.target)];
  // Publish reports voices up to this mark, so it has to cover each voice that has received a
  // command.
  mixHigh_ = std::max(mixHigh_, c.target + 1);
  v.seq = c.seq;
  switch (c.kind) {
    case Command::Clip:
      v.clip = c.clip;
      v.pos = 0;
      v.playing = v.paused = false;
      break;
    case Command::Play:
      if (!v.clip) break;
      v.pos = 0;
      v.playing = true;
      v.paused = false;
      List(c.target);
      break;
    case Command::Pause:
      // playing stays true while paused. The next Render drops the voice from active_, which is
      // why Resume lists it again.
      if (v.playing) v.paused = true;
      break;
    case Command::Resume:
      if (v.paused) {
        v.paused = false;
        List(c.target);
      }
      break;
    case Command::Stop:
      v.playing = v.paused = false;
      v.pos = 0;
      break;
    case Command::Seek: v.pos = c.position; break;
    case Command::Params: v.params = c.params; break;
    case Command::FreeVoice: {
      bool listed = v.listed;
      v = Voice{};
      v.listed = listed;  // still in the active list until the next mix drops it
      v.seq = c.seq;
      break;
    }
    default: break;
  }
}

// Adds one voice to out. pos is a fractional position in the clip's sample frames and step is how
// far it moves per output frame; what a one-shot does not fill stays as Render left it.
void MixEngine::MixVoice(Voice& v, float* out, int frames) {
  const Assets::AudioClip& clip = *v.clip;
  const int ch = clip.channels();
  const auto n = static_cast<std::int64_t>(clip.samplesPerChannel());
  if (ch <= 0 || n <= 0 || clip.frequency() <= 0) {
    v.playing = false;
    v.pos = 0;
    return;
  }
  const float* s = clip.samples().data();
  const int g = v.params.group;
  const float groupGain = g >= 0 ? groupGain_[static_cast<std::size_t>(g)] : 1.0f;
  const float groupPitch = g >= 0 ? groupPitch_[static_cast<std::size_t>(g)] : 1.0f;
  // A 44100 Hz clip at pitch 1 moves 0.91875 source frames per output frame, and at pitch 2 it
  // moves 1.8375.
  const double step = static_cast<double>(clip.frequency()) / kSampleRate * v.params.pitch * groupPitch;
  if (!(step > 0)) return;  // pitch 0 holds the position and sounds nothing
  const float vol = v.params.volume * groupGain;
  const float pan = std::clamp(v.params.pan, -1.0f, 1.0f);
  // The pan only lowers the opposite side: 0 leaves both at full, 0.5 gives left 0.5 and right 1,
  // and -1 gives left 1 and right 0.
  const float gl = vol * std::min(1.0f, 1.0f - pan), gr = vol * std::min(1.0f, 1.0f + pan);
  // A mono clip feeds its one channel to both sides; channels beyond the second are not heard.
  const int c1 = ch > 1 ? 1 : 0;
  const bool loop = v.params.loop;
  double pos = v.pos;
  int i = 0;
  while (i < frames) {
    if (pos >= static_cast<double>(n)) {
      if (!loop) break;
      // Keeps the overshoot so that loops do not drift: in a clip of 100 frames, 100.6 wraps to
      // 0.6.
      pos = std::fmod(pos, static_cast<double>(n));
    }
    const int left = frames - i;
    // Counts the output frames until the clip's end, so the inner loops need no end test. With n
    // 100, pos 98.5 and step 0.5 it is 3: 98.5, 99 and 99.5. The clamp to at least 1 guarantees
    // progress.
    auto k = static_cast<std::int64_t>(std::ceil((static_cast<double>(n) - pos) / step));
    k = std::clamp<std::int64_t>(k, 1, left);
    float* o = out + 2 * i;
    if (step == 1.0 && pos == std::floor(pos)) {
      // Same rate, pitch 1: a straight copy with the channel gains.
      const float* src = s + static_cast<std::int64_t>(pos) * ch;
      for (std::int64_t j = 0; j < k; ++j) {
        o[2 * j] += src[j * ch] * gl;
        o[2 * j + 1] += src[j * ch + c1] * gr;
      }
      pos += static_cast<double>(k);
    } else {
      for (std::int64_t j = 0; j < k; ++j) {
        // Adding up step can round to n or beyond, so the index is held to the last frame.
        auto p = std::min(static_cast<std::int64_t>(pos), n - 1);
        const float f = static_cast<float>(pos - static_cast<double>(p));
        // Past the last frame, a loop blends towards frame 0 to join its ends, while a one-shot
        // holds its last value.
        const std::int64_t q = p + 1 < n ? p + 1 : (loop ? 0 : p);
        const float* a = s + p * ch;
        const float* b = s + q * ch;
        o[2 * j] += (a[0] + (b[0] - a[0]) * f) * gl;
        o[2 * j + 1] += (a[c1] + (b[c1] - a[c1]) * f) * gr;
        pos += step;
      }
    }
    i += static_cast<int>(k);
  }
  if (!loop && pos >= static_cast<double>(n)) {  // a one-shot stops at its end, at position 0
    v.playing = false;
    pos = 0;
  }
  v.pos = pos;
}

void MixEngine::Render(float* out, int frames) {
  // Commands are applied before mixing, so they take effect at the start of a block.
  ApplyCommands();
  // The buffer must start silent because MixVoice adds to what is there.
  if (frames > 0) std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
  std::size_t keep = 0;
  for (std::size_t i = 0; i < active_.size(); ++i) {
    Voice& v = voices_[static_cast<std::size_t>(active_[i])];
    if (v.playing && !v.paused && v.clip && frames > 0) MixVoice(v, out, frames);
    // Tested again because MixVoice may have just ended a one-shot. Kept entries move down to
    // keep, which never passes i, so no unread entry is overwritten.
    if (v.playing && !v.paused && v.clip) active_[keep++] = active_[i];
    else v.listed = false;
  }
  active_.resize(keep);
  framesMixed_.fetch_add(static_cast<std::uint64_t>(std::max(frames, 0)), std::memory_order_relaxed);
  Publish();
  if (postMix_ && frames > 0) postMix_(out, frames);
}

void MixEngine::Publish() {
  // back_ belongs to the mixing side alone until the exchange below. A snapshot may be replaced
  // before the main thread reads it, so each one carries the full state and not just changes.
  Snapshot& s = (*snaps_)[static_cast<std::size_t>(back_)];
  s.applied = applied_;
  s.count = mixHigh_;
  for (int v = 0; v < mixHigh_; ++v) {
    const Voice& voice = voices_[static_cast<std::size_t>(v)];
    SnapVoice& sv = s.voices[static_cast<std::size_t>(v)];
    sv.pos = voice.pos;
    sv.state = !voice.playing ? 0 : voice.paused ? 2 : 1;
    sv.seq = voice.seq;
  }
  // Offers this snapshot as the newest and takes back whichever one was in ready_, read or not, to
  // be filled next time.
  back_ = ready_.exchange(back_ | kFresh, std::memory_order_acq_rel) & 3;
}

}  // namespace Engine::Audio::detail
