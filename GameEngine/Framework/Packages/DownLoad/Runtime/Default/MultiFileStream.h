// The ranged resume store of one destination D: D + ".head" and one range file D + "." + i per range.
//
// Invariants:
//  - Range i covers [i * r, min((i + 1) * r, Size)) with r = ceil(Size / n); a size too small for n
//    ranges gets fewer ranges (EffectiveThreadCount), never empty ones.
//  - A range file whose header does not match that layout or the head's entity tag, or that holds
//    more than its Length, is rewritten empty: a file with holes or foreign bytes never passes.
//  - Writes never pass a range's end; bytes outside every range fail with IndexOutOfRangeException.
//  - Every range file is locked exclusively while the store is open (range 0 first, before the head
//    is read or replaced), so a second store on D fails with an IOException.
//  - Export writes D under a temporary name and renames it, and only then deletes head and ranges,
//    so a crash in between never loses the download.
//  - Locks: the store lock, then one range lock; never the other order. Dispose closes every file at
//    once; a later Write fails instead of reaching a reused descriptor.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/FileHandle.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSHeadData.h"

namespace Lumeko::DownLoad::Default {

class MultiFileStream final : public DownloadStream {
 public:
  // Opens or creates the state of `fileName`. `head` none opens existing state only
  // (FileNotFoundException without one). A stored head of another tag or size is replaced when
  // `deleteUnMatchingOldFiles`, else FileLoadException. An unreadable stored head counts as none.
  MultiFileStream(std::string fileName, std::optional<MFSHeadData> head, bool deleteUnMatchingOldFiles);
  ~MultiFileStream() override;

  static bool Exists(const std::string& fileName);
  static std::optional<MFSHeadData> ReadHead(const std::string& fileName);
  static bool Delete(const std::string& fileName);
  // Number of ranges a size is split into when `threadCount` are asked for (at least 1).
  static std::int32_t EffectiveThreadCount(std::int64_t size, std::int32_t threadCount);
  static std::int64_t RangeSize(std::int64_t size, std::int32_t threadCount);

  std::optional<MFSHeadData> HeadData() const;
  int SectionCount() const;
  std::int64_t GetSectionPosition(int sectionIndex, bool relative);
  MFSPartData GetSectionHeadData(int sectionIndex) const;

  void Write(std::int64_t position, std::span<const std::uint8_t> buffer, int offset, int count);
  int Read(std::int64_t position, std::span<std::uint8_t> buffer, int offset, int count);
  std::optional<std::string> ExportToDisk(bool deleteSectionFiles, bool overwrite, int bufferSize);

  std::optional<std::string> Finish() override { return ExportToDisk(true, true, 500000); }
  bool CanRead() const override { return !IsDisposed(); }
  bool CanSeek() const override { return !IsDisposed(); }
  bool CanWrite() const override { return !IsDisposed(); }
  std::int64_t Length() const override;
  std::int64_t Position() const override { return position_; }
  void SetPosition(std::int64_t value) override { position_ = value; }
  void Dispose(bool disposing) override;
  void Flush() override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  void SetLength(std::int64_t value) override;
  int Read(std::span<std::uint8_t> buffer, int offset, int count) override;
  void Write(std::span<const std::uint8_t> buffer, int offset, int count) override;

 private:
  struct SectionData {
    SectionData(MFSPartData data, FileHandle stream) : Data(std::move(data)), Stream(std::move(stream)) {}
    MFSPartData Data;
    FileHandle Stream;
    std::mutex Lock;
    std::int64_t Position = 0;
  };

  void OpenSections();
  template <class Fn>
  int Walk(std::int64_t position, int count, Fn&& fn);

  std::string fileName_;
  std::optional<MFSHeadData> head_;
  mutable std::mutex storeLock_;
  std::vector<std::unique_ptr<SectionData>> sections_;
  std::int64_t position_ = 0;
};

}  // namespace Lumeko::DownLoad::Default
