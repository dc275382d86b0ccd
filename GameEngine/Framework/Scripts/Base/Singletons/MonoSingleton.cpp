// Short type names for singleton objects.
#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"

#include "Platform/Log/Debug.h"

namespace Lumeko::Framework::Base::Singleton {

std::string ShortTypeName(const std::type_info& type) {
  std::string full = Engine::DemangledName(type);
  auto lt = full.find('<');  // a template keeps its arguments out of the name
  std::string head = lt == std::string::npos ? full : full.substr(0, lt);
  auto colon = head.rfind("::");
  return colon == std::string::npos ? head : head.substr(colon + 2);
}

}  // namespace Lumeko::Framework::Base::Singleton
