// The download status records the host's download services answer with, read from their JSON by the
// engine's record mapping (keys are the field names). Kept as the host sends them: 32-bit numbers, a
// status that does not read is none (the caller polls again).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Reflection/TypeBuilder.h"

namespace Lumeko::App {

enum class NativeDownloadState : std::int32_t {
  UnDownload = 0,
  Downloading = 1,
  Pause = 2,
  InQueue = 3,
  DownloadFail = 4,
  Success = 5,
  Downloaded = 6,
  StartDownload = 7,
};

class INativeDownloadInfo {
 public:
  virtual ~INativeDownloadInfo() = default;
  std::int32_t progress = 0;  // percent 0..100
  std::int32_t errorCode = 0;
  virtual std::int32_t GetState() const = 0;
};

// The Android host's record.
class NativeDownloadInfo : public INativeDownloadInfo {
 public:
  std::string id;
  std::string filePath;
  std::string url;
  std::int32_t soFarBytes = 0;
  std::int32_t totalBytes = 0;
  std::int32_t downloadState = 0;  // NativeDownloadState
  std::string errorMessage;
  std::int32_t GetState() const override { return downloadState; }

  // None for an empty text, one that is no JSON object, or one whose members do not map.
  static std::shared_ptr<NativeDownloadInfo> Read(const std::string& json);
};

// The iOS host's record.
class NativeDownloadInfo_ios : public INativeDownloadInfo {
 public:
  std::int32_t state = 0;
  std::int32_t GetState() const override { return state; }

  static std::shared_ptr<NativeDownloadInfo_ios> Read(const std::string& json);
};

LUMEKO_REFLECTABLE(NativeDownloadInfo);
LUMEKO_REFLECTABLE(NativeDownloadInfo_ios);

}  // namespace Lumeko::App
