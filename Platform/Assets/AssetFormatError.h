// The failure of decoding an asset file: names the asset and what was wrong.
#pragma once

#include <stdexcept>

namespace Engine::Assets {

class AssetFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Engine::Assets
