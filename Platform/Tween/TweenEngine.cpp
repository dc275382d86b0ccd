// Tween records in slots with generations, the per-frame tick, sequences and kill by id.
#include "Platform/Tween/TweenEngine.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <limits>
#include <optional>
#include <vector>

#include "Platform/Async/MainLoop.h"
#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"

namespace Engine::Tweening {

// Expects unit quaternions, whose dot product is then the cosine of the angle between them. With
// dot = 0 and t = 0.5, both weights are sin(45°) / 1, about 0.707.
Quaternion detail::Slerp(Quaternion a, Quaternion b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation, so flipping one end makes the turn take the shorter way.
  if (dot < 0) { b = {-b.x, -b.y, -b.z, -b.w}; dot = -dot; }
  float wa = 1 - t, wb = t;
  // Near-equal rotations keep the linear weights, since sin(theta) goes to 0 there and would blow
  // up the division. It also keeps a dot rounded above 1 away from acos.
  if (dot < 0.9995f) {
    float theta = std::acos(dot), s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  Quaternion q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Linear weights shorten the result slightly, so it is brought back to unit length; a zero
  // length gives the identity instead of a division by zero.
  return n > 0 ? Quaternion{q.x / n, q.y / n, q.z / n, q.w / n} : Quaternion::identity();
}

namespace {

// An entry on a sequence's timeline, with `at` in seconds from the sequence's start after its
// delay. The child is held by index and generation, so one killed separately is simply skipped.
struct Item {
  float at = 0;
  std::uint32_t child = 0;  // slot index of a nested tween, 0 for a callback
  std::uint32_t childGen = 0;
  std::function<void()> callback;
  // Set once the callback has run in the current pass; cleared when the sequence loops or
  // restarts.
  bool fired = false;
};

struct Record {
  std::uint32_t gen = 0;
  bool live = false;
  TweenType type = TweenType::Tweener;
  std::optional<std::string> sid;
  std::optional<int> iid;
  // `elapsed` covers the current loop only, and the wait before the first loop is counted apart in
  // `delayElapsed`. A sequence's duration grows as items are added.
  float duration = 0, delay = 0, elapsed = 0, delayElapsed = 0;
  int loops = 1, completedLoops = 0;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  bool playing = true, autoKill = true, independent = false, complete = false, started = false;
  // Set when a sequence takes the tween over. The tick, the kill searches and the totals then pass
  // it by, and the parent moves it.
  bool nested = false;
  std::function<void()> onStart, onComplete, onUpdate, onKill;
  // Reads the start value when the tween first moves, not when it is created, so a later item in a
  // sequence starts from where earlier ones left the value.
  std::function<void()> captureStart;
  // Takes the eased progress, the number of whole changes already added by incremental loops, and
  // a flag asking for the exact end value instead of the eased one.
  std::function<void(float, int, bool)> apply;
  std::vector<Item> items;  // sequences
  // Start of the last appended item, which is where Join places its tween.
  float lastItemAt = 0;
  std::uint64_t link = 0;  // instance id of the object the tween dies with, 0 for none
};

struct State {
  std::deque<Record> slots = std::deque<Record>(1);  // slot 0 unused; a deque keeps references stable
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::uint32_t> pendingFree;  // freed after the tick that killed them
  std::uint32_t nextGen = 1;
  // A depth rather than a flag, because a callback may call Update again from within a tick.
  int ticking = 0;
  bool scheduled = false;
  TweenSettings settings;
};

// Never destroyed: a tick callback still queued in the main loop at exit may touch it.
State& S() {
  static State* s = new State;
  return *s;
}

// An exception is logged and goes no further, so one failing callback does not stop the other
// tweens of the tick. An empty function is accepted and does nothing.
void Guarded(std::function<void()> fn) {  // a copy: the callback may kill its own tween
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& e) {
    Debug::LogException(e);
  } catch (...) {
    Debug::LogException(std::current_exception());
  }
}

// The gate for each handle: a default handle has index 0, and a handle to a reused slot carries an
// older generation, so both give null. Look the record up again after running a callback, since it
// may have been killed meanwhile.
Record* Find(std::uint32_t index, std::uint32_t gen) {
  auto& s = S();
  if (index == 0 || index >= s.slots.size()) return nullptr;
  Record& r = s.slots[index];
  return r.live && r.gen == gen ? &r : nullptr;
}

void EnsureScheduled();

// Re-arms itself each frame while tweens exist; a main-loop reset drops the callback, and the guard's
// destructor then clears the flag so the next tween arms a new one.
struct TickGuard {
  bool ran = false;
  ~TickGuard() {
    if (!ran) S().scheduled = false;
  }
};

void Tick() {
  TweenEngine::Update(Time::deltaTime(), Time::unscaledDeltaTime());
}

void EnsureScheduled() {
  auto& s = S();
  if (s.scheduled) return;
  s.scheduled = true;
  auto guard = std::make_shared<TickGuard>();
  Async::MainLoop::Instance().Schedule(Async::FramePhase::Update, [guard] {
    // Marks the guard before anything else. Otherwise its destructor, which runs after this call,
    // would clear the flag that re-arming has just set.
    guard->ran = true;
    // Cleared before the tick, so that the call below, or a tween created in a callback, can arm
    // the next frame. Whichever comes first sets the flag and the other does nothing.
    S().scheduled = false;
    Tick();
    if (TweenEngine::TotalActiveTweens() > 0) EnsureScheduled();
  });
}

std::uint32_t Allocate(TweenType type) {
  auto& s = S();
  std::uint32_t index;
  if (!s.freeSlots.empty()) {
    index = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(s.slots.size());
    s.slots.emplace_back();
  }
  Record& r = s.slots[index];
  // Wipes what the slot's former tween left behind; the new generation on the next line is what
  // makes that tween's old handles dead.
  r = Record{};
  r.gen = s.nextGen++;
  r.live = true;
  r.type = type;
  r.ease = s.settings.defaultEaseType;
  r.autoKill = s.settings.defaultAutoKill;
  r.loopType = s.settings.defaultLoopType;
  r.independent = s.settings.defaultTimeScaleIndependent;
  EnsureScheduled();
  return index;
}

// The handle is dead from here on, and dropping the functions lets go of what they captured.
// onKill is not touched, since KillIndex has already moved it out.
void Release(std::uint32_t index) {
  auto& s = S();
  Record& r = s.slots[index];
  r.live = false;
  r.captureStart = nullptr;
  r.apply = nullptr;
  r.onStart = r.onComplete = r.onUpdate = nullptr;
  r.items.clear();
  // During a tick the slot is held back, so a tween created by a callback cannot take an index
  // that the tick is still working with.
  if (s.ticking) s.pendingFree.push_back(index);
  else s.freeSlots.push_back(index);
}

float LoopDuration(const Record& r) { return r.duration; }

// The delay counts once, not per loop: delay 1, duration 2 and 3 loops give 7 seconds.
float FullDuration(const Record& r) {
  if (r.loops < 0) return std::numeric_limits<float>::infinity();
  return r.delay + r.duration * static_cast<float>(std::max(1, r.loops));
}

void KillIndex(std::uint32_t index, bool complete);
void GotoEnd(std::uint32_t index);

// Places a nested tween at `local` seconds of its own timeline (delay included).
void GotoNested(std::uint32_t index, std::uint32_t gen, float local) {
  Record* r = Find(index, gen);
  if (!r) return;
  if (local < r->delay) return;
  // Reaching the child for the first time is its start. The start value is captured before onStart
  // runs, as in Step and GotoEnd.
  if (!r->started) {
    r->started = true;
    Guarded(r->captureStart);
    Guarded(r->onStart);
  }
  float t = local - r->delay;
  float full = FullDuration(*r) - r->delay;
  if (t >= full) {
    if (!r->complete) GotoEnd(index);
    return;
  }
  float d = LoopDuration(*r);
  // Position comes from the parent's time alone. With duration 2 and 3 loops, t = 3.5 gives k = 1,
  // within = 1.5 and p = 0.75; a yoyo loop turns that into 0.25, as odd loops run backwards.
  int k = d > 0 ? static_cast<int>(t / d) : 0;
  float within = d > 0 ? t - static_cast<float>(k) * d : 0;
  float p = d > 0 ? within / d : 1;
  if (r->loopType == LoopType::Yoyo && (k % 2) == 1) p = 1 - p;
  Guarded([&] { if (r->apply) r->apply(Evaluate(r->ease, p), r->loopType == LoopType::Incremental ? k : 0, false); });
}

// Runs the callbacks that fall after `from` and up to `to`, and moves the children to `to`.
// Leaving `from` out keeps a callback at 0.5 from firing in both the step ending at 0.5 and the
// one starting there; `inclusiveFrom` lets one at 0 fire on the first step. Items go in the order
// they were added, not by time.
void FireSequence(std::uint32_t index, float from, float to, bool inclusiveFrom) {
  auto& s = S();
  for (std::size_t i = 0; i < s.slots[index].items.size(); ++i) {
    // Looked up again on each pass, because the last callback may have appended items, which can
    // move the vector's storage, or killed the sequence.
    Record& r = s.slots[index];
    if (!r.live) return;
    Item& it = r.items[i];
    if (it.child == 0) {
      bool due = !it.fired && it.at <= to && (it.at > from || (inclusiveFrom && it.at >= from));
      if (due) {
        // Marked before the call, so a callback that completes its own sequence is not run a
        // second time.
        it.fired = true;
        auto cb = it.callback;  // the callback may append to this sequence
        Guarded(cb);
      }
    } else if (to >= it.at) {
      GotoNested(it.child, it.childGen, to - it.at);
    }
  }
}

// Jumps to the end of the tween, sets its final value and runs OnComplete once.
void GotoEnd(std::uint32_t index) {
  auto& s = S();
  Record& r0 = s.slots[index];
  if (!r0.live || r0.complete) return;
  // A tween completed before its first step still needs its start value, since incremental and
  // yoyo endings are computed from it.
  if (!r0.started) {
    r0.started = true;
    Guarded(r0.captureStart);
    Guarded(r0.onStart);
  }
  if (r0.type == TweenType::Sequence) {
    // Item times are never negative, so a window from -1 to the largest float takes in each
    // callback not yet fired and sends the children to their ends.
    FireSequence(index, -1, std::numeric_limits<float>::max(), true);
  } else if (s.slots[index].apply) {
    Record& r = s.slots[index];
    // Three incremental loops give k = 2: two changes already added, and the end flag adds the
    // third. An even number of yoyo loops finishes back at the start, hence apply(0).
    int k = r.loops > 0 ? r.loops - 1 : 0;
    bool yoyoBack = r.loopType == LoopType::Yoyo && r.loops > 0 && (r.loops % 2) == 0;
    // A copy, since the setter may kill this tween and Release would clear the function while it
    // runs.
    auto apply = r.apply;
    LoopType lt = r.loopType;
    Guarded([&] { yoyoBack ? apply(0, 0, false) : apply(1, lt == LoopType::Incremental ? k : 0, true); });
  }
  Record& r = s.slots[index];
  if (!r.live) return;
  // The final state is written before OnComplete, so the callback sees a finished tween and may
  // restart or kill it.
  r.complete = true;
  r.playing = false;
  r.completedLoops = std::max(r.loops, 1);
  r.elapsed = r.duration;
  auto cb = r.onComplete;
  Guarded(cb);
}

void KillIndex(std::uint32_t index, bool complete) {
  auto& s = S();
  if (!s.slots[index].live) return;
  if (complete) GotoEnd(index);
  Record& r = s.slots[index];
  // Completing runs user callbacks, and one of them may already have killed this tween.
  if (!r.live) return;
  auto onKill = std::move(r.onKill);
  // Copied out because Release empties the item list.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> children;
  for (auto& it : r.items)
    if (it.child) children.emplace_back(it.child, it.childGen);
  // Released before the children and OnKill, so a Kill made from those callbacks finds a dead
  // handle and does nothing. The children's OnKill run before the parent's.
  Release(index);
  for (auto [c, g] : children)
    if (Find(c, g)) KillIndex(c, false);
  Guarded(onKill);
}

void Step(std::uint32_t index, float dt) {
  auto& s = S();
  {
    Record& r = s.slots[index];
    if (!r.live || r.nested || !r.playing || r.complete) return;
    if (r.delayElapsed < r.delay) {
      r.delayElapsed += dt;
      if (r.delayElapsed < r.delay) return;
      // Time left over from the delay goes into the motion: delay 1, 0.9 waited and a step of 0.3
      // leave 0.2 to move by.
      dt = r.delayElapsed - r.delay;
      r.delayElapsed = r.delay;
    }
    if (!r.started) {
      r.started = true;
      Guarded(r.captureStart);
      Guarded(s.slots[index].onStart);
      if (!s.slots[index].live) return;
    }
  }
  Record& r = s.slots[index];
  std::uint32_t gen = r.gen;
  float before = r.elapsed;
  r.elapsed += dt;
  bool finished = false;
  if (r.duration <= 0) {
    // A finite tween without length ends on its first step past the delay; DelayedCall relies on
    // this.
    finished = r.loops >= 0;
  } else {
    // Wraps each loop but the last, which is left to GotoEnd. With duration 1 and 3 loops, 0.9
    // elapsed plus a step of 1.5 makes 2.4: two wraps, then 0.4 into the third loop.
    while (r.elapsed >= r.duration && (r.loops < 0 || r.completedLoops + 1 < r.loops)) {
      if (r.type == TweenType::Sequence) {
        // Fires what was left of the ending pass before the flags are cleared for the next one.
        FireSequence(index, before, r.duration, false);
        if (!Find(index, gen)) return;
        for (auto& it : s.slots[index].items) it.fired = false;
        before = 0;
      }
      Record& rr = s.slots[index];
      rr.elapsed -= rr.duration;
      rr.completedLoops++;
    }
    Record& rr = s.slots[index];
    finished = rr.loops >= 0 && rr.completedLoops + 1 >= rr.loops && rr.elapsed >= rr.duration;
  }
  if (finished) {
    GotoEnd(index);
  } else {
    Record& rr = s.slots[index];
    if (rr.type == TweenType::Sequence) {
      FireSequence(index, before, rr.elapsed, before == 0 && rr.completedLoops == 0);
    } else {
      float p = rr.elapsed / rr.duration;
      // Mirrored before easing, so the way back retraces the same curve: 0.25 into an odd loop is
      // eased as 0.75.
      if (rr.loopType == LoopType::Yoyo && (rr.completedLoops % 2) == 1) p = 1 - p;
      auto apply = rr.apply;
      int k = rr.loopType == LoopType::Incremental ? rr.completedLoops : 0;
      float e = Evaluate(rr.ease, p);
      Guarded([&] { if (apply) apply(e, k, false); });
    }
  }
  if (!Find(index, gen)) return;
  auto onUpdate = s.slots[index].onUpdate;
  Guarded(onUpdate);
  Record* after = Find(index, gen);
  // Comes after OnComplete and OnUpdate, so both still see a live handle on the last step. Without
  // auto-kill the finished record stays and can be restarted.
  if (after && after->complete && after->autoKill) KillIndex(index, false);
}

template <class Pred>
int KillWhere(Pred pred, bool complete) {
  auto& s = S();
  // Matches are gathered before the first kill, as callbacks may create or kill tweens. The count
  // leaves out those that an earlier callback has already killed, and tweens inside sequences are
  // not matched.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> hit;
  for (std::uint32_t i = 1; i < s.slots.size(); ++i)
    if (s.slots[i].live && !s.slots[i].nested && pred(s.slots[i])) hit.emplace_back(i, s.slots[i].gen);
  int n = 0;
  for (auto [i, g] : hit)
    if (Find(i, g)) {
      KillIndex(i, complete);
      ++n;
    }
  return n;
}

}  // namespace

// ---- Tween ----

bool Tween::IsActive() const { return Find(index_, gen_) != nullptr; }
bool Tween::IsPlaying() const {
  auto* r = Find(index_, gen_);
  // Also true while the delay is still running.
  return r && r->playing && !r->complete;
}
bool Tween::IsComplete() const {
  auto* r = Find(index_, gen_);
  return r && r->complete;
}
TweenType Tween::Type() const {
  auto* r = Find(index_, gen_);
  return r ? r->type : TweenType::Tweener;
}
float Tween::Duration(bool includeLoops) const {
  auto* r = Find(index_, gen_);
  if (!r) return 0;
  if (!includeLoops) return r->duration;
  return FullDuration(*r) - r->delay;
}
float Tween::Elapsed() const {
  auto* r = Find(index_, gen_);
  return r ? r->elapsed : 0;
}
int Tween::CompletedLoops() const {
  auto* r = Find(index_, gen_);
  return r ? r->completedLoops : 0;
}
Tween& Tween::Play() {
  if (auto* r = Find(index_, gen_)) r->playing = true;
  return *this;
}
Tween& Tween::Pause() {
  if (auto* r = Find(index_, gen_)) r->playing = false;
  return *this;
}
Tween& Tween::Restart() {
  if (auto* r = Find(index_, gen_)) {
    r->elapsed = 0;
    r->delayElapsed = 0;
    r->completedLoops = 0;
    r->complete = false;
    r->playing = true;
    // The start value will be read again and OnStart will run again. A tween that was auto-killed
    // on completion has a dead handle and cannot come back this way.
    r->started = false;
    for (auto& it : r->items) it.fired = false;
  }
  return *this;
}
void Tween::Complete() {
  if (!Find(index_, gen_)) return;
  GotoEnd(index_);
  Record* r = Find(index_, gen_);
  // A nested tween stays alive, since its sequence still refers to it.
  if (r && r->autoKill && !r->nested) KillIndex(index_, false);
}
void Tween::Kill(bool complete) {
  if (Find(index_, gen_)) KillIndex(index_, complete);
}
Tween& Tween::SetId(std::string id) {
  if (auto* r = Find(index_, gen_)) r->sid = std::move(id);
  return *this;
}
Tween& Tween::SetId(int id) {
  if (auto* r = Find(index_, gen_)) r->iid = id;
  return *this;
}
const std::string* Tween::StringId() const {
  auto* r = Find(index_, gen_);
  // Points into the record, so copy the text if it is needed after the id changes or the tween is
  // gone.
  return r && r->sid ? &*r->sid : nullptr;
}
const int* Tween::IntId() const {
  auto* r = Find(index_, gen_);
  return r && r->iid ? &*r->iid : nullptr;
}
Tween& Tween::SetEase(Ease ease) {
  // Unset is resolved now; a later change of the default does not reach this tween.
  if (auto* r = Find(index_, gen_)) r->ease = ease == Ease::Unset ? S().settings.defaultEaseType : ease;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto* r = Find(index_, gen_)) {
    r->loops = loops == 0 ? 1 : loops;
    r->loopType = type;
  }
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (auto* r = Find(index_, gen_)) r->delay = std::max(0.0f, seconds);
  return *this;
}
Tween& Tween::SetUpdate(bool independentUpdate) {
  if (auto* r = Find(index_, gen_)) r->independent = independentUpdate;
  return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
  if (auto* r = Find(index_, gen_)) r->autoKill = autoKill;
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto* r = Find(index_, gen_)) r->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (auto* r = Find(index_, gen_)) r->onUpdate = std::move(fn);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> fn) {
  if (auto* r = Find(index_, gen_)) r->onKill = std::move(fn);
  return *this;
}
Tween& Tween::SetLink(const Object* target) {
  // Keeps the id rather than the pointer, so the tick can ask whether the object still exists
  // without touching it.
  if (auto* r = Find(index_, gen_)) r->link = target ? target->GetInstanceID() : 0;
  return *this;
}
Tween& Tween::OnStart(std::function<void()> fn) {
  if (auto* r = Find(index_, gen_)) r->onStart = std::move(fn);
  return *this;
}

