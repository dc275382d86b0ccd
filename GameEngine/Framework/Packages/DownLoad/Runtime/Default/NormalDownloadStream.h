// The single-stream resume store: the destination D itself plus D + ".head".
//
// Invariants:
//  - D is locked exclusively while the store is open; a second store on D fails with an IOException.
//  - Kept bytes of D are continued only when the head names the same tag and size and D is not longer
//    than that size; otherwise D is emptied (keeping the locked file) and the head rewritten.
//  - One copy thread appends; a mutex still guards the file so Dispose from the caller's loop closes
//    it at once and a late chunk fails (ObjectDisposedException) instead of landing in a reused
//    descriptor.
#pragma once

#include <mutex>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/DownloadStream.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/FileHandle.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSHeadData.h"

namespace Lumeko::DownLoad::Default {

class NormalDownloadStream final : public DownloadStream {
 public:
  // `keepExisting` false empties D whatever the head says (a download that cannot resume).
  NormalDownloadStream(std::string fileName, std::optional<std::string> eTag, std::int64_t fileSize,
                       bool keepExisting = true);
  ~NormalDownloadStream() override;

  // A copy: a copy thread may replace the head (Restart) while the caller's loop reads it.
  MFSHeadData Head() const;
  // Starts D over for another entity: empties it and rewrites the head with `eTag` and `fileSize`.
  // The verifier is the caller's to replace.
  void Restart(std::optional<std::string> eTag, std::int64_t fileSize);

  // Feeds the verifier, then appends.
  void Write(std::span<const std::uint8_t> buffer, int offset, int count) override;
  bool CanRead() const override { return false; }
  bool CanSeek() const override { return false; }
  bool CanWrite() const override { return !IsDisposed(); }
  std::int64_t Length() const override { return length_.load(); }
  std::int64_t Position() const override { return length_.load(); }
  void SetPosition(std::int64_t) override;
  std::int64_t Seek(std::int64_t, SeekOrigin) override;
  int Read(std::span<std::uint8_t>, int, int) override;
  void Flush() override;
  // Cuts D (new bytes are appended from there).
  void SetLength(std::int64_t value) override;
  void Dispose(bool disposing) override;

  // Attaching a verifier re-reads the bytes already in D, so the result covers the whole file.
  void SetChecksumVerifier(std::unique_ptr<IChecksumVerifier> verifier) override;
  // The verifier's result; closes D and deletes the head file.
  std::optional<std::string> Finish() override;
  // Closes the store after deleting its head file, and D too with `withDestination`: state that can
  // never be resumed.
  void Discard(bool withDestination);

 private:
  std::string fileName_;
  MFSHeadData head_;
  mutable std::mutex lock_;
  FileHandle fs_;
  std::atomic<std::int64_t> length_{0};
};

}  // namespace Lumeko::DownLoad::Default
