// A video clip: a reference to its file; playback reads the file itself.
#pragma once

#include <string>

#include "Platform/Assets/Asset.h"

namespace Engine::Assets {

class VideoClip : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::VideoClip;
  VideoClip(std::string name, std::string path) : Asset(kKind, std::move(name)), path_(std::move(path)) {}
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace Engine::Assets