// ---- Sequence ----

namespace {
void AddItem(std::uint32_t index, std::uint32_t gen, Item item, bool advanceEnd, float length) {
  Record* r = Find(index, gen);
  if (!r) return;
  r->items.push_back(std::move(item));
  float end = r->items.back().at + length;
  if (advanceEnd) r->lastItemAt = r->items.back().at;
  // Grows to cover the new item and never shrinks: a 1 second tween inserted at 0.5 leaves a 2
  // second sequence at 2.
  r->duration = std::max(r->duration, end);
}

// Refuses a dead tween, one already in a sequence, and the sequence itself. The outputs are
// written on success only.
bool Adopt(Record& seq, const Tween& t, std::uint32_t& outIndex, std::uint32_t& outGen, float& length) {
  Record* c = Find(t.index(), t.generation());
  if (!c || c->nested || &seq == c) return false;
  // Must come before the length is taken, which would otherwise be infinite.
  if (c->loops < 0) c->loops = 1;  // a sequence holds finite children only
  c->nested = true;
  c->playing = false;
  outIndex = t.index();
  outGen = t.generation();
  // Read once, with delay and loops included; changing those on the child later does not move the
  // sequence's end.
  length = FullDuration(*c);
  return true;
}
}  // namespace

Sequence& Sequence::Append(const Tween& t) {
  Record* r = Find(index_, gen_);
  std::uint32_t ci, cg;
  float len;
  // Starts at the present end. A 2 second tween, an interval of 0.5 and a 1 second tween put the
  // last at 2.5 and the end at 3.5; a Join then also starts at 2.5.
  if (r && Adopt(*r, t, ci, cg, len)) AddItem(index_, gen_, Item{r->duration, ci, cg, nullptr, false}, true, len);
  return *this;
}
Sequence& Sequence::Join(const Tween& t) {
  Record* r = Find(index_, gen_);
  std::uint32_t ci, cg;
  float len;
  if (r && Adopt(*r, t, ci, cg, len)) AddItem(index_, gen_, Item{r->lastItemAt, ci, cg, nullptr, false}, false, len);
  return *this;
}
Sequence& Sequence::Insert(float at, const Tween& t) {
  Record* r = Find(index_, gen_);
  std::uint32_t ci, cg;
  float len;
  if (r && Adopt(*r, t, ci, cg, len)) AddItem(index_, gen_, Item{std::max(0.0f, at), ci, cg, nullptr, false}, false, len);
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (Record* r = Find(index_, gen_)) AddItem(index_, gen_, Item{r->duration, 0, 0, std::move(fn), false}, true, 0);
  return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  AddItem(index_, gen_, Item{std::max(0.0f, at), 0, 0, std::move(fn), false}, false, 0);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  // Adds no item, so a Join after it still starts with the last appended one.
  if (Record* r = Find(index_, gen_)) r->duration += std::max(0.0f, seconds);
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  if (Record* r = Find(index_, gen_)) {
    float d = std::max(0.0f, seconds);
    // Moves each item and the Join point together, which keeps their spacing.
    for (auto& it : r->items) it.at += d;
    r->lastItemAt += d;
    r->duration += d;
  }
  return *this;
}

