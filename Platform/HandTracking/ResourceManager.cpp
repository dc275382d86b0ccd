/*
 * Cuts a path after its last slash or backslash, whichever comes later.
 */
#include "Platform/HandTracking/ResourceManager.h"

namespace Engine::HandTracking {

// "models/" gives an empty name: substr may start at the very end.
std::string ResourceManager::GetAssetNameFromPath(std::string_view assetPath) {
  std::size_t slash = assetPath.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? assetPath : assetPath.substr(slash + 1));
}

}  // namespace Engine::HandTracking
