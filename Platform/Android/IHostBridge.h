// What a host offers the runtime: static methods of named classes, and the manifest's meta-data.
//
// Two implementations: the desktop host (Player/Host) and the scriptable fake host (tests/Support).
// A host calls back into the runtime only through CallIns::Send.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Android/HostValue.h"

namespace Engine::Android {

class IHostBridge {
 public:
  virtual ~IHostBridge() = default;

  // Whether the class of this full name ("com.x.y.Name") exists on the host.
  virtual bool HasClass(const std::string& className) = 0;

  // Calls a static method. The result holds a value of `result`'s kind (or null for a text result,
  // and always null for Void). A failure inside the host throws HostCallException.
  virtual HostValue CallStatic(const std::string& className, const std::string& method,
                               const std::vector<HostValue>& args, ResultKind result) = 0;

  // Reads a static field of a host class (an object field gives a HostObject); null when the host has
  // no such field.
  virtual HostValue GetStaticField(const std::string& /*className*/, const std::string& /*field*/, ResultKind /*result*/) {
    return std::monostate{};
  }

  // The meta-data entries of the app's own manifest; nullopt when they cannot be read.
  virtual std::optional<std::map<std::string, HostValue>> ManifestMetaData() = 0;
};

}  // namespace Engine::Android
