/*
 * Writes a texture as PNG below the streaming-assets folder, or below the test folder when one is
 * set. The texture, the name and the kind of folder are checked before encoding, so a refused
 * request throws without touching a file.
 */
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicSaveFolder.h"

#include <cerrno>

#include "Platform/Core/Application.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/SafePath.h"
#include "Platform/Log/Debug.h"
#include "Platform/Render/ImageConversion.h"

namespace Orbitex {

namespace {

// An empty path means that no test folder is set. The local static is built on first use, whatever
// the order of static initialisation.
std::filesystem::path& TestFolder() {
  static std::filesystem::path folder;
  return folder;
}

}  // namespace

void DynamicSaveFolder::SetFolderForTesting(std::filesystem::path folder) { TestFolder() = std::move(folder); }

void DynamicSaveFolder::Save(const std::shared_ptr<Engine::Assets::Texture2D>& texture, const std::string& fileName) {
  std::string folder = TestFolder().empty() ? Engine::Application::streamingAssetsPath() : TestFolder().string();
  if (!texture) throw Engine::Files::FileError(EINVAL, "SaveTextureToFile: no texture for", fileName);
  // The name comes from a script: it may name a file below the folder, never one outside it.
  std::optional<std::filesystem::path> path = Engine::Files::JoinInside(folder, fileName);
  if (!path || fileName.back() == '/')
    throw Engine::Files::FileError(EINVAL, "SaveTextureToFile: not a file name inside the folder", fileName);
  // A path of this form points into an archive, where ordinary file writes cannot create anything.
  if (folder.starts_with("jar:"))
    throw Engine::Files::FileError(
        EROFS, "SaveTextureToFile: the streaming-assets folder is inside the package archive", *path);
  // Encoded before the target is opened, so a failure here leaves an existing file as it was.
  std::string png = Engine::Render::ImageConversion::EncodeToPNG(*texture);
  Engine::Files::FileReplacer out(*path);
  out.Write(png);
  out.Commit();
  Engine::Debug::Log("Texture saved to: " + path->string());
}

}  // namespace Orbitex
