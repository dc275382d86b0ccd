// An open file descriptor with positional reads and writes and an exclusive advisory lock.
//
// Linux has no "no sharing" open mode: stores take flock(LOCK_EX | LOCK_NB) on the files they own,
// so a second store on the same files (this process or another) fails instead of mixing writes.
// Every failure of the file system is an IOException carrying the path and the system's reason.
#pragma once

#include <cstdint>
#include <string>

namespace Lumeko::DownLoad::Default {

class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(FileHandle&& other) noexcept;
  FileHandle& operator=(FileHandle&& other) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Read and write; creates the file when missing. With `lockExclusive`, fails when another open
  // file holds the lock.
  static FileHandle OpenReadWrite(const std::string& path, bool create, bool lockExclusive);
  static FileHandle OpenRead(const std::string& path);
  // Created anew (truncated) for writing.
  static FileHandle CreateTruncated(const std::string& path);

  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  std::int64_t Size() const;
  // Reads up to `count` bytes at `offset`; fewer only at the end of the file.
  std::size_t ReadAt(void* buffer, std::size_t count, std::int64_t offset) const;
  void WriteAt(const void* buffer, std::size_t count, std::int64_t offset);
  // Copies up to `count` bytes from `source` at `from` to this file at `to` inside the kernel; returns
  // the bytes copied (fewer at the source's end, 0 where the kernel cannot copy between the two).
  std::int64_t CopyFrom(const FileHandle& source, std::int64_t from, std::int64_t to, std::int64_t count);
  void Truncate(std::int64_t length);
  void Sync();
  void Close();

 private:
  FileHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  [[noreturn]] void Fail(const char* what) const;
  int fd_ = -1;
  std::string path_;
};

// Helpers over paths; failures are IOExceptions unless the name says otherwise.
bool FileExists(const std::string& path);
void CreateParentFolder(const std::string& path);
// Removes a file; a missing file is not a failure.
void RemoveFile(const std::string& path);
bool TryRemoveFile(const std::string& path) noexcept;
void RenameFile(const std::string& from, const std::string& to);
// Writes `data` to a temporary name beside `path`, flushes it to disk and renames it over `path`,
// so readers see the old content or the new one, never a torn file.
void WriteFileAtomically(const std::string& path, const std::string& data);

}  // namespace Lumeko::DownLoad::Default
