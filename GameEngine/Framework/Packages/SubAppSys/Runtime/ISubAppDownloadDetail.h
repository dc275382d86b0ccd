// A running whole-module download as the module store hands it out.
#pragma once

namespace Lumeko::App {

class ISubAppDownloadDetail {
 public:
  virtual ~ISubAppDownloadDetail() = default;
  virtual bool IsDone() const = 0;
  virtual float Progress() const = 0;
};

}  // namespace Lumeko::App
