// The read stream OpenRead returns: one entry's decompressed bytes, with the entry's size as Length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Platform/Zip/ZipArchive.h"

namespace Lumeko::Union::QMR {

class CustomStream {
 public:
  CustomStream(Engine::Zip::ZipEntryStream zipStream, std::int64_t size) : _zipStream(std::move(zipStream)), _size(size) {}

  std::int64_t Length() const { return _size; }
  std::int64_t Position() const { return _zipStream.Position(); }
  bool CanRead() const { return true; }
  bool CanSeek() const { return false; }
  bool CanWrite() const { return false; }
  // Up to `count` bytes; 0 at the end. Damaged data throws Engine::Zip::ZipError.
  std::size_t Read(void* buffer, std::size_t count) { return _zipStream.Read(buffer, count); }

 private:
  Engine::Zip::ZipEntryStream _zipStream;
  std::int64_t _size;
};

}  // namespace Lumeko::Union::QMR
