// A download whose body is kept in memory (the simple manager's handle).
#pragma once

#include <any>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadDetail.h"

namespace Lumeko::DownLoad {

class IDownloadDetailResult : public IDownloadDetail {
 public:
  // A byte array (std::vector<std::uint8_t>), a text (std::string), or empty.
  virtual std::any ResultRaw() const = 0;
};

}  // namespace Lumeko::DownLoad
