/*
 * Wraps POSIX file calls so that a descriptor has one owner and failures surface as IOException.
 * Reads and writes carry their own offset and loop until the count is met, so they neither use nor
 * move the shared file position. The path helpers below work without an open handle, except
 * WriteFileAtomically, which builds on FileHandle to write, flush and rename.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/FileHandle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"

namespace Lumeko::DownLoad::Default {

namespace {

[[noreturn]] void ThrowIo(const std::string& what, const std::string& path, int err) {
  throw IOException(what + " '" + path + "': " + std::strerror(err));
}

}  // namespace

FileHandle::~FileHandle() {
  Close();
}

FileHandle::FileHandle(FileHandle&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  // Without this both objects would close the same descriptor, and the second close could hit an
  // unrelated file that had been given the number since.
  other.fd_ = -1;
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  // Moving onto itself would otherwise close the descriptor and lose it.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

FileHandle FileHandle::OpenReadWrite(const std::string& path, bool create, bool lockExclusive) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
  if (fd < 0) ThrowIo("cannot open", path, errno);
  // Wrapped before locking, so the descriptor is closed when a throw below leaves the function.
  FileHandle f(fd, path);
  if (lockExclusive && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, since building the message may itself change errno.
    int err = errno;
    if (err == EWOULDBLOCK) throw IOException("文件正被另一个下载占用: '" + path + "'");
    ThrowIo("cannot lock", path, err);
  }
  return f;
}

FileHandle FileHandle::OpenRead(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowIo("cannot open", path, errno);
  return FileHandle(fd, path);
}

FileHandle FileHandle::CreateTruncated(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowIo("cannot create", path, errno);
  return FileHandle(fd, path);
}

void FileHandle::Fail(const char* what) const {
  // A closed handle is refused before any system call, so errno would hold a stale, unrelated
  // reason.
  if (fd_ < 0) throw IOException(std::string(what) + " '" + path_ + "': file is closed");
  ThrowIo(what, path_, errno);
}

std::int64_t FileHandle::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) Fail("cannot stat");
  return static_cast<std::int64_t>(st.st_size);
}

std::size_t FileHandle::ReadAt(void* buffer, std::size_t count, std::int64_t offset) const {
  if (fd_ < 0) Fail("cannot read");
  auto* p = static_cast<char*>(buffer);
  std::size_t done = 0;
  // pread may return less than asked before the end of the file, so only 0 ends the loop early.
  // Asking for 100 bytes at offset 50 of a 120-byte file gives 70, then 0, and returns 70.
  while (done < count) {
    ssize_t n = ::pread(fd_, p + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read");
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

void FileHandle::WriteAt(const void* buffer, std::size_t count, std::int64_t offset) {
  if (fd_ < 0) Fail("cannot write");
  const auto* p = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    // A short write continues from where it stopped; if a later round fails, the bytes already
    // written stay in the file.
    ssize_t n = ::pwrite(fd_, p + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write");
    }
    done += static_cast<std::size_t>(n);
  }
}

std::int64_t FileHandle::CopyFrom(const FileHandle& source, std::int64_t from, std::int64_t to, std::int64_t count) {
  if (fd_ < 0) Fail("cannot write");
  loff_t in = from, out = to;
  std::int64_t done = 0;
  while (done < count) {
    // The kernel advances in and out by the bytes copied, so each round continues after the last
    // one.
    ssize_t n = ::copy_file_range(source.fd_, &in, fd_, &out, static_cast<std::size_t>(count - done), 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Leaves the loop instead of throwing, so the return value tells the caller how much is
      // still to be copied by other means: with 0 of 4096 copied, all of it.
      if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) break;  // copy by hand
      Fail("cannot copy");
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

void FileHandle::Truncate(std::int64_t length) {
  if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(length)) != 0) Fail("cannot truncate");
}

void FileHandle::Sync() {
  // fdatasync waits for the data and the metadata needed to read it back, such as a new size, but
  // may leave out time stamps.
  if (fd_ < 0 || ::fdatasync(fd_) != 0) Fail("cannot flush");
}

void FileHandle::Close() {
  if (fd_ >= 0) {
    ::close(fd_);  // releases the lock too
    fd_ = -1;
  }
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // Follows symbolic links; a folder gives false, and so does any stat failure, including a path
  // that may not be searched.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void CreateParentFolder(const std::string& path) {
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare name such as "a.bin" has no parent part and lies in the working folder, so nothing
  // needs creating.
  if (parent.empty()) return;
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  if (ec) throw IOException("cannot create folder '" + parent.string() + "': " + ec.message());
}

void RemoveFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowIo("cannot delete", path, errno);
}

bool TryRemoveFile(const std::string& path) noexcept {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

void RenameFile(const std::string& from, const std::string& to) {
  // Replaces an existing file at the target in one step, but fails when the two paths are on
  // different file systems.
  if (::rename(from.c_str(), to.c_str()) != 0) ThrowIo("cannot rename to '" + to + "'", from, errno);
}

void WriteFileAtomically(const std::string& path, const std::string& data) {
  static std::atomic<unsigned> counter{0};
  // The process id and the counter keep concurrent writers of one path apart: process 12 writing
  // "a" first uses "a.tmp12-0".
  std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  try {
    FileHandle f = FileHandle::CreateTruncated(tmp);
    f.WriteAt(data.data(), data.size(), 0);
    // Flushed before the rename; otherwise a crash could leave the final name pointing at
    // incomplete data.
    f.Sync();
    f.Close();
    RenameFile(tmp, path);
  } catch (...) {
    // Uses the variant that does not throw, so the original failure is the one passed on.
    TryRemoveFile(tmp);
    throw;
  }
}

}  // namespace Lumeko::DownLoad::Default
