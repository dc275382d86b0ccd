// The engine log's sink, handler list and backtraces.
#include "Platform/Log/Debug.h"

#include <atomic>
#include <cxxabi.h>
#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>


namespace Engine {

// Builds an entry from each logged message, hands it to the sink and then to the handlers, and
// makes the backtraces that go with it. The logging calls all end in Write, which settles the
// stack trace before ToSink sees the entry. Sink, handler list and id counter share one LogState,
// whose mutex is held only to copy or change them, so callbacks run unlocked and may log or
// register in turn. The default output has a mutex of its own.
const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

namespace {

struct HandlerSlot {
  std::uint64_t id;
  // Shared, so a snapshot taken by Write keeps the callable alive even if it is removed while the
  // entry is being dispatched.
  std::shared_ptr<Debug::Handler> fn;
};

struct LogState {
  std::mutex mutex;
  std::vector<HandlerSlot> handlers;
  std::shared_ptr<Debug::Sink> sink;
  // Counts up under the mutex, so 0 is not handed out and the id of a removed handler is not
  // reused.
  std::uint64_t nextId = 1;
  std::mutex sinkMutex;  // keeps lines of several threads whole on standard error
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: threads may log during exit
  return *state;
}

// Above 0 while this thread is inside Write's handler loop. Being per thread, it does not hold
// back entries that other threads log meanwhile.
thread_local int tDispatchDepth = 0;

void DefaultSink(const LogEntry& e) {
  std::lock_guard lock(State().sinkMutex);
  if (e.stackTrace.empty()) {
    std::fprintf(stderr, "[%s] %s\n", LogTypeName(e.type), e.message.c_str());
  } else {
    std::fprintf(stderr, "[%s] %s\n%s\n", LogTypeName(e.type), e.message.c_str(), e.stackTrace.c_str());
  }
  std::fflush(stderr);
}

// Calls a copy of the sink pointer outside the lock, so a sink replaced by another thread during
// the call lives until it returns.
void ToSink(const LogEntry& entry) {
  std::shared_ptr<Debug::Sink> sink;
  {
    std::lock_guard lock(State().mutex);
    sink = State().sink;
  }
  if (sink && *sink) {
    try {
      (*sink)(entry);
      return;
    } catch (...) {
      // A broken sink falls back to standard error.
    }
  }
  DefaultSink(entry);
}

}  // namespace

std::string ExceptionText(std::exception_ptr e) {
  // Rethrowing a null pointer is not allowed. LogException then passes empty text, and Write fills
  // in a backtrace.
  if (!e) return {};
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}

std::string DemangledName(const char* mangledName) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> dem(abi::__cxa_demangle(mangledName, nullptr, nullptr, &status),
                                                  &std::free);
  return status == 0 && dem ? std::string(dem.get()) : std::string(mangledName);
}

namespace {
std::atomic<Debug::FrameNamer> frameNamer{nullptr};
}  // namespace

void Debug::SetFrameNamer(FrameNamer namer) { frameNamer.store(namer); }

std::string Debug::StackTrace(int skip) {
  const FrameNamer namer = frameNamer.load();
  void* frames[64];
  int n = ::backtrace(frames, 64);
  // backtrace_symbols returns one malloc'd block holding both the array and its strings, so a
  // single free releases it all.
  std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, n), &std::free);
  std::string out;
  if (!symbols) return out;
  for (int i = skip; i < n; ++i) {
    std::string line = symbols.get()[i];
    // "module(mangled+off) [addr]": demangle the middle part where possible.
    auto open = line.find('(');
    auto plus = line.find('+', open == std::string::npos ? 0 : open);
    // For "app(_Z3foov+0x1c) [addr]", open is 3 and plus is 11, so the 7 characters between them
    // demangle and the line becomes "foo() app". In "app(+0x1c)" plus is open + 1: there is no
    // name, and the raw line stays.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      std::string mangled = line.substr(open + 1, plus - open - 1);
      int status = 0;
      std::unique_ptr<char, decltype(&std::free)> dem(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                      &std::free);
      if (status == 0 && dem) line = std::string(dem.get()) + " " + line.substr(0, open);
    }
    if (!out.empty()) out += '\n';
    out += namer ? namer(frames[i], line) : line;
  }
  return out;
}

void Debug::Write(LogType type, std::string_view message, std::string_view stackTrace) {
  LogEntry entry{std::string(message), std::string(stackTrace), type};
  if (entry.stackTrace.empty() && (type == LogType::Error || type == LogType::Exception || type == LogType::Assert)) {
    // Frame 0 is StackTrace and frame 1 is Write, so unless calls are inlined the trace starts at
    // Write's caller.
    entry.stackTrace = StackTrace(2);
  }
  if (type == LogType::Log || type == LogType::Warning) entry.stackTrace.clear();
  ToSink(entry);

  if (tDispatchDepth > 0) return;  // logged from inside a handler: sink only
  // Handlers may add or remove handlers while running: a new one first hears the next entry, and a
  // removed one may still get this entry.
  std::vector<HandlerSlot> snapshot;
  {
    std::lock_guard lock(State().mutex);
    snapshot = State().handlers;
  }
  ++tDispatchDepth;
  for (auto& slot : snapshot) {
    try {
      (*slot.fn)(entry.message, entry.stackTrace, entry.type);
    } catch (...) {
      ToSink(LogEntry{"log-message handler failed: " + ExceptionText(std::current_exception()), "",
                      LogType::Exception});
    }
  }
  --tDispatchDepth;
}

void Debug::Log(std::string_view message) { Write(LogType::Log, message); }

namespace {
#ifdef NDEBUG
std::atomic<bool> g_debugBuild{false};
#else
std::atomic<bool> g_debugBuild{true};
#endif
}  // namespace

bool Debug::isDebugBuild() { return g_debugBuild.load(std::memory_order_relaxed); }
void Debug::SetDebugBuild(bool value) { g_debugBuild.store(value, std::memory_order_relaxed); }
void Debug::LogWarning(std::string_view message) { Write(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogType::Error, message); }
// The text doubles as the stack trace, which keeps Write from taking a backtrace unless the text
// is empty.
void Debug::LogException(const std::exception& e) { Write(LogType::Exception, e.what(), e.what()); }
void Debug::LogException(std::exception_ptr e) {
  std::string text = ExceptionText(e);
  Write(LogType::Exception, text, text);
}

std::uint64_t Debug::AddLogMessageReceived(Handler handler) {
  std::lock_guard lock(State().mutex);
  std::uint64_t id = State().nextId++;
  State().handlers.push_back({id, std::make_shared<Handler>(std::move(handler))});
  return id;
}

void Debug::RemoveLogMessageReceived(std::uint64_t id) {
  std::lock_guard lock(State().mutex);
  auto& v = State().handlers;
  std::erase_if(v, [id](const HandlerSlot& s) { return s.id == id; });
}

void Debug::SetSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  State().sink = sink ? std::make_shared<Sink>(std::move(sink)) : nullptr;
}

}  // namespace Engine
