// Loggers, the default factory and the facade.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <typeinfo>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogImpl.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Log {

namespace {

// Implements the path from asking for a logger to a written line. `LogManager` passes a request to
// the registered factory, or to the built-in one when none is registered. The built-in factory
// caches one logger per key, and those loggers read the level and the output target from it at
// each write, so a change reaches loggers already handed out. A line is stamped and assembled in
// `Format`, then goes to standard output or to the engine log.
std::string TypeNameOf(const std::exception& e) { return Engine::DemangledName(typeid(e)); }

// "A.B.Foo" gives "Foo"; a name without a dot is kept whole.
std::string ShortName(std::string_view full) {
  auto dot = full.rfind('.');
  return std::string(dot == std::string_view::npos ? full : full.substr(dot + 1));
}

}  // namespace

std::string ILog::ExceptionMessage(std::string_view message, const std::exception& e) {
  return Engine::Text::Format("{0} Exception:{1}", message, TypeNameOf(e) + ": " + e.what());
}

std::string ILog::ExceptionMessage(std::string_view message, std::exception_ptr e) {
  // Rethrowing a null pointer is undefined behaviour, so it is answered before the try block.
  if (!e) return Engine::Text::Format("{0} Exception:{1}", message, "");
  try {
    // Rethrowing is the standard way to get at the object behind an `exception_ptr`; the catch
    // clauses then sort it by type.
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ExceptionMessage(message, ex);
  } catch (...) {
    return Engine::Text::Format("{0} Exception:{1}", message, "unknown exception");
  }
}

const char* LogImpl::LevelWord(Level level) {
  switch (level) {
    case Level::DEBUG: return "DEBUG";
    case Level::INFO: return "INFO";
    case Level::WARN: return "WARN";
    case Level::ERROR: return "ERROR";
    case Level::FATAL: return "FATAL";
    default: return "ALL";
  }
}

bool LogImpl::IsEnabled(Level level) const {
  // With the level at WARN (3), INFO (2) is refused and ERROR (4) passes; OFF (6) refuses even
  // FATAL (5).
  return static_cast<int>(factory_.Level()) <= static_cast<int>(level);
}

std::string LogImpl::Format(std::string_view message, std::string_view levelWord) const {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  // Taken from the same `now` as the seconds, so the two parts of the stamp belong together.
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  char stamp[80];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  std::string line = stamp;
  line += " [";
  line += levelWord;
  line += "] ";
  line += name_;
  line += " - ";
  line += message;
  return line;
}

void LogImpl::Write(Level level, std::string_view message) {
  // ALL and OFF are thresholds, not message levels. They need their own test because
  // `IsEnabled(OFF)` is true at every setting, as 6 is the highest value.
  if (level == Level::ALL || level == Level::OFF || !IsEnabled(level)) return;
  std::string line = Format(message, LevelWord(level));
  if (!factory_.InUnity()) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    return;
  }
  switch (level) {
    case Level::WARN: Engine::Debug::LogWarning(line); break;
    case Level::ERROR:
    case Level::FATAL: Engine::Debug::LogError(line); break;
    default: Engine::Debug::Log(line); break;
  }
}

// One lock covers both search and insertion, so two threads asking for the same key get the same
// logger. `displayName` counts only when the key is new. The logger keeps a reference to this
// factory, which must therefore outlive it.
std::shared_ptr<ILog> DefaultLogFactory::Lookup(std::string_view key, std::string_view displayName) {
  std::lock_guard lock(mutex_);
  auto it = repositories_.find(key);
  if (it != repositories_.end()) return it->second;
  auto logger = std::make_shared<LogImpl>(std::string(displayName), *this);
  repositories_.emplace(std::string(key), logger);
  return logger;
}

std::shared_ptr<ILog> DefaultLogFactory::GetTypeLogger(std::string_view typeFullName) {
  return Lookup(typeFullName, ShortName(typeFullName));
}

std::shared_ptr<ILog> DefaultLogFactory::GetLogger(std::string_view name) { return Lookup(name, name); }

namespace {
struct ManagerState {
  DefaultLogFactory defaultFactory;
  std::mutex mutex;
  std::shared_ptr<ILogFactory> factory;
};
ManagerState& State() {
  static ManagerState* s = new ManagerState();  // loggers are used until the very end of the process
  return *s;
}
// Returns its own shared pointer, so the factory stays alive after the lock is released and is
// called without the lock held.
std::shared_ptr<ILogFactory> Registered() {
  std::lock_guard lock(State().mutex);
  return State().factory;
}
}  // namespace

DefaultLogFactory& LogManager::Default() { return State().defaultFactory; }

std::shared_ptr<ILog> LogManager::GetTypeLogger(std::string_view typeFullName) {
  if (auto f = Registered()) return f->GetTypeLogger(typeFullName);
  return Default().GetTypeLogger(typeFullName);
}

std::shared_ptr<ILog> LogManager::GetLogger(std::string_view name) {
  if (auto f = Registered()) return f->GetLogger(name);
  return Default().GetLogger(name);
}

void LogManager::Registry(std::shared_ptr<ILogFactory> factory) {
  std::lock_guard lock(State().mutex);
  // Registering the same factory again is accepted; a different one, or null, throws while one is
  // registered.
  if (State().factory && State().factory != factory) throw std::runtime_error("Don't register log factory many times");
  State().factory = std::move(factory);
}

void LogManager::ResetRegistryForTests() {
  std::lock_guard lock(State().mutex);
  State().factory.reset();
}

}  // namespace Lumeko::Log
