// A last-in-first-out pool over a factory. No size limit and no record of members: callers return each
// member once, and only members of this pool.
#pragma once

#include <memory>
#include <stack>
#include <vector>

#include "GameEngine/Framework/Scripts/Base/Factory/IFactory.h"
#include "GameEngine/Framework/Scripts/Base/Pool/IPool.h"

namespace Lumeko::Pool {

template <typename T>
class PoolObject : public IPool<T> {
 public:
  virtual std::shared_ptr<Factory::IFactory<T>> GetFactory() const = 0;
  virtual void SetFactory(std::shared_ptr<Factory::IFactory<T>> factory) = 0;

  virtual T Create() { return GetFactory()->Create(); }

  // Only the first call fills the pool, until OnDisable clears the flag.
  void Prewarm(int count) override {
    if (HasBeenPrewarmed) return;
    for (int i = 0; i < count; ++i) Available.push(Create());
    HasBeenPrewarmed = true;
  }
  T Request() override {
    if (Available.empty()) return Create();
    T top = Available.top();
    Available.pop();
    return top;
  }
  virtual std::vector<T> Request(int count) {
    std::vector<T> out;
    for (int i = 0; i < count; ++i) out.push_back(Request());
    return out;
  }
  void Return(T member) override { Available.push(member); }
  virtual void Return(const std::vector<T>& members) {
    for (const T& m : members) Return(m);
  }
  // Forgets the available members without destroying them.
  virtual void OnDisable() {
    Available = {};
    HasBeenPrewarmed = false;
  }

  std::stack<T> Available;
  bool HasBeenPrewarmed = false;
};

}  // namespace Lumeko::Pool
