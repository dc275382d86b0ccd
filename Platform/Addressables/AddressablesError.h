// Failures of the catalog system: a bad catalog, an unresolvable id, a missing provider or location.
#pragma once

#include <stdexcept>

namespace Engine::Addressables {

class CatalogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ResourceLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Viewing a handle as a kind it was not loaded as.
class InvalidCastError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Engine::Addressables
