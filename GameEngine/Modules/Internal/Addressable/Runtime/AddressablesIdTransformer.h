// Owner of the catalog system's single internal-id hook: asks the registered transformers in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Modules/Internal/Addressable/Runtime/ICustomIdTransormer.h"

namespace Lumeko::Modules::Addressable {

class AddressablesIdTransformer {
 public:
  // Installs the hook (logging when something else replaced it since the last registration), then
  // appends the transformer; adding one twice lists it twice.
  static void AddTransformer(std::shared_ptr<ICustomIdTransormer> transformer);
  static void RemoveTransformer(const std::shared_ptr<ICustomIdTransormer>& transformer);
  // The hook: the first non-empty answer, else the location's own id.
  static std::string Transform(const Engine::Addressables::ResourceLocation& location);

  static std::size_t Count();
  static void ResetForTests();
};

}  // namespace Lumeko::Modules::Addressable
