// Base of the two resume stores: a byte stream that finishes into the destination file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/IChecksumVerifier.h"

namespace Lumeko::DownLoad::Default {

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

class DownloadStream {
 public:
  // Does not call Dispose: a virtual call from here would no longer reach the derived class, so a
  // store has to release its own resources.
  virtual ~DownloadStream() = default;
  DownloadStream() = default;
  DownloadStream(const DownloadStream&) = delete;
  DownloadStream& operator=(const DownloadStream&) = delete;

  virtual bool CanRead() const = 0;
  virtual bool CanSeek() const = 0;
  virtual bool CanWrite() const = 0;
  virtual std::int64_t Length() const = 0;
  virtual std::int64_t Position() const = 0;
  virtual void SetPosition(std::int64_t value) = 0;
  void Close() { Dispose(true); }
  virtual void Dispose(bool disposing) = 0;
  virtual void Flush() = 0;
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;
  virtual void SetLength(std::int64_t value) = 0;
  virtual int Read(std::span<std::uint8_t> buffer, int offset, int count) = 0;
  virtual void Write(std::span<const std::uint8_t> buffer, int offset, int count) = 0;

  // Finishes the store; the verifier's result, or none without a verifier.
  virtual std::optional<std::string> Finish() = 0;
  // Takes ownership of the verifier and destroys the one set before; passing null leaves the
  // stream without one.
  virtual void SetChecksumVerifier(std::unique_ptr<IChecksumVerifier> verifier) { ChecksumVerifier = std::move(verifier); }

  bool IsDisposed() const { return Disposed.load(); }

 protected:
  // Starts false and is not set by this class, so a derived Dispose has to set it or IsDisposed
  // stays false. Being atomic, it can be tested on one thread while another disposes the stream.
  std::atomic<bool> Disposed{false};
  std::unique_ptr<IChecksumVerifier> ChecksumVerifier;
};

}  // namespace Lumeko::DownLoad::Default
