// The module store as lower layers see it.
#pragma once

#include <string>

namespace Lumeko::SubAppSys {

class ISubAppManager {
 public:
  virtual ~ISubAppManager() = default;
  // The module root of that id: a built-in module's ResourceRoot, else the store's folder joined with it.
  virtual std::string GetSubAppResourceRoot(const std::string& subAppId) = 0;
};

}  // namespace Lumeko::SubAppSys
