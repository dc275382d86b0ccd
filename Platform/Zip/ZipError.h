// The failure every Platform/Zip operation raises: an archive that will not open, a bad index, a bad entry.
#pragma once

#include <stdexcept>

namespace Engine::Zip {

class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Engine::Zip
