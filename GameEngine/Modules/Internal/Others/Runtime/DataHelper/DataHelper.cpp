// Manifest meta-data and host persistence reads.
#include <memory>

#include "GameEngine/Modules/Internal/Others/Runtime/DataHelper/ApplicationMetadata.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DataHelper/GamePersistHelper.h"
#include "Platform/Android/HostBridge.h"
#include "Platform/Android/ManifestMetaData.h"
#include "Platform/Log/Debug.h"

namespace Lumeko::Modules::Data {

using Engine::Android::HostClass;
using Engine::Android::HostValue;

namespace {

// `looked` is kept apart from `data` so that a failed load, which leaves `data` null, is
// remembered as well.
struct Bundle {
  bool looked = false;
  std::shared_ptr<const Engine::Android::ManifestMetaData> data;
};

Bundle& Slot() {
  static Bundle bundle;
  return bundle;
}

Bundle& MetaData() {
  Bundle& bundle = Slot();
  if (!bundle.looked) {
    // Set before Load, so an exception leaves it set: the manifest is not loaded again on each
    // read, only after ResetForTests.
    bundle.looked = true;
    try {
      bundle.data = Engine::Android::ManifestMetaData::Load();
    } catch (const std::exception& e) {
      Engine::Debug::LogException(e);
    }
  }
  return bundle;
}

// Runs one getter on the loaded entries. T cannot be deduced from the arguments and must be named
// by the caller; it also decides the failure value T{}. After a failed load, GetInt("x", 5) gives
// 0, not 5.
template <typename T, typename F>
T Read(F read) {
  auto& b = MetaData();
  try {
    // Thrown inside the try so that missing meta-data takes the same path as a failing getter;
    // each read then logs it anew.
    if (!b.data) throw std::runtime_error("the manifest meta-data is not available");
    return read(*b.data);
  } catch (const std::exception& e) {
    Engine::Debug::LogException(e);
    return T{};
  }
}

// The class is searched for at the first use, and the result, even an empty one, is kept until
// LookUpHostClass replaces it.
std::optional<HostClass>& Handle() {
  static std::optional<HostClass> handle = HostClass::Find(GamePersistHelper::ClassName);
  return handle;
}

}  // namespace

bool ApplicationMetadata::GetBoolean(const std::string& key, bool defaultValue) {
  // Capturing by reference is enough, since Read calls the lambda before it returns.
  return Read<bool>([&](const auto& m) { return m.getBoolean(key, defaultValue); });
}
int ApplicationMetadata::GetInt(const std::string& key, int defaultValue) {
  return Read<int>([&](const auto& m) { return m.getInt(key, defaultValue); });
}
float ApplicationMetadata::GetFloat(const std::string& key, float defaultValue) {
  return Read<float>([&](const auto& m) { return m.getFloat(key, defaultValue); });
}
std::string ApplicationMetadata::GetString(const std::string& key, const std::string& defaultValue) {
  return Read<std::string>([&](const auto& m) { return m.getString(key, defaultValue); });
}
void ApplicationMetadata::ResetForTests() { Slot() = Bundle{}; }

const std::optional<HostClass>& GamePersistHelper::platformSystemClass() { return Handle(); }
// Assigns into the shared slot, so references handed out earlier by platformSystemClass see the
// new result.
void GamePersistHelper::LookUpHostClass() { Handle() = HostClass::Find(ClassName); }

void GamePersistHelper::CallStatic(const std::string& method, const std::vector<HostValue>& args) {
  // The host is tested first, so without one Handle() is not reached and no class search is made.
  // The call is then dropped without a log entry.
  if (!Engine::Android::HostBridge::IsHostPresent() || !Handle()) return;
  Handle()->CallStatic(method, args);
}

template <typename T>
auto GamePersistHelper::CallStatic(const std::string& method, const std::vector<HostValue>& args)
    -> decltype(std::declval<HostClass>().CallStatic<T>(method, args)) {
  // The empty result is false or zero, and nullopt for strings.
  if (!Engine::Android::HostBridge::IsHostPresent() || !Handle()) return {};
  return Handle()->CallStatic<T>(method, args);
}
// The template's body is visible only in this source file, so each type used from elsewhere needs
// an instantiation here; another T without one would fail at link time.
template auto GamePersistHelper::CallStatic<bool>(const std::string&, const std::vector<HostValue>&) -> bool;
template auto GamePersistHelper::CallStatic<int>(const std::string&, const std::vector<HostValue>&) -> int;
template auto GamePersistHelper::CallStatic<float>(const std::string&, const std::vector<HostValue>&) -> float;
template auto GamePersistHelper::CallStatic<double>(const std::string&, const std::vector<HostValue>&) -> double;
template auto GamePersistHelper::CallStatic<std::string>(const std::string&, const std::vector<HostValue>&)
    -> std::optional<std::string>;

// The default travels to the host as the second argument and is not applied here: without a host
// or its class, CallStaticForInt("k", 7) gives 0, not 7. The same holds for the other numeric
// reads.
bool GamePersistHelper::CallStaticForBool(const std::string& key, bool defaultValue) {
  return CallStatic<bool>("getBoolForKey", {key, defaultValue});
}
int GamePersistHelper::CallStaticForInt(const std::string& key, int defaultValue) {
  return CallStatic<int>("getIntegerForKey", {key, defaultValue});
}
float GamePersistHelper::CallStaticForFloat(const std::string& key, float defaultValue) {
  return CallStatic<float>("getFloatForKey", {key, defaultValue});
}
double GamePersistHelper::CallStaticForDouble(const std::string& key, double defaultValue) {
  return CallStatic<double>("getDoubleForKey", {key, defaultValue});
}
// Without a host or its class the result is nullopt, not `defaultValue`, so callers must handle a
// missing string themselves.
std::optional<std::string> GamePersistHelper::CallStaticForString(const std::string& key,
                                                                  const std::string& defaultValue) {
  return CallStatic<std::string>("getStringForKey", {key, defaultValue});
}

}  // namespace Lumeko::Modules::Data
