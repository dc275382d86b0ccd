#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MultiFileStream.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <thread>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSHeadHelper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSPartHelper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"

namespace Lumeko::DownLoad::Default {

namespace {

std::string HeadPath(const std::string& d) {
  return d + MFSHeadHelper::HEAD_FILE_SUFFIX;
}
std::string RangePath(const std::string& d, int i) {
  return d + "." + std::to_string(i);
}
bool SameTag(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  return a.value_or("") == b.value_or("");
}

}  // namespace

std::int64_t MultiFileStream::RangeSize(std::int64_t size, std::int32_t threadCount) {
  if (threadCount < 1) threadCount = 1;
  return static_cast<std::int64_t>(std::ceil(static_cast<double>(size) / threadCount));
}

std::int32_t MultiFileStream::EffectiveThreadCount(std::int64_t size, std::int32_t threadCount) {
  if (threadCount < 1 || size <= 0) return 1;
  std::int64_t r = RangeSize(size, threadCount);
  return static_cast<std::int32_t>(std::min<std::int64_t>(threadCount, (size + r - 1) / r));
}

bool MultiFileStream::Exists(const std::string& fileName) {
  return FileExists(HeadPath(fileName));
}

std::optional<MFSHeadData> MultiFileStream::ReadHead(const std::string& fileName) {
  try {
    return MFSHeadHelper::Read(HeadPath(fileName));
  } catch (...) {
    return std::nullopt;
  }
}

bool MultiFileStream::Delete(const std::string& fileName) {
  auto head = ReadHead(fileName);
  if (!head) return false;
  for (int i = 0; i < head->ThreadCount; ++i) {
    if (!TryRemoveFile(RangePath(fileName, i))) return false;
  }
  return TryRemoveFile(HeadPath(fileName));
}

MultiFileStream::MultiFileStream(std::string fileName, std::optional<MFSHeadData> head, bool deleteUnMatchingOldFiles)
    : fileName_(std::move(fileName)) {
  const std::string headPath = HeadPath(fileName_);
  // Range 0 is the store's guard: it is locked before the head is read or replaced, so two stores
  // never decide about the same files at once. Without a head to open with, only existing state is
  // opened, and then the guard must already exist.
  if (!head && !FileExists(headPath)) throw FileNotFoundException("");
  CreateParentFolder(headPath);
  FileHandle guard = FileHandle::OpenReadWrite(RangePath(fileName_, 0), true, true);

  std::optional<MFSHeadData> stored;
  if (FileExists(headPath)) {
    if (head) {
      try {
        stored = MFSHeadHelper::Read(headPath);
      } catch (const NotSupportedException&) {
        stored.reset();  // an unreadable head starts afresh instead of blocking every later attempt
      }
    } else {
      stored = MFSHeadHelper::Read(headPath);
    }
  }
  if (stored && head && (!SameTag(stored->ETag, head->ETag) || stored->Size != head->Size)) {
    if (!deleteUnMatchingOldFiles) {
      throw FileLoadException(
          "头部文件与现存的头部文件不匹配，请提前删除文件，或直接在构造函数中将deleteUnMatchingOldFiles设置为true");
    }
    // The old state goes; range 0 is emptied rather than deleted, since this store holds its lock.
    for (int i = 1; i < stored->ThreadCount; ++i) RemoveFile(RangePath(fileName_, i));
    RemoveFile(headPath);
    guard.Truncate(0);
    stored.reset();
  }
  if (stored) {
    head_ = stored;
  } else if (head) {
    head_ = head;
    MFSHeadHelper::Write(headPath, *head_);
  } else {
    throw FileNotFoundException("");
  }

  const std::int32_t n = EffectiveThreadCount(head_->Size, head_->ThreadCount);
  const std::int64_t r = RangeSize(head_->Size, n);
  for (int i = 0; i < n; ++i) {
    const std::int64_t start = i * r;
    const std::int64_t length = std::max<std::int64_t>(0, std::min(r, head_->Size - start));
    FileHandle f = i == 0 ? std::move(guard) : FileHandle::OpenReadWrite(RangePath(fileName_, i), true, true);
    std::optional<MFSPartData> part;
    const std::int64_t fileSize = f.Size();
    if (fileSize > 0) {
      try {
        MFSPartData read = MFSPartHelper::ReadHeader(f);
        if (SameTag(read.ETag, head_->ETag) && read.Start == start && read.Length == length &&
            fileSize - read.HeadSize <= length) {
          part = read;
        }
      } catch (const NotSupportedException&) {
      }
      if (!part) f.Truncate(0);
    }
    if (!part) part = MFSPartHelper::WriteHeader(f, MFSPartData(start, length, head_->ETag, 0));
    auto s = std::make_unique<SectionData>(*part, std::move(f));
    s->Position = s->Stream.Size() - s->Data.HeadSize;
    sections_.push_back(std::move(s));
  }
}

MultiFileStream::~MultiFileStream() {
  Dispose(true);
}

std::optional<MFSHeadData> MultiFileStream::HeadData() const {
  if (IsDisposed()) return std::nullopt;
  return head_;
}

int MultiFileStream::SectionCount() const {
  std::lock_guard lock(storeLock_);
  return IsDisposed() ? 0 : static_cast<int>(sections_.size());
}

std::int64_t MultiFileStream::Length() const {
  return IsDisposed() || !head_ ? 0 : head_->Size;
}

std::int64_t MultiFileStream::GetSectionPosition(int sectionIndex, bool relative) {
  std::lock_guard lock(storeLock_);
  if (IsDisposed()) throw IOException("不可读取");
  if (sectionIndex < 0 || sectionIndex >= static_cast<int>(sections_.size())) {
    throw ArgumentOutOfRangeException("sectionIndex");
  }
  const SectionData& s = *sections_[static_cast<std::size_t>(sectionIndex)];
  return relative ? s.Position : s.Data.Start + s.Position;
}

MFSPartData MultiFileStream::GetSectionHeadData(int sectionIndex) const {
  std::lock_guard lock(storeLock_);
  if (sectionIndex < 0 || sectionIndex >= static_cast<int>(sections_.size())) {
    throw ArgumentOutOfRangeException("sectionIndex");
  }
  return sections_[static_cast<std::size_t>(sectionIndex)]->Data;
}

// Calls fn(section, position, offsetInBuffer, n) for each piece of [position, position + count)
// that falls in a range, cut at range ends; returns the bytes covered. Caller holds the store lock.
template <class Fn>
int MultiFileStream::Walk(std::int64_t position, int count, Fn&& fn) {
  int done = 0;
  for (auto& sp : sections_) {
    if (done >= count) break;
    SectionData& s = *sp;
    const std::int64_t end = s.Data.Start + s.Data.Length;
    if (position < s.Data.Start || position >= end) continue;
    const int n = static_cast<int>(std::min<std::int64_t>(count - done, end - position));
    fn(s, position, done, n);
    done += n;
    position += n;
  }
  return done;
}

void MultiFileStream::Write(std::int64_t position, std::span<const std::uint8_t> buffer, int offset, int count) {
  if (offset < 0) offset = 0;
  if (count < 0) count = static_cast<int>(buffer.size()) - offset;
  if (static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > buffer.size()) {
    throw ArgumentOutOfRangeException("count");
  }
  std::lock_guard lock(storeLock_);
  if (IsDisposed()) throw IOException("没有section可写");
  int stored = Walk(position, count, [&](SectionData& s, std::int64_t pos, int at, int n) {
    std::lock_guard rangeLock(s.Lock);
    const std::int64_t filePos = s.Data.HeadSize + (pos - s.Data.Start);
    s.Stream.WriteAt(buffer.data() + offset + at, static_cast<std::size_t>(n), filePos);
    s.Position = std::max(s.Position, filePos + n - s.Data.HeadSize);
  });
  if (stored < count) throw IndexOutOfRangeException("部分数据没有被写入成功，可能超出了可写范围");
}

int MultiFileStream::Read(std::int64_t position, std::span<std::uint8_t> buffer, int offset, int count) {
  if (buffer.data() == nullptr) throw ArgumentNullException("buffer");
  if (offset < 0) offset = 0;
  if (count < 0) count = static_cast<int>(buffer.size()) - offset;
  if (static_cast<std::size_t>(offset) + static_cast<std::size_t>(count) > buffer.size()) {
    throw ArgumentOutOfRangeException("count");
  }
  std::lock_guard lock(storeLock_);
  if (IsDisposed()) throw IOException("无法读取");
  return Walk(position, count, [&](SectionData& s, std::int64_t pos, int at, int n) {
    std::lock_guard rangeLock(s.Lock);
    std::uint8_t* dst = buffer.data() + offset + at;
    std::size_t got = s.Stream.ReadAt(dst, static_cast<std::size_t>(n), s.Data.HeadSize + (pos - s.Data.Start));
    std::fill(dst + got, dst + n, std::uint8_t{0});
  });
}

std::optional<std::string> MultiFileStream::ExportToDisk(bool deleteSectionFiles, bool overwrite, int bufferSize) {
  if (bufferSize < 0) bufferSize = 500000;
  if (bufferSize == 0) bufferSize = 1;
  if (FileExists(fileName_) && !overwrite) throw IOException("文件已存在");
  const std::string tmp = fileName_ + ".tmp";
  {
    std::lock_guard lock(storeLock_);
    if (IsDisposed()) throw IOException("不可读取");
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(bufferSize));
    try {
      FileHandle out = FileHandle::CreateTruncated(tmp);
      // Without a verifier the kernel copies each range into its own part of the file, all ranges at
      // once (they never overlap); whatever it could not copy is done below by hand.
      std::vector<std::int64_t> kernelCopied(sections_.size(), 0);
      if (!ChecksumVerifier) {
        std::vector<std::exception_ptr> errors(sections_.size());
        std::vector<std::thread> copiers;
        for (std::size_t i = 0; i < sections_.size(); ++i) {
          copiers.emplace_back([&, i] {
            try {
              SectionData& s = *sections_[i];
              std::lock_guard rangeLock(s.Lock);
              kernelCopied[i] = out.CopyFrom(s.Stream, s.Data.HeadSize, s.Data.Start, s.Data.Length);
            } catch (...) {
              errors[i] = std::current_exception();
            }
          });
        }
        for (auto& t : copiers) t.join();
        for (auto& e : errors)
          if (e) std::rethrow_exception(e);
      }
      for (std::size_t i = 0; i < sections_.size(); ++i) {
        SectionData& s = *sections_[i];
        std::lock_guard rangeLock(s.Lock);
        // Exactly Length bytes per range: what the range file holds, then zeros for what it lacks
        // (zeros are not fed to the verifier).
        std::int64_t copied = kernelCopied[i];
        while (copied < s.Data.Length) {
          const auto want = static_cast<std::size_t>(std::min<std::int64_t>(bufferSize, s.Data.Length - copied));
          std::size_t got = s.Stream.ReadAt(buffer.data(), want, s.Data.HeadSize + copied);
          if (got == 0) break;
          out.WriteAt(buffer.data(), got, s.Data.Start + copied);
          if (ChecksumVerifier) ChecksumVerifier->Write(buffer, 0, static_cast<int>(got));
          copied += static_cast<std::int64_t>(got);
        }
        if (copied < s.Data.Length) {
          std::fill(buffer.begin(), buffer.end(), std::uint8_t{0});
          while (copied < s.Data.Length) {
            const auto n = static_cast<std::size_t>(std::min<std::int64_t>(bufferSize, s.Data.Length - copied));
            out.WriteAt(buffer.data(), n, s.Data.Start + copied);
            copied += static_cast<std::int64_t>(n);
          }
        }
      }
      out.Truncate(head_->Size);
      out.Sync();
      out.Close();
      RenameFile(tmp, fileName_);
    } catch (...) {
      TryRemoveFile(tmp);
      throw;
    }
    if (deleteSectionFiles) {
      // D is complete on disk; the resume state goes, range 0 (the guard) last and while still locked.
      TryRemoveFile(HeadPath(fileName_));
      for (int i = static_cast<int>(sections_.size()) - 1; i >= 0; --i) TryRemoveFile(RangePath(fileName_, i));
      // The last close of an unlinked file frees its pages: about 40 ms per 128 MiB on tmpfs, so the
      // ranges are closed side by side rather than one after another.
      std::vector<std::thread> closers;
      for (auto& section : sections_) {
        closers.emplace_back([&s = *section] {
          std::lock_guard rangeLock(s.Lock);
          s.Stream.Close();
        });
      }
      for (auto& t : closers) t.join();
    }
  }
  Dispose(true);
  if (!ChecksumVerifier) return std::nullopt;
  return ChecksumVerifier->GetResult();
}

