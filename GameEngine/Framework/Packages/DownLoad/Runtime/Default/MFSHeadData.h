// The head file's content: number of ranges, total size, entity tag of the stored bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Lumeko::DownLoad::Default {

struct MFSHeadData {
  MFSHeadData(std::int32_t threadCount, std::int64_t size, std::optional<std::string> eTag)
      : ThreadCount(threadCount), Size(size), ETag(std::move(eTag)) {}

  std::int32_t ThreadCount;  // 1 for a single-stream download
  std::int64_t Size;
  std::optional<std::string> ETag;  // the server's strong tag, or one the job made up
};

struct MFSPartData {
  MFSPartData(std::int64_t start, std::int64_t length, std::optional<std::string> eTag, std::int32_t headSize)
      : Start(start), Length(length), ETag(std::move(eTag)), HeadSize(headSize) {}

  std::int64_t Start;
  std::int64_t Length;
  std::optional<std::string> ETag;
  std::int32_t HeadSize;  // 20 + the tag's UTF-8 byte count
};

}  // namespace Lumeko::DownLoad::Default
