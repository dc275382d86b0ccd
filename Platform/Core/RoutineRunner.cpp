// Steps frame routines: starts, waits, nesting and stopping.
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>

#include "Platform/Core/Time.h"
#include "Platform/Core/World.h"
#include "Platform/Log/Debug.h"

namespace Engine {

namespace {

// Runs frame routines as entries that each hold a stack of coroutine frames, the innermost on top.
// StartRoutine makes an entry and takes its first step at once; StepRoutines later picks the
// entries whose wait is over and passes them to Advance, which resumes the top frame until it
// meets a real wait. Every ending goes through Finish, which destroys the frames and reports the
// result, while CompactRoutines drops finished entries once no walk is in progress. The walk depth
// must stay above zero while a reference to an entry is in use across callbacks.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// Evaluates a condition wait; an exception counts as "stop waiting" and is rethrown to the caller.
bool KeepWaiting(Routine::Instruction& w) {
  // An empty predicate makes WaitUntil wait until the routine is stopped, whereas an empty
  // WaitWhile or a null custom instruction ends its wait at once.
  if (auto* u = std::get_if<WaitUntil>(&w)) return !(u->predicate && u->predicate());
  if (auto* v = std::get_if<WaitWhile>(&w)) return v->predicate && v->predicate();
  if (auto* c = std::get_if<std::shared_ptr<CustomYieldInstruction>>(&w)) return *c && (*c)->keepWaiting();
  return false;
}

// Nesting beyond this fails the routine: a routine that yields itself, or a new routine at every step,
// nests without end within one step and would hold ever more frames until memory runs out.
constexpr std::size_t kMaxNesting = 10000;

// Must name the same kinds that KeepWaiting tests; one left out here would never have its
// condition evaluated.
bool IsCondition(const Routine::Instruction& w) {
  return std::holds_alternative<WaitUntil>(w) || std::holds_alternative<WaitWhile>(w) ||
         std::holds_alternative<std::shared_ptr<CustomYieldInstruction>>(w);
}

}  // namespace

// The first step runs inside this call, so the routine may already have ended, and onFinished been
// called, by the time the handle is returned.
RoutineHandle World::StartRoutine(ScriptBehaviour& owner, Routine routine,
                                  std::function<void(bool, std::exception_ptr)> onFinished) {
  auto& s = S();
  GameObject* go = owner.gameObject();
  if (!routine.valid() || owner.IsDestroyed() || !go || !go->activeInHierarchy()) {
    if (routine.valid())
      Debug::LogError("Coroutine couldn't be started because the game object '" + owner.name() + "' is inactive!");
    // The refused frame is destroyed before the callback runs, so its parameters are already
    // released when the caller hears of the refusal.
    routine = Routine();
    if (onFinished) Invoke([&] { onFinished(false, nullptr); });
    return {};
  }
  auto e = std::make_unique<RoutineEntry>();
  e->id = s.nextRoutineId++;
  e->owner = owner.GetInstanceID();
  e->stack.push_back(routine.Release());
  e->onFinished = std::move(onFinished);
  RoutineEntry& ref = *e;
  s.routines.push_back(std::move(e));
  // Copied before the first step, because CompactRoutines below frees the entry if the routine has
  // already ended.
  RoutineHandle handle{ref.id};
  ++s.routineWalkDepth;
  Advance(ref);
  --s.routineWalkDepth;
  CompactRoutines();
  return handle;
}

// Loops so that nested starts, nested ends and satisfied conditions continue within the same step;
// it leaves only on a real wait, a stop, an error or the end.
void World::Advance(RoutineEntry& e) {
  auto& s = S();
  e.running = true;
  for (;;) {
    if (e.stopped) break;
    if (e.stack.empty()) {
      e.running = false;
      Finish(e, true);
      return;
    }
    Routine::Handle h = e.stack.back();
    ++s.callbackDepth;
    h.resume();
    --s.callbackDepth;
    // A routine that stops itself is only marked, since a running frame cannot be destroyed; it is
    // finished here once it has suspended.
    if (e.stopped) break;
    // Tested before done(), because a coroutine that threw is also at its final suspend point and
    // would pass for a normal end. An error in a nested routine ends the whole stack; the outer
    // routine does not get to catch it.
    if (auto err = h.promise().error) {
      Debug::LogException(err);
      e.running = false;
      Finish(e, false, err);
      return;
    }
    if (h.done()) {
      h.destroy();
      e.stack.pop_back();
      continue;
    }
    Routine::Instruction w = std::move(h.promise().instruction);
    h.promise().instruction = std::monostate{};
    if (auto* nested = std::get_if<Routine::Handle>(&w)) {
      if (e.stack.size() >= kMaxNesting) {
        nested->destroy();
        auto err = std::make_exception_ptr(
            std::runtime_error("routines nested deeper than " + std::to_string(kMaxNesting) + "; the routine is stopped"));
        Debug::LogException(err);
        e.running = false;
        Finish(e, false, err);
        return;
      }
      e.stack.push_back(*nested);
      continue;
    }
    if (IsCondition(w)) {
      bool keep = true;
      std::exception_ptr failed;
      ++s.callbackDepth;
      try {
        keep = KeepWaiting(w);
      } catch (...) {
        LogCurrentException();
        failed = std::current_exception();
      }
      --s.callbackDepth;
      if (failed) {
        e.running = false;
        Finish(e, false, failed);
        return;
      }
      if (!keep) continue;
    }
    long long frame = Time::frameCount();
    // Sets the earliest moment to resume: eligible counts frames, except for WaitForFixedUpdate,
    // where it counts fixed steps. A WaitForSeconds of 0.5 yielded in frame 10 at time 2.0 gives
    // eligible 11 and until 2.5, and both must be reached.
    std::visit(Overload{
                   [&](WaitForSeconds& ws) {
                     e.eligible = frame + 1;
                     e.until = Time::time() + ws.seconds;
                   },
                   [&](WaitForSecondsRealtime& ws) {
                     e.eligible = frame + 1;
                     e.until = Time::realtimeSinceStartup() + ws.seconds;
                   },
                   [&](WaitForEndOfFrame&) { e.eligible = s.inEndOfFrame ? frame + 1 : frame; },
                   [&](WaitForFixedUpdate&) { e.eligible = s.fixedSteps + 1; },
                   [&](auto&) { e.eligible = frame + 1; },
               },
               w);
    e.wait = std::move(w);
    break;
  }
  e.running = false;
  if (e.stopped) Finish(e, false);
}

// The finished flag is set first, so a stop request from a frame's destructor or from the callback
// cannot finish the entry twice. The entry itself stays in the list until CompactRoutines.
void World::Finish(RoutineEntry& e, bool completed, std::exception_ptr error) {
  if (e.finished) return;
  e.finished = true;
  auto stack = std::move(e.stack);
  e.stack.clear();
  e.wait = std::monostate{};
  // Innermost first, so a nested routine's locals go before those of the routine that yielded it.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) it->destroy();
  if (auto done = std::move(e.onFinished)) {
    e.onFinished = nullptr;
    Invoke([&] { done(completed, error); });
  }
}

bool World::Ready(RoutineEntry& e, RoutinePhase phase) {
  if (e.finished || e.running || e.stopped) return false;
  auto& w = e.wait;
  switch (phase) {
    case RoutinePhase::Fixed:
      return std::holds_alternative<WaitForFixedUpdate>(w) && S().fixedSteps >= e.eligible;
    case RoutinePhase::EndOfFrame:
      return std::holds_alternative<WaitForEndOfFrame>(w) && Time::frameCount() >= e.eligible;
    case RoutinePhase::Update:
      break;
  }
  if (Time::frameCount() < e.eligible) return false;
  if (std::holds_alternative<Wait::NextFrameTag>(w)) return true;
  if (std::holds_alternative<WaitForSeconds>(w)) return Time::time() >= e.until;
  if (std::holds_alternative<WaitForSecondsRealtime>(w)) return Time::realtimeSinceStartup() >= e.until;
  return IsCondition(w);  // evaluated by the caller
}

void World::StepRoutines(RoutinePhase phase) {
  auto& s = S();
  ++s.routineWalkDepth;
  // The count is fixed up front: routines started during the walk have had their first step
  // already and wait for a later pass. The list may grow meanwhile, but entries are held by
  // pointer and stay put.
  std::size_t n = s.routines.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *s.routines[i];
    if (!Ready(e, phase)) continue;
    if (phase == RoutinePhase::Update && IsCondition(e.wait)) {
      bool keep = true;
      std::exception_ptr failed;
      ++s.callbackDepth;
      try {
        keep = KeepWaiting(e.wait);
      } catch (...) {
        LogCurrentException();
        failed = std::current_exception();
      }
      --s.callbackDepth;
      if (failed) {
        Finish(e, false, failed);
        continue;
      }
      if (keep) continue;
    }
    e.wait = std::monostate{};
    Advance(e);
  }
  --s.routineWalkDepth;
  CompactRoutines();
}

