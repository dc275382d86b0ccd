/*
 * Appends one download's bytes to the destination and keeps a head file beside it, so a later open
 * can go on from the kept length. The constructor chooses between continuing and emptying, Write
 * appends at length_, and Finish, Discard or Dispose ends the store. The methods that touch the
 * file share fs_, head_ and length_ under lock_, while Length and Position read the atomic length_
 * without waiting.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/NormalDownloadStream.h"

#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSHeadHelper.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"

namespace Lumeko::DownLoad::Default {

NormalDownloadStream::NormalDownloadStream(std::string fileName, std::optional<std::string> eTag,
                                           std::int64_t fileSize, bool keepExisting)
    : fileName_(std::move(fileName)), head_(1, fileSize, eTag) {
  const std::string headPath = fileName_ + MFSHeadHelper::HEAD_FILE_SUFFIX;
  CreateParentFolder(fileName_);
  // Opened before the head is read, so a second store fails here and cannot touch the head this
  // one relies on.
  fs_ = FileHandle::OpenReadWrite(fileName_, true, true);
  std::optional<MFSHeadData> stored;
  try {
    stored = MFSHeadHelper::Read(headPath);
  } catch (const NotSupportedException&) {
    // An unsupported head counts as none, so the download starts over instead of failing.
    stored.reset();
  }
  const std::int64_t kept = fs_.Size();
  // An absent tag equals an empty one. With fileSize 1000 and a matching head, 400 kept bytes
  // resume at 400, while 1200 are dropped; with fileSize -1 the stored size must be -1 too and the
  // length is not checked.
  const bool resume = keepExisting && stored && stored->ETag.value_or("") == eTag.value_or("") &&
                      stored->Size == fileSize && (fileSize < 0 || kept <= fileSize);
  if (!resume) {
    // Emptied before the head changes: a stop between the two steps leaves an empty file under the
    // old head, not old bytes under the new one.
    fs_.Truncate(0);
    MFSHeadHelper::Write(headPath, head_);
  }
  length_ = fs_.Size();
}

NormalDownloadStream::~NormalDownloadStream() {
  Dispose(true);
}

MFSHeadData NormalDownloadStream::Head() const {
  std::lock_guard lock(lock_);
  return head_;
}

void NormalDownloadStream::Restart(std::optional<std::string> eTag, std::int64_t fileSize) {
  std::lock_guard lock(lock_);
  if (IsDisposed()) throw ObjectDisposedException("NormalDownloadStream");
  fs_.Truncate(0);
  length_ = 0;
  head_ = MFSHeadData(1, fileSize, std::move(eTag));
  MFSHeadHelper::Write(fileName_ + MFSHeadHelper::HEAD_FILE_SUFFIX, head_);
}

void NormalDownloadStream::Write(std::span<const std::uint8_t> buffer, int offset, int count) {
  std::lock_guard lock(lock_);
  if (IsDisposed()) throw ObjectDisposedException("NormalDownloadStream");
  if (count <= 0) return;
  if (ChecksumVerifier) ChecksumVerifier->Write(buffer, offset, count);
  // With length_ 400 and count 100 this fills bytes 400 to 499. length_ moves only after the write
  // returns, so a failed write leaves the append offset unchanged.
  fs_.WriteAt(buffer.data() + offset, static_cast<std::size_t>(count), length_.load());
  length_ += count;
}

void NormalDownloadStream::SetPosition(std::int64_t) {
  throw NotSupportedException("");
}
std::int64_t NormalDownloadStream::Seek(std::int64_t, SeekOrigin) {
  throw NotSupportedException("");
}
int NormalDownloadStream::Read(std::span<std::uint8_t>, int, int) {
  throw NotSupportedException("");
}

void NormalDownloadStream::Flush() {
  std::lock_guard lock(lock_);
  if (!IsDisposed()) fs_.Sync();
}

void NormalDownloadStream::SetLength(std::int64_t value) {
  std::lock_guard lock(lock_);
  if (IsDisposed()) throw ObjectDisposedException("NormalDownloadStream");
  fs_.Truncate(value);
  // The next Write appends at length_, so it has to follow the cut.
  length_ = value;
}

// The destructor comes here even after Finish or Discard, so closing an already closed file has to
// be harmless.
void NormalDownloadStream::Dispose(bool) {
  std::lock_guard lock(lock_);
  Disposed = true;
  fs_.Close();
}

void NormalDownloadStream::SetChecksumVerifier(std::unique_ptr<IChecksumVerifier> verifier) {
  std::lock_guard lock(lock_);
  ChecksumVerifier = std::move(verifier);
  if (!ChecksumVerifier || !fs_.IsOpen()) return;
  std::vector<std::uint8_t> chunk(100000);
  // The lock is held for the whole re-read, so no Write can slip a chunk in before the older bytes
  // are fed. 250000 bytes go in as 100000, 100000 and 50000 when the reads are full.
  const std::int64_t end = length_.load();
  for (std::int64_t at = 0; at < end;) {
    std::size_t got = fs_.ReadAt(chunk.data(), chunk.size(), at);
    // Ends the loop if the file is shorter than length_; at would otherwise stop advancing.
    if (got == 0) break;
    ChecksumVerifier->Write(chunk, 0, static_cast<int>(got));
    at += static_cast<std::int64_t>(got);
  }
}

std::optional<std::string> NormalDownloadStream::Finish() {
  std::lock_guard lock(lock_);
  std::optional<std::string> result;
  if (ChecksumVerifier) result = ChecksumVerifier->GetResult();
  // The head goes while D is still locked, so no other store sees D complete but headless mid-way.
  TryRemoveFile(fileName_ + MFSHeadHelper::HEAD_FILE_SUFFIX);
  fs_.Close();
  Disposed = true;
  return result;
}

void NormalDownloadStream::Discard(bool withDestination) {
  std::lock_guard lock(lock_);
  // After Finish the file is complete and no longer locked, so a late Discard must not delete it.
  if (IsDisposed()) return;
  // Removed while D is still locked, so no other store opens D between the removal and the close.
  TryRemoveFile(fileName_ + MFSHeadHelper::HEAD_FILE_SUFFIX);
  if (withDestination) TryRemoveFile(fileName_);
  fs_.Close();
  Disposed = true;
}

}  // namespace Lumeko::DownLoad::Default
