// A read-only ZIP archive (stored and deflated entries, ZIP64), shareable between threads.
//
// Invariants:
//  - A ZipArchive is a handle: copies share one open archive, which closes when the last handle and the
//    last stream over it are gone.
//  - The directory is read once at Open and never changes; streams read the one shared file descriptor
//    with positioned reads, so streams of one archive may be read from several threads at once, unlocked.
//  - Entry data is checked against its CRC when a stream reaches its end; a mismatch throws ZipError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Zip/ZipEntry.h"

namespace Engine::Zip {

class ZipEntryStream;

class ZipArchive {
 public:
  // Throws ZipError naming the path and the reason (missing file, not a ZIP, inconsistent archive).
  static ZipArchive Open(const std::string& path);

  const std::string& Path() const;
  std::int64_t EntryCount() const;
  ZipEntry Entry(std::int64_t index) const;  // throws ZipError for an index out of range
  std::vector<ZipEntry> Entries() const;     // central-directory order
  std::optional<std::int64_t> Locate(std::string_view name, bool ignoreCase = false) const;

  std::vector<std::uint8_t> ReadAll(std::int64_t index) const;
  ZipEntryStream OpenStream(std::int64_t index) const;

  struct State;

 private:
  explicit ZipArchive(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::shared_ptr<State> state_;
};

// The decompressed bytes of one entry, read front to back.
class ZipEntryStream {
 public:
  ZipEntryStream(ZipEntryStream&&) noexcept;
  ZipEntryStream& operator=(ZipEntryStream&&) noexcept;
  ~ZipEntryStream();

  // Up to `count` bytes; 0 at the end. Throws ZipError on damaged data.
  std::size_t Read(void* buffer, std::size_t count);
  std::int64_t Size() const { return size_; }
  std::int64_t Position() const { return position_; }

 private:
  friend class ZipArchive;
  struct File;
  ZipEntryStream(std::shared_ptr<ZipArchive::State> archive, std::unique_ptr<File> file, std::int64_t size);
  std::shared_ptr<ZipArchive::State> archive_;
  std::unique_ptr<File> file_;
  std::int64_t size_ = 0;
  std::int64_t position_ = 0;
};

}  // namespace Engine::Zip
