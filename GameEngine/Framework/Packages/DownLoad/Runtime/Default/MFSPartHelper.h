// Range-file headers: "XDL", Start and Length (8-byte little-endian), tag length n, n bytes of tag.
#pragma once

#include <cstdint>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/FileHandle.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSHeadData.h"

namespace Lumeko::DownLoad::Default {

class MFSPartHelper {
 public:
  static constexpr std::uint8_t SIGNATURE[3] = {0x58, 0x44, 0x4C};
  static constexpr std::int32_t HEAD_SIZE_CONST = 20;

  // NotSupportedException "无法读取目标Stream" for a file shorter than 3 bytes or one ending inside the
  // header, "目标Stream不受支持" for another signature.
  static MFSPartData ReadHeader(const FileHandle& stream);
  // Writes at offset 0 of an empty file; NotSupportedException "目标Stream已经有内容了，不支持重新写入头部信息"
  // for a file with content and "ETag转化成UTF8字节数组的字符串长度大于最大值255" for a tag of 256 bytes or more.
  static MFSPartData WriteHeader(FileHandle& stream, const MFSPartData& data);
};

}  // namespace Lumeko::DownLoad::Default