// ---- TweenEngine ----

void TweenEngine::Init(bool recycleAllByDefault, bool useSafeMode, LogBehaviour logBehaviour) {
  auto& st = S().settings;
  st.recycleTweens = recycleAllByDefault;
  st.safeMode = useSafeMode;
  st.logBehaviour = logBehaviour;
}

TweenSettings& TweenEngine::Settings() { return S().settings; }

Tweener TweenEngine::NewTweener(std::function<void()> captureStart, Apply apply, float duration) {
  std::uint32_t i = Allocate(TweenType::Tweener);
  Record& r = S().slots[i];
  // The record is already live, but no value is set until a later tick or an explicit completion.
  r.duration = std::max(0.0f, duration);
  r.captureStart = std::move(captureStart);
  r.apply = std::move(apply);
  return Tweener(i, r.gen);
}

Tweener TweenEngine::ToEuler(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                             Vector3 endEuler, float duration) {
  // Shared by both functions: the first fills it at the start and the second reads it on each
  // step.
  auto from = std::make_shared<Vector3>();
  auto get = std::make_shared<std::function<Quaternion()>>(std::move(getter));
  auto set = std::make_shared<std::function<void(Quaternion)>>(std::move(setter));
  return NewTweener([from, get] { if (*get) *from = (*get)().eulerAngles(); },
                    [from, set, endEuler](float e, int k, bool toEnd) {
                      if (!*set) return;
                      Vector3 change = endEuler - *from;
                      // Works on angles, not on quaternions, so a full turn from 0 to 360 stays a
                      // turn. From 10 to 40, the change is 30; k = 2 gives a base of 70, and e =
                      // 0.5 gives 85.
                      Vector3 base = *from + change * static_cast<float>(k);
                      (*set)(Quaternion::Euler(toEnd ? base + change : base + change * e));
                    },
                    duration);
}

