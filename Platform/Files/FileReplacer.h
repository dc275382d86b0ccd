// The one way to write a file: readers, and the next start after a kill at any instant, find the old
// file or the new one, whole, never a mix or a torn tail.
//
// Invariants:
//  - Bytes go to a temporary beside the target (same folder, so same file system), named
//    "<target name>.lktmp-<pid>-<n>": unique to the writer, so threads and processes never share one.
//    A target name too long for that suffix is cut in the temporary's name, so every target whose own
//    name fits can be written.
//  - Commit() flushes the temporary to disk (fsync) and renames it over the target; until then the
//    target is untouched. A replacer destroyed uncommitted, or a failed step, removes its temporary.
//  - Temporaries of writers that died (their process is gone, or its pid is now this process's and
//    this process is not writing them) are removed the first time this process writes into that folder.
//
//   FileReplacer out(path);        // throws FileError when the folder cannot take a file
//   out.Write(header); out.Write(body);
//   out.Commit();                  // throws FileError (ErrorNumber() ENOSPC on a full disk); old file kept
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace Engine::Files {

class FileReplacer {
 public:
  // Creates the temporary. The target's folder must exist; `mode` is the new file's permission bits.
  explicit FileReplacer(std::filesystem::path target, unsigned mode = 0644);
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;
  ~FileReplacer();

  void Write(const void* data, std::size_t size);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  void Commit();

  const std::filesystem::path& Target() const { return target_; }
  const std::filesystem::path& TemporaryPath() const { return temp_; }

 private:
  [[noreturn]] void Fail(int errorNumber, const char* what);
  void Discard() noexcept;
  void Forget() noexcept;

  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
};

// Replaces `target` with `bytes` through a FileReplacer. Throws FileError; the old file stays on failure.
void ReplaceFile(const std::filesystem::path& target, std::string_view bytes, unsigned mode = 0644);

// Whether a file name has the shape of a FileReplacer temporary (a writer's unfinished file), so that
// code copying a folder can leave such files behind.
bool IsTemporaryName(std::string_view fileName);

// Replaces `target` with a copy of the file `source`, read in pieces (for files too large to hold).
// Throws FileError naming `source` when it cannot be read; the old target stays on any failure.
void ReplaceFileWithCopy(const std::filesystem::path& target, const std::filesystem::path& source,
                         unsigned mode = 0644);

}  // namespace Engine::Files