void World::CompactRoutines() {
  auto& s = S();
  if (s.routineWalkDepth > 0) return;
  std::erase_if(s.routines, [](const std::unique_ptr<RoutineEntry>& e) { return e->finished; });
}

void World::StopRoutine(std::uint64_t id) {
  if (id == 0) return;
  for (std::size_t i = 0; i < S().routines.size(); ++i) {
    RoutineEntry& e = *S().routines[i];
    if (e.id != id || e.finished) continue;
    e.stopped = true;
    // A running entry is left to Advance, which sees the mark when the frame suspends.
    if (!e.running) Finish(e, false);
    break;
  }
  CompactRoutines();
}

// The size is read anew each time round, so a routine that a callback starts for the same owner
// during the walk is stopped too.
void World::StopRoutinesOf(InstanceId owner) {
  auto& s = S();
  ++s.routineWalkDepth;  // Finish callbacks may start or stop routines
  for (std::size_t i = 0; i < s.routines.size(); ++i) {
    RoutineEntry& e = *s.routines[i];
    if (e.owner != owner || e.finished) continue;
    e.stopped = true;
    if (!e.running) Finish(e, false);
  }
  --s.routineWalkDepth;
  CompactRoutines();
}

std::size_t World::RoutineCountOf(InstanceId owner) {
  std::size_t n = 0;
  for (auto& e : S().routines)
    if (e->owner == owner && !e->finished && !e->stopped) ++n;
  return n;
}

void World::ResetRoutines() {
  auto& s = S();
  for (std::size_t i = 0; i < s.routines.size(); ++i) {
    s.routines[i]->stopped = true;
    Finish(*s.routines[i], false);
  }
  s.routines.clear();
  s.routineWalkDepth = 0;
}

}  // namespace Engine
