// The crash-report agent: log watch, line parsing, stack cleaning and reports.
#include "Plugins/HiccupPlugins/HiccupAgent.h"

#include <cstdio>
#include <memory>
#include <typeinfo>

#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/Regex.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Log/Debug.h"
#include "Plugins/HiccupPlugins/ErrorReport.h"
#include "Plugins/HiccupPlugins/HiccupUtility.h"

namespace {

struct AgentState {
  std::vector<std::pair<std::uint64_t, HiccupAgent::LogCallback>> logCallbacks;
  // Starts at 1 because RegisterLogCallback returns 0 for an empty callback.
  std::uint64_t nextCallbackId = 1;
  bool isInitialized = false;
  LogSeverity autoReportLogLevel = LogSeverity::LogError;
  int crashReporterType = 1;
  bool debugMode = false;
  bool autoQuitApplicationAfterReport = false;
  HiccupAgent::ExtrasHandler extrasHandler;
  // Once true, OnLogMessage still runs the callbacks but reports no watched line.
  bool uncaughtAutoReportOnce = false;
  // 0 until the watch is registered, and kept across ResetForTests.
  std::uint64_t watchId = 0;
  bool sending = false;  // a report is being sent
};

AgentState& S() {
  static AgentState state;
  return state;
}

constexpr const char* kSpace = " \t\r\n\v\f";

std::string Trim(const std::string& s) {
  auto b = s.find_first_not_of(kSpace);
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(kSpace) - b + 1);
}

