// One entry of an archive's central directory.
#pragma once

#include <cstdint>
#include <string>

namespace Engine::Zip {

struct ZipEntry {
  std::string name;          // as stored, UTF-8; folders end with "/"
  std::int64_t index = -1;   // position in the central directory
  std::int64_t size = 0;     // uncompressed bytes
  bool isDirectory = false;
};

}  // namespace Engine::Zip
