// Host class handles and the two transports.
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"

#include "Platform/Android/HostBridge.h"

namespace Lumeko::Modules::Native {

using Engine::Android::HostClass;

namespace {

// Both lookups run in the constructor, so a Handles is a complete pair as soon as it exists, and
// building another one is a full new lookup.
struct Handles {
  std::optional<HostClass> platform;
  std::optional<HostClass> engineMessage;
  Handles()
      : platform(HostClass::Find(NativeAndroid::PlatformSystemClassName)),
        engineMessage(HostClass::Find(NativeAndroid::EngineMessageManagerClassName)) {}
};

// The function-local static delays the lookup to the first use instead of running it during static
// initialisation.
Handles& State() {
  static Handles handles;
  return handles;
}

}  // namespace

const std::optional<HostClass>& NativeAndroid::platformSystemClass() { return State().platform; }
const std::optional<HostClass>& NativeAndroid::engineMessageManagerClass() { return State().engineMessage; }

// The new pair is assigned into the same static object, so references handed out earlier by the
// two getters stay valid and show the new handles.
void NativeAndroid::LookUpHostClasses() { State() = Handles(); }

bool NativeAndroid::IsEditor() { return !Engine::Android::HostBridge::IsHostPresent(); }

std::optional<std::string> NativeAndroid::OpenProtocol(const std::string& url) {
  // The platform class serves as the route when the switch is off or the engine-message class is
  // absent. A null reply from SendMessage is returned as it is, without a second try.
  if (SupportEngineProtocol && engineMessageManagerClass()) return SendMessage("openProtocol", url);
  if (!platformSystemClass()) return std::nullopt;
  return CallStatic<std::string>("openProtocol", {url});
}

std::optional<std::string> NativeAndroid::SendMessage(const std::string& key, const std::string& value) {
  const auto& cls = engineMessageManagerClass();
  if (IsEditor() || !cls) return std::nullopt;
  return cls->CallStatic<std::string>("sendMessage", {key, value});
}

void NativeAndroid::CallStatic(const std::string& method, const std::vector<Engine::Android::HostValue>& args) {
  const auto& cls = platformSystemClass();
  if (IsEditor() || !cls) return;
  cls->CallStatic(method, args);
}

void NativeAndroid::ShowToast(const std::string& text) { CallStatic("showToast", {text}); }

std::optional<std::string> NativeAndroid::GetAppConfig() { return CallStatic<std::string>("getAppConfig"); }

}  // namespace Lumeko::Modules::Native
