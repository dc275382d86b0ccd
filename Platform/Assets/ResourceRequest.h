// A load of a built-in resource as an engine operation: started at once, read in the next frame's
// update (on the main thread, so a prefab's scene document parses where scene objects live), then done
// with the asset, or with none when the resource is missing or does not read.
#pragma once

#include <memory>
#include <string>

#include "Platform/Assets/Asset.h"
#include "Platform/Core/AsyncOperation.h"

namespace Engine::Assets {

class ResourceRequest : public AsyncOperation {
 public:
  static std::shared_ptr<ResourceRequest> Start(std::string path, AssetKind kind = AssetKind::Object);
  // Null until done, and after a failed load.
  const std::shared_ptr<Asset>& asset() const { return asset_; }

 private:
  ResourceRequest() = default;
  std::shared_ptr<Asset> asset_;
};

}  // namespace Engine::Assets
