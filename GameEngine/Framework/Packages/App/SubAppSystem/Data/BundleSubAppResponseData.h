// The sub-package server's reply records, read from the relayed reply's data by member name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/App/SubAppSystem/Data/BundleSubAppDataModel.h"

namespace Lumeko::App {

struct FileUrl {
  OptText fileUrl;
};

struct SubPackageFileData {
  OptText subPackageVerCode, minGEVerCode, dimensionID, fileMD5;
  std::int64_t fileSize = 0;
  std::optional<std::vector<FileUrl>> fileUrlData;
  OptText codeFileMD5;
  std::int64_t codeFileSize = 0;
  std::optional<std::vector<FileUrl>> codeFileUrlData;
};

struct LangFileData {
  OptText lang, fileMD5;
  std::int64_t fileSize = 0;
  std::optional<std::vector<FileUrl>> fileUrlData;
};

struct SegmentFileData {
  OptText ancillaryCode, fileMD5;
  std::int64_t fileSize = 0;
  std::optional<std::vector<FileUrl>> fileUrlData;
};

struct SubPackageData {
  OptText packageIdent, packageScence, name, coverUrl;
  std::optional<SubPackageFileData> subPackageFileInfo;
  std::optional<std::vector<LangFileData>> subPackageLangFileData;
  std::optional<std::vector<SegmentFileData>> subPackageAncillaryFileData;
  std::optional<SubPackageFunInfo> subPackageFunInfo;
};

struct BundleSubAppResponseData {
  OptText packageName;
  std::optional<std::vector<SubPackageData>> subPackageData;

  // Nothing for a value that is no JSON object; members of the wrong kind throw std::invalid_argument.
  static std::optional<BundleSubAppResponseData> FromJson(const LKJsonObject& json);
  // One model per sub-package, in order; std::invalid_argument naming the array a record lacks.
  BundleSubAppDataModel ToDataModel() const;
};

}  // namespace Lumeko::App
