// The application log file and the desktop command tool.
#include "GameEngine/Framework/Scripts/App/ApplicationHelper.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "Platform/Core/Application.h"
#include "Platform/Log/Debug.h"

extern char** environ;

namespace Lumeko::Framework::App {

namespace {

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // Stamps are in local time. The reentrant call is used because entries come from several threads
  // and std::localtime shares one buffer.
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// Blank-separated words; double quotes group blanks into a word and are dropped.
std::vector<std::string> SplitArguments(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  // The any flag records that a word has begun even if it is empty, so a "" b yields three words.
  // Quotes may also open inside a word: x"y z" becomes xy z. An unclosed quote runs to the end of
  // the text.
  bool quoted = false, any = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

}  // namespace

ApplicationHelper::~ApplicationHelper() {
  // Covers a component destroyed while still enabled; OnDisable clears the subscription, so it is
  // not removed twice.
  if (subscription_) Engine::Debug::RemoveLogMessageReceived(*subscription_);
}

std::string ApplicationHelper::path() {
  if (Engine::Application::isMobilePlatform()) return Engine::Application::persistentDataPath() + "/app.log";
  return "app.log";
}

void ApplicationHelper::OnEnable() {
  {
    // The path is set again on each enable, under the lock, because a handler on another thread
    // may be reading it in Append.
    std::lock_guard lock(sink_->mutex);
    sink_->path = path();
  }
  // A second subscription would write each entry twice.
  if (subscription_) return;
  // The handler captures the shared sink and not this component, so a late call still finds a live
  // object.
  subscription_ = Engine::Debug::AddLogMessageReceived(
      [sink = sink_](const std::string& m, const std::string& st, Engine::LogType t) { sink->Write(m, st, t); });
}

void ApplicationHelper::OnDisable() {
  if (!subscription_) return;
  Engine::Debug::RemoveLogMessageReceived(*subscription_);
  subscription_.reset();
}

void ApplicationHelper::Application_logMessageReceived(const std::string& message, const std::string& stackTrace,
                                                       Engine::LogType type) {
  sink_->Write(message, stackTrace, type);
}

void ApplicationHelper::FileSink::Write(const std::string& message, const std::string& stackTrace,
                                        Engine::LogType type) {
  if (type == Engine::LogType::Warning) return;
  Append("[" + Now() + " " + Engine::LogTypeName(type) + "] " + message + "\n" + stackTrace + "\n");
}

ApplicationHelper::FileSink::~FileSink() {
  if (fd >= 0) ::close(fd);
}

void ApplicationHelper::FileSink::Append(const std::string& text) {
  std::lock_guard lock(mutex);
  // Closing here makes the open step below run for the new path.
  if (fd >= 0 && openPath != path) {
    ::close(fd);
    fd = -1;
  }
  std::string_view out = text;
  // Declared outside the block because out may point into it until the write loop ends.
  std::string withBreak;
  if (fd < 0) {
    // O_APPEND puts each write at the current end of the file, whatever the seek below does. Read
    // access is needed for the check of the last byte, and O_CLOEXEC keeps the handle out of
    // programs started by ExecuteCommand.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    openPath = path;
    // An entry cut by a kill leaves the file without its final line break: start on a line of our own.
    char last = '\n';
    const off_t end = fd >= 0 ? ::lseek(fd, 0, SEEK_END) : -1;
    if (end > 0 && ::pread(fd, &last, 1, end - 1) == 1 && last != '\n') {
      withBreak = "\n" + text;
      out = withBreak;
    }
  }
  bool ok = fd >= 0;
  std::size_t done = 0;
  // A write may take only part of the text: after 60 of 100 bytes the next one starts at offset
  // 60. An interrupted call is repeated, and a zero result counts as failure so that the loop
  // ends.
  while (ok && done < out.size()) {
    ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Saved before the close below can overwrite errno.
  int err = errno;
  if (!ok && fd >= 0) {
    // A handle that failed (the file went away, the disk filled) is not trusted for the next entry.
    ::close(fd);
    fd = -1;
  }
  if (!ok && !reportedFailure) {
    reportedFailure = true;
    std::fprintf(stderr, "app.log: cannot append to %s: %s (later failures are not reported)\n", path.c_str(),
                 std::strerror(err));
  }
}

std::string ApplicationHelper::ExecuteCommand(const std::string& commandLine, const std::string& workingFolder) {
  auto blank = commandLine.find(' ');
  std::string program = commandLine.substr(0, blank);
  std::vector<std::string> args{program};
  if (blank != std::string::npos)
    for (auto& a : SplitArguments(commandLine.substr(blank + 1))) args.push_back(a);
  // These pointers refer to the strings in args, so args must not change until the program is
  // started. The closing null marks the end of the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipefd[2];
  // With O_CLOEXEC the child loses both pipe ends on start; the copy made as its standard output
  // does not inherit the flag and stays open.
  if (::pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipefd[1], STDOUT_FILENO);
  if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
  pid_t pid = 0;
  // A name without a slash is searched for in PATH. The error is the return value and not errno,
  // which is why rc is put into the message.
  int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipefd[1]);
  if (rc != 0) {
    ::close(pipefd[0]);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
  std::string out;
  char buf[4096];
  // Reading ends when the last write end closes, so the parent had to close its own first.
  // Draining the pipe before waiting matters too: a child with more output than the pipe holds
  // would block and never exit.
  for (;;) {
    ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(pipefd[0]);
  int status = 0;
  // Collects the child so that it does not remain a zombie. Its exit status is not passed on, so
  // callers have only the output to judge by.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return out;
}

bool ApplicationHelper::AddSceneToBuildSettings(const std::string&) { return Engine::Application::isEditor(); }

}  // namespace Lumeko::Framework::App
