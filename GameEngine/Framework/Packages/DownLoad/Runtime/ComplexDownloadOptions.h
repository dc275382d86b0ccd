// Options of one file download: checksum, resuming, number of ranges, request time-out.
#pragma once

#include <optional>
#include <string>

namespace Lumeko::DownLoad {

class ComplexDownloadOptions {
 public:
  // ThreadCount 1, not resumable, no checksum, RequestTimeout from DL::defaultRequestTimeout now.
  ComplexDownloadOptions();
  ComplexDownloadOptions(std::optional<std::string> checksumType, std::optional<std::string> checksum,
                         bool resumable = false, int threadCount = 1);
  explicit ComplexDownloadOptions(bool resumable);
  // A thread count also makes the download resumable.
  explicit ComplexDownloadOptions(int threadCount);

  const std::optional<std::string>& ChecksumType() const { return checksumType_; }
  const std::optional<std::string>& Checksum() const { return checksum_; }
  bool Resumable() const { return resumable_; }
  int ThreadCount() const { return threadCount_; }

  void EnableResumable() { resumable_ = true; }
  // Two or more ranges also make the download resumable; fewer leave Resumable as it is.
  void EnableMultiThread(int threadCount = 5);

  // Carried for callers; the idle time-out of a download comes from DL::defaultRequestTimeout.
  float RequestTimeout;

 private:
  std::optional<std::string> checksumType_;
  std::optional<std::string> checksum_;
  bool resumable_ = false;
  int threadCount_ = 1;
};

}  // namespace Lumeko::DownLoad
