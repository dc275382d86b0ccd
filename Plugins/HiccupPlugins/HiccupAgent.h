// The crash-report agent: watches the engine log and sends error and exception lines to the host.
//
// Invariants:
//  - Only lines logged on the main thread are handled, so no route is sent from a worker.
//  - While a report is being sent, watched lines are dropped: a report never causes a report (the
//    protocol client's own failure lines included).
//  - The watch is registered once and never removed.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/Log/LogType.h"
#include "Platform/Text/Format.h"
#include "Plugins/HiccupPlugins/LogSeverity.h"

class HiccupAgent {
 public:
  using LogCallback = std::function<void(const std::string& message, const std::string& stackTrace, Engine::LogType)>;
  using ExtrasHandler = std::function<std::map<std::string, std::string>()>;

  // The prefix of report names made from a severity alone ("EngineLogError").
  static constexpr const char* EnginePrefix = "Engine";

  static void EnableExceptionHandler();
  static void InitWithAppId(const std::string& appId);
  // Callbacks that receive every engine log line first; the id removes it.
  static std::uint64_t RegisterLogCallback(LogCallback callback);
  static void UnregisterLogCallback(std::uint64_t id);
  static void SetLogCallbackExtrasHandler(ExtrasHandler handler);
  static void ConfigAutoReportLogLevel(LogSeverity level);
  static void ConfigAutoQuitApplication(bool autoQuit);
  static bool IsInitialized();
  static bool AutoQuitApplicationAfterReport();

  static void SetUserId(const std::string& userId);
  // Fills the format's numbered placeholders; an empty format sends nothing. Needs no initialisation.
  template <typename... A>
  static void PrintLog(LogSeverity severity, const std::string& format, const A&... args) {
    PrintLogList(severity, format, {Engine::Text::FormatArg(args)...});
  }
  static void PrintLogList(LogSeverity severity, const std::string& format,
                           const std::vector<Engine::Text::FormatArg>& args);
  static void ReportException(const std::exception& e, const std::string& message);
  static void ReportException(const std::string& name, const std::string& message, const std::string& stackTrace);

  // What a line becomes before it is reported: parsed name, message and stack trace. Exposed for tests.
  struct ParsedLine {
    std::string name;
    std::string message;
    std::string stackTrace;
  };
  static ParsedLine ParseLine(LogSeverity severity, const std::string& name, const std::string& message,
                              const std::string& stackTrace);
  static std::string CleanStackTrace(const std::string& stackTrace);

  // Back to the start state (tests): switches reset, callbacks dropped; the watch stays registered.
  static void ResetForTests();

 private:
  static void OnLogMessage(const std::string& message, const std::string& stackTrace, Engine::LogType type);
  static void HandleLine(LogSeverity severity, const std::string& name, const std::string& message,
                         const std::string& stackTrace, bool watched);
  static void Report(bool watched, const std::string& name, const std::string& reason, std::string stackTrace);
};
