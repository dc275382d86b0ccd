// A running sequential queue: a download handle plus its entries and the current one.
#pragma once

#include <memory>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/IDownloadDetail.h"
#include "GameEngine/Framework/Packages/DownLoad/Runtime/QueueItem.h"

namespace Lumeko::DownLoad {

class IDownloadQueue : public IDownloadDetail {
 public:
  virtual const std::vector<QueueItem>& Items() const = 0;
  virtual int CurrentIndex() const = 0;
  virtual std::shared_ptr<IDownloadDetail> CurrentDetail() const = 0;
};

}  // namespace Lumeko::DownLoad
