// Short type names for singleton objects.
#include "GameEngine/Framework/Scripts/Base/Singletons/MonoSingleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace Lumeko::Framework::Base::Singleton {

std::string ShortTypeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> dem(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                  &std::free);
  std::string full = status == 0 && dem ? dem.get() : type.name();
  auto lt = full.find('<');  // a template keeps its arguments out of the name
  std::string head = lt == std::string::npos ? full : full.substr(0, lt);
  auto colon = head.rfind("::");
  return colon == std::string::npos ? head : head.substr(colon + 2);
}

}  // namespace Lumeko::Framework::Base::Singleton