Sequence TweenEngine::CreateSequence() {
  // An empty sequence has no length and finishes on its first tick, so add the items before then.
  std::uint32_t i = Allocate(TweenType::Sequence);
  return Sequence(i, S().slots[i].gen);
}

Tween TweenEngine::DelayedCall(float delay, std::function<void()> fn, bool ignoreTimeScale) {
  std::uint32_t i = Allocate(TweenType::Callback);
  Record& r = S().slots[i];
  r.delay = std::max(0.0f, delay);
  r.independent = ignoreTimeScale;
  // The function is the completion callback: killing the call with complete = true runs it at
  // once, and a plain kill drops it.
  r.onComplete = std::move(fn);
  return Tween(i, r.gen);
}

int TweenEngine::Kill(const std::string& id, bool complete) {
  return KillWhere([&](const Record& r) { return r.sid && *r.sid == id; }, complete);
}
int TweenEngine::Kill(int id, bool complete) {
  return KillWhere([&](const Record& r) { return r.iid && *r.iid == id; }, complete);
}
int TweenEngine::KillAll(bool complete) {
  return KillWhere([](const Record&) { return true; }, complete);
}

void TweenEngine::Clear(bool) {
  auto& s = S();
  // A queued callback outlives the clear, and forgetting it would arm a second one. The settings
  // go back to their defaults, and the dropped tweens get no OnKill.
  bool scheduled = s.scheduled;
  std::uint32_t gen = s.nextGen;
  s = State{};
  s.nextGen = gen;  // generations stay unique across a clear
  s.scheduled = scheduled;
}

