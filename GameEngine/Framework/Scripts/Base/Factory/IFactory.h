// Makes new members for a pool.
#pragma once

namespace Lumeko::Factory {

template <typename T>
class IFactory {
 public:
  virtual ~IFactory() = default;
  virtual T Create() = 0;
};

// An engine-side factory asset; derived factories supply Create.
template <typename T>
class FactoryObject : public IFactory<T> {};

}  // namespace Lumeko::Factory