void MultiFileStream::Dispose(bool) {
  std::lock_guard lock(storeLock_);
  if (Disposed.exchange(true)) return;
  for (auto& s : sections_) {
    std::lock_guard rangeLock(s->Lock);
    s->Stream.Close();
  }
  position_ = 0;
}

void MultiFileStream::Flush() {
  std::lock_guard lock(storeLock_);
  if (IsDisposed()) return;
  for (auto& s : sections_) {
    std::lock_guard rangeLock(s->Lock);
    s->Stream.Sync();
  }
}

std::int64_t MultiFileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  std::int64_t base = 0;
  switch (origin) {
    case SeekOrigin::Begin: base = 0; break;
    case SeekOrigin::End: base = Length(); break;
    case SeekOrigin::Current: base = position_; break;
    default: throw ArgumentOutOfRangeException("origin");
  }
  position_ = base + offset;
  if (position_ < 0 || position_ > Length()) throw IndexOutOfRangeException("Position");
  return position_;
}

void MultiFileStream::SetLength(std::int64_t) {
  throw NotSupportedException("");
}

int MultiFileStream::Read(std::span<std::uint8_t> buffer, int offset, int count) {
  if (!CanRead()) throw IOException("无法读取");
  if (position_ >= Length()) throw IndexOutOfRangeException("Position");
  return Read(position_, buffer, offset, count);
}

void MultiFileStream::Write(std::span<const std::uint8_t> buffer, int offset, int count) {
  if (!CanWrite()) throw IOException("没有section可写");
  if (position_ > Length()) throw IndexOutOfRangeException("Position");
  if (count < 0) count = static_cast<int>(buffer.size()) - std::max(offset, 0);
  Write(position_, buffer, offset, count);
  position_ += count;
}

}  // namespace Lumeko::DownLoad::Default