std::string TrimEnd(const std::string& s) {
  auto e = s.find_last_not_of(kSpace);
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// The search goes on behind each inserted text, so replacements are not searched again. An empty
// search text would match everywhere and never end.
std::string ReplaceAll(std::string s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  for (auto p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
  return s;
}

std::string Lower(std::string s) {
  // One byte stays one byte, so CleanStackTrace can use positions found in the lowered text on the
  // original line.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool StartsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }

// Plain engine lines become LogDebug, not Log, since HandleLine drops Log at any level. A value
// outside the enum leaves known false, and OnLogMessage then reports nothing.
LogSeverity SeverityOf(Engine::LogType type, bool& known) {
  known = true;
  switch (type) {
    case Engine::LogType::Error: return LogSeverity::LogError;
    case Engine::LogType::Assert: return LogSeverity::LogAssert;
    case Engine::LogType::Warning: return LogSeverity::LogWarning;
    case Engine::LogType::Log: return LogSeverity::LogDebug;
    case Engine::LogType::Exception: return LogSeverity::LogException;
  }
  known = false;
  return LogSeverity::Log;
}

// Asserts, errors and exceptions all fall to the default 4, the same number Report sends as its
// type.
int LogTypeOf(LogSeverity severity) {
  switch (severity) {
    case LogSeverity::Log: return 0;
    case LogSeverity::LogDebug: return 1;
    case LogSeverity::LogInfo: return 2;
    case LogSeverity::LogWarning: return 3;
    default: return 4;
  }
}

void DebugLine(const std::string& text) {
  if (S().debugMode) std::printf("[HiccupAgent] %s\n", text.c_str());
}

// Appends an extra stack section the way the agent joins them: "{0}\n{1}".
std::string JoinStack(const std::string& stack, const std::string& extra) { return stack + "\n" + extra; }

}  // namespace

const char* LogSeverityName(LogSeverity severity) {
  switch (severity) {
    case LogSeverity::Log: return "Log";
    case LogSeverity::LogDebug: return "LogDebug";
    case LogSeverity::LogInfo: return "LogInfo";
    case LogSeverity::LogWarning: return "LogWarning";
    case LogSeverity::LogAssert: return "LogAssert";
    case LogSeverity::LogError: return "LogError";
    case LogSeverity::LogException: return "LogException";
  }
  return "Log";
}

void HiccupAgent::EnableExceptionHandler() {
  if (S().isInitialized) return;
  // After ResetForTests the watch is still there while isInitialized is false; a second one would
  // bring every line to OnLogMessage twice.
  if (!S().watchId) S().watchId = Engine::Debug::AddLogMessageReceived(&HiccupAgent::OnLogMessage);
  S().isInitialized = true;
  DebugLine("log watch registered");
}

// The id only decides whether the agent starts: an empty one leaves it off, and it is neither
// stored nor sent to the host.
void HiccupAgent::InitWithAppId(const std::string& appId) {
  if (S().isInitialized || appId.empty()) return;
  DebugLine("app id " + appId);
  EnableExceptionHandler();
}

std::uint64_t HiccupAgent::RegisterLogCallback(LogCallback callback) {
  if (!callback) return 0;
  std::uint64_t id = S().nextCallbackId++;
  S().logCallbacks.emplace_back(id, std::move(callback));
  return id;
}

void HiccupAgent::UnregisterLogCallback(std::uint64_t id) {
  std::erase_if(S().logCallbacks, [id](const auto& c) { return c.first == id; });
}

void HiccupAgent::SetLogCallbackExtrasHandler(ExtrasHandler handler) {
  if (handler) S().extrasHandler = std::move(handler);
}

void HiccupAgent::ConfigAutoReportLogLevel(LogSeverity level) { S().autoReportLogLevel = level; }
void HiccupAgent::ConfigAutoQuitApplication(bool autoQuit) { S().autoQuitApplicationAfterReport = autoQuit; }
bool HiccupAgent::IsInitialized() { return S().isInitialized; }
bool HiccupAgent::AutoQuitApplicationAfterReport() { return S().autoQuitApplicationAfterReport; }

// Before initialisation the id is dropped, not kept for later, so the agent has to be started
// first.
void HiccupAgent::SetUserId(const std::string& userId) {
  if (!S().isInitialized) return;
  HiccupUtility::SetUserId(userId);
}

void HiccupAgent::PrintLogList(LogSeverity severity, const std::string& format,
                               const std::vector<Engine::Text::FormatArg>& args) {
  if (format.empty()) return;
  HiccupUtility::PrintLog(LogTypeOf(severity), Engine::Text::FormatList(format, args));
}

// Goes straight to Report, so neither the report level nor ParseLine applies. An io::WriteError
// with what() "disk full" and the message "saving" is sent as "WriteError", its reason being "disk
// full" with "***saving" on the next line.
void HiccupAgent::ReportException(const std::exception& e, const std::string& message) {
  if (!S().isInitialized) return;
  std::string name = Engine::DemangledName(typeid(e));
  if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  std::string reason = e.what();
  if (!message.empty()) reason = reason + "\n" + "***" + message;
  // C++ exceptions carry no frames: the report takes the current stack trace.
  Report(false, name, reason, "");
}

// Being unwatched, it ignores the report level. The message is still parsed, but a non-empty name
// wins over the parsed one.
void HiccupAgent::ReportException(const std::string& name, const std::string& message, const std::string& stackTrace) {
  HandleLine(LogSeverity::LogException, name, message, stackTrace, false);
}

void HiccupAgent::ResetForTests() {
  auto watchId = S().watchId;
  S() = AgentState();
  S().watchId = watchId;
}

// Callbacks come before the other checks, so they also see lines that the filter, the sending flag
// or the auto-quit rule keeps from being reported.
void HiccupAgent::OnLogMessage(const std::string& message, const std::string& stackTrace, Engine::LogType type) {
  if (!Engine::Async::MainLoop::Instance().IsMainThread()) return;
  // A copy, so a callback may register or unregister others without breaking the loop; one removed
  // during the loop still gets this line.
  auto callbacks = S().logCallbacks;
  for (auto& [id, cb] : callbacks) cb(message, stackTrace, type);
  if (!S().isInitialized) return;
  if (!message.empty() && ErrorReport::IsFilter(message)) return;
  bool known = false;
  LogSeverity severity = SeverityOf(type, known);
  if (S().uncaughtAutoReportOnce || !known) return;
  if (S().sending) return;
  HandleLine(severity, "", message, stackTrace, true);
}

// Tries one text form for errors and another for exceptions, then settles the name, then looks for
// an embedded stack trace. A line that fits no form keeps its text and stack.
HiccupAgent::ParsedLine HiccupAgent::ParseLine(LogSeverity severity, const std::string& name,
                                               const std::string& message, const std::string& stackTrace) {
  using Lumeko::Modules::Native::Regex;
  std::string msg = message, stack = stackTrace, parsedName, reason;
  if (!msg.empty()) {
    if (severity == LogSeverity::LogError && StartsWith(msg, "Unhandled Exception:")) {
      // For "Unhandled Exception: System.IOException: disk full at A.B at C.D" the name becomes
      // "IOException", the reason "disk full", and the frames "A.B" and "C.D" go on lines of their
      // own below the given stack.
      auto m = Regex::Match(R"(^Unhandled\s+Exception:\s*(?<exceptionName>\S+):\s*(?<exceptionDetail>.*))", msg, true);
      if (m) {
        parsedName = Trim((*m)["exceptionName"]);
        auto dot = parsedName.rfind('.');
        if (dot != std::string::npos && dot > 0) parsedName = parsedName.substr(dot + 1);
        std::string detail = Trim((*m)["exceptionDetail"]);
        auto at = detail.find(" at ");
        if (at != std::string::npos && at > 0) {
          reason = detail.substr(0, at);
          std::string extra = ReplaceAll(detail.substr(at + 4), " at ", "\n");
          extra = ReplaceAll(ReplaceAll(extra, "in <filename unknown>:0", ""), "[0x00000]", "");
          stack = JoinStack(stack, Trim(extra));
        } else {
          reason = detail;
        }
        // The Lua form reads the whole detail again, so its reason replaces the one found above,
        // while its frames are added to what the stack already holds.
        auto lua = detail.find(".lua");
        auto tb = detail.find("stack traceback:");
        if (parsedName == "LuaScriptException" && lua != std::string::npos && lua > 0 && tb != std::string::npos &&
            tb > 0) {
          reason = detail.substr(0, tb);
          std::string extra = ReplaceAll(detail.substr(tb + std::string("stack traceback:").size()), " [", " \n[");
          stack = JoinStack(stack, Trim(extra));
        }
      }
    } else if (severity == LogSeverity::LogException && msg.find("Exception") != std::string::npos) {
      auto m = Regex::Match(R"(^(?<errorType>\S+):\s*(?<errorMessage>.*))", msg, true);
      if (m) {
        parsedName = Trim((*m)["errorType"]);
        reason = Trim((*m)["errorMessage"]);
      }
    }
  }
  // With no reason found, the full line stays the message.
  if (!reason.empty()) msg = reason;

  // A given name comes first, then the parsed one, then one made from the severity, such as
  // "EngineLogError". Report sends nothing for an empty name, so this last choice keeps unparsed
  // lines reportable.
  std::string finalName = !name.empty() ? name : parsedName;
  if (finalName.empty()) finalName = std::string(EnginePrefix) + LogSeverityName(severity);

  // A trace between the markers replaces all of the stack gathered above, and the text before it
  // becomes the message. A marker at position 0 is left alone, since no message would remain.
  const std::string begin = "--- Begin StackTrace ---\n";
  auto b = msg.find(begin);
  if (b != std::string::npos && b > 0) {
    stack = ReplaceAll(msg.substr(b + begin.size()), "\n--- End StackTrace ---", "");
    msg = TrimEnd(msg.substr(0, b));
  }
  return {finalName, msg, stack};
}

void HiccupAgent::HandleLine(LogSeverity severity, const std::string& name, const std::string& message,
                             const std::string& stackTrace, bool watched) {
  if (!S().isInitialized || severity == LogSeverity::Log) return;
  // At the default LogError (5) a watched assert (4) stops here and an exception (6) goes on.
  if (watched && static_cast<int>(severity) < static_cast<int>(S().autoReportLogLevel)) return;
  ParsedLine line = ParseLine(severity, name, message, stackTrace);
  Report(watched, line.name, line.message, line.stackTrace);
}

std::string HiccupAgent::CleanStackTrace(const std::string& stackTrace) {
  std::string out;
  std::size_t start = 0;
  while (start <= stackTrace.size()) {
    auto end = stackTrace.find('\n', start);
    std::string line = Trim(stackTrace.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? stackTrace.size() + 1 : end + 1;
    if (line.empty()) continue;
    if (StartsWith(line, "System.Collections.Generic.") || StartsWith(line, "ShimEnumerator") ||
        StartsWith(line, "Hiccup") || line.find("..ctor") != std::string::npos) {
      continue;
    }
    std::string lower = Lower(line);
    auto at = lower.find("(at");
    auto assets = lower.find("/assets/");
    // "Foo:Run () (at C:/work/Assets/Foo.cs:12)" becomes "Foo.Run () (at /Assets/Foo.cs:12)": the
    // path before "/Assets/" goes and the colon before the line number stays. Without both marks
    // every colon turns into a dot.
    if (at != std::string::npos && at > 0 && assets != std::string::npos && assets > 0) {
      line = ReplaceAll(line.substr(0, at), ":", ".") + "(at " + line.substr(assets);
    } else {
      line = ReplaceAll(line, ":", ".");
    }
    out += line + "\n";
  }
  return out;
}

// Only a stack handed in is cleaned; a trace taken here is sent as it comes.
void HiccupAgent::Report(bool watched, const std::string& name, const std::string& reason, std::string stackTrace) {
  if (name.empty()) return;
  if (stackTrace.empty()) {
    stackTrace = Engine::Debug::StackTrace(2);
    if (stackTrace.empty()) stackTrace = "Empty";
  } else {
    stackTrace = CleanStackTrace(stackTrace);
  }
  // The old value is saved before the constructor raises the flag, so a report inside another does
  // not clear it early. The destructor also restores it when a send throws.
  struct Sending {
    bool previous = S().sending;
    Sending() { S().sending = true; }
    ~Sending() { S().sending = previous; }
  } guard;
  PrintLog(LogSeverity::LogError, "ReportException: {0} {1}\n*********\n{2}\n*********", name, reason, stackTrace);
  // With auto quit on, a watched report stops the reporting of later watched lines; a direct
  // report sets this back to false.
  S().uncaughtAutoReportOnce = watched && S().autoQuitApplicationAfterReport;
  HiccupUtility::ReportException(name, reason, stackTrace, 4);
}
