// A text asset: the file's bytes as they are (scripts, maps, JSON), readable as text.
#pragma once

#include <string>

#include "Platform/Assets/Asset.h"

namespace Engine::Assets {

class TextAsset : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Text;
  TextAsset(std::string name, std::string bytes) : Asset(kKind, std::move(name)), bytes_(std::move(bytes)) {}

  const std::string& bytes() const { return bytes_; }
  const std::string& text() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace Engine::Assets
