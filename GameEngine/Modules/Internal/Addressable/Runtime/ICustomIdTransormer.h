// One registered id transformer: a rewritten internal id, or empty to leave the location alone.
#pragma once

#include <string>

#include "Platform/Addressables/ResourceLocation.h"

namespace Lumeko::Modules::Addressable {

class ICustomIdTransormer {
 public:
  virtual ~ICustomIdTransormer() = default;
  virtual std::string Transform(const Engine::Addressables::ResourceLocation& location) = 0;
};

}  // namespace Lumeko::Modules::Addressable
