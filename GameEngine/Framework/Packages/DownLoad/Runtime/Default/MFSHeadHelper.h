// Head files (destination + ".head"): three text lines, thread count, size, entity tag.
//
// The format is read by earlier files and peers: UTF-8 without byte-order mark, each line ended by a
// line feed; readers accept LF, CR and CR LF, ignore lines after the third and take the third whole.
#pragma once

#include <optional>
#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSHeadData.h"

namespace Lumeko::DownLoad::Default {

class MFSHeadHelper {
 public:
  static constexpr const char* HEAD_FILE_SUFFIX = ".head";

  // None when the file does not exist; NotSupportedException "目标文件无法读取" for fewer than three
  // lines or numbers that do not parse.
  static std::optional<MFSHeadData> Read(const std::string& path);
  // ArgumentNullException("path") for a blank path. Creates the folder, then replaces the file
  // atomically (temporary name and rename).
  static void Write(const std::string& path, const MFSHeadData& data);

  static std::optional<MFSHeadData> Parse(const std::string& text);
  static std::string Format(const MFSHeadData& data);
};

}  // namespace Lumeko::DownLoad::Default
