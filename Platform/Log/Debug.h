// The engine log: plain, warning, error and exception entries, and the log-message event.
//
// Invariants:
//  - Every entry goes to the sink (standard error by default) and then to the log-message handlers,
//    on the thread that logged. Plain and warning entries carry an empty stack trace; error and
//    exception entries carry one (a backtrace, or the exception's text).
//  - A handler that throws is reported once as an exception entry to the sink only; it never stops the
//    other handlers, and an entry logged from inside a handler on the same thread reaches the sink but
//    not the handlers again (no recursion).
//  - Everything here is thread-safe.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "Platform/Log/LogType.h"

namespace Engine {

struct LogEntry {
  std::string message;
  std::string stackTrace;
  LogType type = LogType::Log;
};

class Debug {
 public:
  using Handler = std::function<void(const std::string& message, const std::string& stackTrace, LogType type)>;
  using Sink = std::function<void(const LogEntry& entry)>;

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void LogException(const std::exception& e);
  static void LogException(std::exception_ptr e);
  // An entry of any kind; an empty stack trace on an error or exception entry is filled with a backtrace.
  static void Write(LogType type, std::string_view message, std::string_view stackTrace = {});

  // The log-message event ("logMessageReceivedThreaded"): raised on the logging thread.
  static std::uint64_t AddLogMessageReceived(Handler handler);
  static void RemoveLogMessageReceived(std::uint64_t id);

  // Replaces the sink; an empty function restores the standard-error sink. Tests use it to capture
  // or silence output.
  static void SetSink(Sink sink);

  // Whether this is a development build (the developer diagnostics run): on in builds without NDEBUG,
  // off in release builds, unless set otherwise (the player's settings, tests).
  static bool isDebugBuild();
  static void SetDebugBuild(bool value);

  // A backtrace of the calling thread, one frame per line, skipping `skip` innermost frames.
  static std::string StackTrace(int skip = 1);
  // Names a frame of StackTrace ("function at file:line"), or gives `fallback`, the demangled raw text.
  // Without one, traces keep the raw text; the player installs a symbolizer at start.
  using FrameNamer = std::string (*)(void* returnAddress, const std::string& fallback);
  static void SetFrameNamer(FrameNamer namer);
};

// Text of the exception held by `e` ("unknown exception" for non-standard ones).
std::string ExceptionText(std::exception_ptr e);

// The readable C++ name of a type ("Lumeko::Log::LogImpl"); the raw name when it cannot be demangled.
std::string DemangledName(const char* mangledName);
inline std::string DemangledName(const std::type_info& type) { return DemangledName(type.name()); }

}  // namespace Engine