int TweenEngine::TotalActiveTweens() {
  int n = 0;
  // A sequence counts as one, without its children; paused tweens and finished ones that were kept
  // count too.
  for (auto& r : S().slots) n += r.live && !r.nested ? 1 : 0;
  return n;
}
int TweenEngine::TotalPlayingTweens() {
  int n = 0;
  for (auto& r : S().slots) n += r.live && !r.nested && r.playing && !r.complete ? 1 : 0;
  return n;
}

void TweenEngine::Update(float deltaTime, float unscaledDeltaTime) {
  auto& s = S();
  s.ticking++;
  // A snapshot, so a tween created during this tick first moves on the next one, and one killed by
  // an earlier callback is skipped by the lookup.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> live;
  for (std::uint32_t i = 1; i < s.slots.size(); ++i)
    if (s.slots[i].live && !s.slots[i].nested) live.emplace_back(i, s.slots[i].gen);
  for (auto [i, g] : live) {
    Record* r = Find(i, g);
    if (!r) continue;
    // A tween linked to an object goes with it instead of setting values on what is gone.
    if (r->link && !Object::FindObjectFromInstanceID(r->link)) {
      if (!s.settings.safeMode) Debug::LogWarning("a tween's linked object was destroyed; the tween is killed");
      KillIndex(i, false);
      continue;
    }
    Step(i, r->independent ? unscaledDeltaTime : deltaTime);
  }
  // Only the outermost Update hands the slots back, as an outer one may still be using their
  // indices.
  if (--s.ticking == 0) {
    s.freeSlots.insert(s.freeSlots.end(), s.pendingFree.begin(), s.pendingFree.end());
    s.pendingFree.clear();
  }
}

#define LUMEKO_TWEEN_TO(T) template Tweener TweenEngine::To<T>(std::function<T()>, std::function<void(T)>, T, float);
// Instantiates To here for each type in the list.
LUMEKO_TWEEN_VALUE_TYPES(LUMEKO_TWEEN_TO)
#undef LUMEKO_TWEEN_TO

}  // namespace Engine::Tweening
