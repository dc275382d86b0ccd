/*
 * Builds the option sets for a download by delegating to one another, so the time-out is read from
 * DL in a single place, the default constructor.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/ComplexDownloadOptions.h"

#include "GameEngine/Framework/Packages/DownLoad/Runtime/DL.h"

namespace Lumeko::DownLoad {

ComplexDownloadOptions::ComplexDownloadOptions() : RequestTimeout(DL::defaultRequestTimeout) {}

ComplexDownloadOptions::ComplexDownloadOptions(std::optional<std::string> checksumType,
                                               std::optional<std::string> checksum, bool resumable, int threadCount)
    : ComplexDownloadOptions() {
  checksumType_ = std::move(checksumType);
  checksum_ = std::move(checksum);
  resumable_ = resumable;
  threadCount_ = threadCount;
}

ComplexDownloadOptions::ComplexDownloadOptions(bool resumable)
    : ComplexDownloadOptions(std::nullopt, std::nullopt, resumable, 1) {}

// Resumable even for a count of 1, unlike EnableMultiThread(1), which leaves the flag alone.
ComplexDownloadOptions::ComplexDownloadOptions(int threadCount)
    : ComplexDownloadOptions(std::nullopt, std::nullopt, true, threadCount) {}

void ComplexDownloadOptions::EnableMultiThread(int threadCount) {
  // Stored as given; zero and negative counts are not adjusted here.
  threadCount_ = threadCount;
  if (threadCount >= 2) resumable_ = true;
}

}  // namespace Lumeko::DownLoad
