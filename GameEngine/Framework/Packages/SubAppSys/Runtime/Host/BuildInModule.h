// A module shipped with the app: used from the read-only asset archive or from its persistent copy.
#pragma once

#include <string>

namespace Lumeko::SubAppSys {

class BuildInModule {
 public:
  BuildInModule() = default;
  BuildInModule(std::string id, bool useStreamingAssets, std::string resourceRoot)
      : id(std::move(id)), useStreamingAssets(useStreamingAssets), resourceRoot_(std::move(resourceRoot)) {}

  std::string id;
  bool useStreamingAssets = false;
  // The module's folder (under the streaming-assets path or the persistent data path).
  const std::string& ResourceRoot() const { return resourceRoot_; }
  void SetResourceRoot(std::string root) { resourceRoot_ = std::move(root); }

 private:
  std::string resourceRoot_;
};

}  // namespace Lumeko::SubAppSys
