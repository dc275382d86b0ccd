// A tracked asset entry: key, scene tag, released flag, lifetime, and its release.
#pragma once

#include <string>

#include "GameEngine/Modules/Internal/Addressable/Runtime/LoadType.h"

namespace Lumeko::Modules::Addressable {

class IAsset {
 public:
  virtual ~IAsset() = default;
  virtual const std::string& abName() const = 0;
  virtual void SetAbName(std::string v) = 0;
  virtual const std::string& scenePath() const = 0;
  virtual void SetScenePath(std::string v) = 0;
  virtual bool isReleased() const = 0;
  virtual void SetIsReleased(bool v) = 0;
  virtual LoadType loadType() const = 0;
  virtual void SetLoadType(LoadType v) = 0;
  virtual void Release() = 0;
};

}  // namespace Lumeko::Modules::Addressable
