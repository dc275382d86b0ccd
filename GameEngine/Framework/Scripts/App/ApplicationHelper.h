// The application log: while this component is enabled, every engine log entry except warnings is
// appended to "app.log" in the persistent data folder, from whichever thread logged it.
//
// Appends are serialized by one lock and written whole, so lines of several threads never interleave.
// A file found not ending in a line break (an entry cut by a kill) gets one before the next entry.
// A failed append drops that entry; the first failure is reported once to standard error. The file
// handler never logs, so it cannot recurse.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"
#include "Platform/Log/LogType.h"

namespace Lumeko::Framework::App {

class ApplicationHelper : public Base::Singleton::MonoSingleton<ApplicationHelper> {
 public:
  ~ApplicationHelper() override;

  // Persistent data folder + "/app.log" on a mobile platform, "app.log" elsewhere.
  static std::string path();

  void Application_logMessageReceived(const std::string& message, const std::string& stackTrace, Engine::LogType type);

  // Desktop tool: splits at the first blank into program and arguments (blank-separated, double
  // quotes group), starts the program without a shell in `workingFolder` when given, and returns its
  // whole standard output once it exited. Fails with std::runtime_error when it cannot start.
  static std::string ExecuteCommand(const std::string& commandLine, const std::string& workingFolder = {});
  // Reports whether the process runs inside the engine's editor: never in the app.
  static bool AddSceneToBuildSettings(const std::string& path);
  void Dispose() override {}

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  // Shared with the log handler, which may still run on another thread while the component goes away.
  struct FileSink {
    std::mutex mutex;
    std::string path;
    // Kept open between entries (one open per entry cost every start a system call pair per line);
    // reopened when the path changes.
    int fd = -1;
    std::string openPath;
    bool reportedFailure = false;
    ~FileSink();
    void Append(const std::string& text);
    void Write(const std::string& message, const std::string& stackTrace, Engine::LogType type);
  };

  std::optional<std::uint64_t> subscription_;
  std::shared_ptr<FileSink> sink_ = std::make_shared<FileSink>();
};

}  // namespace Lumeko::Framework::App
