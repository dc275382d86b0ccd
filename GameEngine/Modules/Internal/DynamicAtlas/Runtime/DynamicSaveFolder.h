// Where the atlas components save textures: the streaming-assets folder, which lies inside the package
// archive here as on the phone, so saving fails there; tests point it at a folder of their own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "Platform/Assets/Texture2D.h"

namespace Orbitex {

class DynamicSaveFolder {
 public:
  // Writes `texture` as PNG to `fileName` inside the folder, whole or not at all, and logs
  // "Texture saved to: " + path. Throws Engine::Files::FileError (EROFS inside the archive, EINVAL for
  // a name that leaves the folder or no texture, else the system's error).
  static void Save(const std::shared_ptr<Engine::Assets::Texture2D>& texture, const std::string& fileName);
  // An empty path restores the streaming-assets folder. Tests only.
  static void SetFolderForTesting(std::filesystem::path folder);
};

}  // namespace Orbitex
