// The destroyed-object test scripts use on engine objects.
#pragma once

#include "Platform/Core/Object.h"

namespace Lumeko::Framework::ExtensionMethods {

struct ObjectExtension {
  static bool IsNull(const Engine::Object* obj) { return obj == nullptr || obj->IsDestroyed(); }
};

}  // namespace Lumeko::Framework::ExtensionMethods
