#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/MFSPartHelper.h"

#include <cstring>
#include <string>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"

namespace Lumeko::DownLoad::Default {

namespace {

void PutLE(std::uint8_t* p, std::int64_t v) {
  auto u = static_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int64_t GetLE(const std::uint8_t* p) {
  std::uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<std::uint64_t>(p[i]) << (8 * i);
  return static_cast<std::int64_t>(u);
}

}  // namespace

MFSPartData MFSPartHelper::ReadHeader(const FileHandle& stream) {
  if (!stream.IsOpen() || stream.Size() <= 2) throw NotSupportedException("无法读取目标Stream");
  std::uint8_t h[HEAD_SIZE_CONST];
  std::size_t got = stream.ReadAt(h, sizeof h, 0);
  if (got < 3 || std::memcmp(h, SIGNATURE, 3) != 0) {
    if (got >= 3) throw NotSupportedException("目标Stream不受支持");
    throw NotSupportedException("无法读取目标Stream");
  }
  if (got < sizeof h) throw NotSupportedException("无法读取目标Stream");
  std::int64_t start = GetLE(h + 3);
  std::int64_t length = GetLE(h + 11);
  std::uint8_t n = h[19];
  std::optional<std::string> tag;
  if (n > 0) {
    std::string t(n, '\0');
    if (stream.ReadAt(t.data(), n, HEAD_SIZE_CONST) != n) throw NotSupportedException("无法读取目标Stream");
    tag = std::move(t);
  }
  return MFSPartData(start, length, std::move(tag), HEAD_SIZE_CONST + n);
}

MFSPartData MFSPartHelper::WriteHeader(FileHandle& stream, const MFSPartData& data) {
  if (!stream.IsOpen()) throw NotSupportedException("无法写入目标Stream");
  if (stream.Size() != 0) throw NotSupportedException("目标Stream已经有内容了，不支持重新写入头部信息");
  std::uint8_t h[HEAD_SIZE_CONST];
  std::memcpy(h, SIGNATURE, 3);
  PutLE(h + 3, data.Start);
  PutLE(h + 11, data.Length);
  const std::string tag = data.ETag.value_or("");
  if (tag.size() >= 256) {
    stream.WriteAt(h, 19, 0);
    throw NotSupportedException("ETag转化成UTF8字节数组的字符串长度大于最大值255");
  }
  h[19] = static_cast<std::uint8_t>(tag.size());
  std::string bytes(reinterpret_cast<const char*>(h), sizeof h);
  bytes += tag;
  stream.WriteAt(bytes.data(), bytes.size(), 0);
  return MFSPartData(data.Start, data.Length, data.ETag, HEAD_SIZE_CONST + static_cast<std::int32_t>(tag.size()));
}

}  // namespace Lumeko::DownLoad::Default
