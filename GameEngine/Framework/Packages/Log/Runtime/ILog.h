// A named logger: five levels, each with message, message-and-exception and format forms.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "GameEngine/Framework/Packages/Log/Runtime/Level.h"
#include "Platform/Text/Format.h"

namespace Lumeko::Log {

// Gives callers many ways to log while an implementation supplies only `Write` and `IsEnabled`.
// Plain messages go straight to `Write`, which must do its own level check because nothing before
// it has done one. Exception forms ask `IsEnabled` first and then build the combined text, whereas
// format forms build their text first and leave the decision to `Write`.
class ILog {
 public:
  virtual ~ILog() = default;

  // One entry point per level; the convenience forms below all end here.
  virtual void Write(Level level, std::string_view message) = 0;
  virtual bool IsEnabled(Level level) const = 0;

  void Debug(std::string_view m) { Write(Level::DEBUG, m); }
  void Info(std::string_view m) { Write(Level::INFO, m); }
  void Warn(std::string_view m) { Write(Level::WARN, m); }
  void Error(std::string_view m) { Write(Level::ERROR, m); }
  void Fatal(std::string_view m) { Write(Level::FATAL, m); }

  void Debug(std::string_view m, const std::exception& e) { WriteException(Level::DEBUG, m, e); }
  void Info(std::string_view m, const std::exception& e) { WriteException(Level::INFO, m, e); }
  void Warn(std::string_view m, const std::exception& e) { WriteException(Level::WARN, m, e); }
  void Error(std::string_view m, const std::exception& e) { WriteException(Level::ERROR, m, e); }
  void Fatal(std::string_view m, const std::exception& e) { WriteException(Level::FATAL, m, e); }
  // Takes what `std::current_exception()` returns, so a `catch (...)` block can log an exception
  // whose type it does not know.
  void Error(std::string_view m, std::exception_ptr e) { WriteException(Level::ERROR, m, e); }
  void Warn(std::string_view m, std::exception_ptr e) { WriteException(Level::WARN, m, e); }

  // Format forms: numbered placeholders; a format that does not fit its arguments throws
  // Engine::Text::FormatException to the caller, even when the level is disabled.
  template <typename... A>
  void DebugFormat(std::string_view f, const A&... a) { WriteFormat(Level::DEBUG, f, {Engine::Text::FormatArg(a)...}); }
  template <typename... A>
  void InfoFormat(std::string_view f, const A&... a) { WriteFormat(Level::INFO, f, {Engine::Text::FormatArg(a)...}); }
  template <typename... A>
  void WarnFormat(std::string_view f, const A&... a) { WriteFormat(Level::WARN, f, {Engine::Text::FormatArg(a)...}); }
  template <typename... A>
  void ErrorFormat(std::string_view f, const A&... a) { WriteFormat(Level::ERROR, f, {Engine::Text::FormatArg(a)...}); }
  template <typename... A>
  void FatalFormat(std::string_view f, const A&... a) { WriteFormat(Level::FATAL, f, {Engine::Text::FormatArg(a)...}); }

  // Lets a caller skip preparing a costly message; the plain and format forms evaluate their
  // arguments whatever the level is.
  bool IsDebugEnabled() const { return IsEnabled(Level::DEBUG); }
  bool IsInfoEnabled() const { return IsEnabled(Level::INFO); }
  bool IsWarnEnabled() const { return IsEnabled(Level::WARN); }
  bool IsErrorEnabled() const { return IsEnabled(Level::ERROR); }
  bool IsFatalEnabled() const { return IsEnabled(Level::FATAL); }

  // "{0} Exception:{1}": the message and the exception's full text (type and message).
  static std::string ExceptionMessage(std::string_view message, const std::exception& e);
  // Accepts a null pointer, which leaves the part after "Exception:" empty.
  static std::string ExceptionMessage(std::string_view message, std::exception_ptr e);

 private:
  // Checked here so that a disabled level does not pay for looking up the type name and joining
  // the text.
  void WriteException(Level level, std::string_view m, const std::exception& e) {
    if (IsEnabled(level)) Write(level, ExceptionMessage(m, e));
  }
  void WriteException(Level level, std::string_view m, std::exception_ptr e) {
    if (IsEnabled(level)) Write(level, ExceptionMessage(m, e));
  }
  // Formatting comes before any level check on purpose: a bad format then shows up at once, and
  // not only after someone lowers the level. The cost is that a disabled message is still
  // formatted.
  void WriteFormat(Level level, std::string_view f, const std::vector<Engine::Text::FormatArg>& args) {
    std::string text = Engine::Text::FormatList(f, args);
    Write(level, text);
  }
};

}  // namespace Lumeko::Log
