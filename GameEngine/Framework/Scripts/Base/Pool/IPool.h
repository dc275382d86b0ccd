// A pool of reusable members.
#pragma once

namespace Lumeko::Pool {

template <typename T>
class IPool {
 public:
  virtual ~IPool() = default;
  virtual void Prewarm(int count) = 0;
  virtual T Request() = 0;
  virtual void Return(T member) = 0;
};

}  // namespace Lumeko::Pool
