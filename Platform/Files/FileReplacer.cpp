#include "Platform/Files/FileReplacer.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <mutex>
#include <set>
#include <string>

#include "Platform/Files/FileError.h"
#include "Platform/Files/FileFaults.h"

namespace Engine::Files {
namespace {

constexpr std::string_view kMark = ".lktmp-";

std::mutex& HookMutex() {
  static std::mutex m;
  return m;
}
std::function<int(FaultPoint, const std::filesystem::path&)>& Hook() {
  static std::function<int(FaultPoint, const std::filesystem::path&)> hook;
  return hook;
}

int Fault(FaultPoint point, const std::filesystem::path& target) {
  std::lock_guard lock(HookMutex());
  return Hook() ? Hook()(point, target) : 0;
}

// The temporaries this process is writing now, by file name (unique within the process whatever the
// folder, and however the folder is spelled): a sweep must not take them for a dead writer's.
std::mutex& InFlightMutex() {
  static std::mutex m;
  return m;
}
std::set<std::string>& InFlight() {
  static std::set<std::string> s;
  return s;
}

// "<name>.lktmp-<pid>-<n>": the writer's pid, or 0 for a name of another shape.
pid_t WriterOf(std::string_view name) {
  auto at = name.rfind(kMark);
  if (at == std::string_view::npos) return 0;
  std::string_view rest = name.substr(at + kMark.size());
  auto dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
  long pid = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
  if (ec != std::errc() || end != rest.data() + dash || pid <= 0) return 0;
  for (char c : rest.substr(dash + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  return static_cast<pid_t>(pid);
}

// Removes the temporaries of dead writers, once per folder and process: a writer only leaves one
// behind when it is killed, so later writes of this process need not look again.
void SweepOnce(const std::filesystem::path& folder) {
  static std::mutex m;
  static std::set<std::string> swept;
  static pid_t owner = 0;
  {
    std::lock_guard lock(m);
    if (owner != ::getpid()) {  // a forked child is a new writer: its first writes look again
      owner = ::getpid();
      swept.clear();
    }
    if (!swept.insert(folder.string()).second) return;
  }
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const pid_t self = ::getpid();
  while (dirent* e = ::readdir(dir)) {
    pid_t writer = WriterOf(e->d_name);
    if (writer == 0) continue;
    if (writer == self) {
      // A killed writer's pid can come back to a later start (pids are reused, and often the same
      // in a container): what this process is not writing now is such a leftover.
      std::lock_guard lock(InFlightMutex());
      if (InFlight().count(e->d_name)) continue;
    } else if (::kill(writer, 0) == 0 || errno != ESRCH) {
      continue;  // alive, or not ours to judge
    }
    ::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

std::atomic<unsigned long> sequence{0};

// "<target name>.lktmp-<pid>-<n>", with the target's name cut (at a character boundary) so that the
// whole name fits in a file name wherever the target's own name does.
std::filesystem::path TemporaryFor(const std::filesystem::path& target, unsigned long n) {
  const std::string suffix = std::string(kMark) + std::to_string(::getpid()) + "-" + std::to_string(n);
  std::string name = target.filename().string();
  const std::size_t room = NAME_MAX > suffix.size() ? NAME_MAX - suffix.size() : 0;
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return target.parent_path() / (name + suffix);
}

}  // namespace

void SetFaultHookForTesting(std::function<int(FaultPoint, const std::filesystem::path&)> hook) {
  std::lock_guard lock(HookMutex());
  Hook() = std::move(hook);
}

FileReplacer::FileReplacer(std::filesystem::path target, unsigned mode) : target_(std::move(target)) {
  if (target_.filename().empty()) throw FileError(EISDIR, "not a file path", target_);
  SweepOnce(target_.parent_path());
  if (int injected = Fault(FaultPoint::Create, target_)) throw FileError(injected, "cannot create", TemporaryFor(target_, 0));
  for (int attempt = 0;; ++attempt) {
    std::filesystem::path temp = TemporaryFor(target_, ++sequence);
    {
      std::lock_guard lock(InFlightMutex());
      InFlight().insert(temp.filename().string());
    }
    fd_ = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd_ >= 0) {
      temp_ = std::move(temp);
      return;
    }
    const int code = errno;
    {
      std::lock_guard lock(InFlightMutex());
      InFlight().erase(temp.filename().string());
    }
    // A name left by an earlier process of the same pid in a folder already swept: take the next.
    if (code != EEXIST || attempt == 100) throw FileError(code, "cannot create", temp);
  }
}

FileReplacer::~FileReplacer() { Discard(); }

void FileReplacer::Discard() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    Forget();
  }
}

void FileReplacer::Forget() noexcept {
  std::lock_guard lock(InFlightMutex());
  InFlight().erase(temp_.filename().string());
  temp_.clear();
}

void FileReplacer::Fail(int errorNumber, const char* what) {
  std::filesystem::path temp = temp_;
  Discard();
  throw FileError(errorNumber, what, temp.empty() ? target_ : temp);
}

void FileReplacer::Write(const void* data, std::size_t size) {
  if (fd_ < 0) throw FileError(EBADF, "already finished", target_);
  if (int injected = Fault(FaultPoint::Write, target_)) Fail(injected, "cannot write");
  auto p = static_cast<const unsigned char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd_, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : ENOSPC, "cannot write");
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void FileReplacer::Commit() {
  if (fd_ < 0) throw FileError(EBADF, "already finished", target_);
  if (int injected = Fault(FaultPoint::Flush, target_)) Fail(injected, "cannot flush");
  if (::fsync(fd_) != 0) Fail(errno, "cannot flush");
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) Fail(errno, "cannot close");
  if (int injected = Fault(FaultPoint::Rename, target_)) Fail(injected, "cannot replace");
  if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno, "cannot replace");
  Forget();
}

bool IsTemporaryName(std::string_view fileName) { return WriterOf(fileName) != 0; }

void ReplaceFile(const std::filesystem::path& target, std::string_view bytes, unsigned mode) {
  FileReplacer out(target, mode);
  out.Write(bytes);
  out.Commit();
}

void ReplaceFileWithCopy(const std::filesystem::path& target, const std::filesystem::path& source, unsigned mode) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw FileError(errno, "cannot open", source);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{in};
  struct stat st {};
  if (::fstat(in, &st) != 0) throw FileError(errno, "cannot read", source);
  if (S_ISDIR(st.st_mode)) throw FileError(EISDIR, "cannot read", source);
  FileReplacer out(target, mode);
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(errno, "cannot read", source);
    if (n == 0) break;
    out.Write(buffer, static_cast<std::size_t>(n));
  }
  out.Commit();
}

}  // namespace Engine::Files
