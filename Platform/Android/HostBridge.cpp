// The installed host and host-class lookup.
#include "Platform/Android/HostBridge.h"

#include <mutex>

#include "Platform/Android/HostClass.h"
#include "Platform/Android/ManifestMetaData.h"

namespace Engine::Android {

namespace {
// Keeps the one installed host and carries calls from the runtime to it. HostClass::Find and
// ManifestMetaData::Load fetch the host through HostBridge::Host, so SetHost must come first;
// without a host, Find returns nothing and Load throws. Values come back as a HostValue variant,
// which AsText and As convert loosely, while the manifest getters mostly insist on the stored
// type.
std::mutex gHostMutex;
std::shared_ptr<IHostBridge> gHost;
}  // namespace

void HostBridge::SetHost(std::shared_ptr<IHostBridge> host) {
  std::lock_guard lock(gHostMutex);
  gHost = std::move(host);
}

// Returns a shared copy, so a caller can go on using its host while another thread replaces it.
std::shared_ptr<IHostBridge> HostBridge::Host() {
  std::lock_guard lock(gHostMutex);
  return gHost;
}

bool HostBridge::IsHostPresent() { return Host() != nullptr; }

std::optional<HostClass> HostClass::Find(const std::string& fullName) {
  auto host = HostBridge::Host();
  if (!host || !host->HasClass(fullName)) return std::nullopt;
  // The class object keeps this host; a later SetHost does not redirect it.
  return HostClass(std::move(host), fullName);
}

void HostClass::CallStatic(const std::string& method, const std::vector<HostValue>& args) const {
  host_->CallStatic(name_, method, args, ResultKind::Void);
}

HostValue HostClass::GetStatic(const std::string& field, ResultKind result) const {
  return host_->GetStaticField(name_, field, result);
}

HostValue HostClass::CallStaticValue(const std::string& method, const std::vector<HostValue>& args,
                                     ResultKind result) const {
  return host_->CallStatic(name_, method, args, result);
}

// Numbers go through std::to_string, so a float 0.5 becomes "0.500000". An object gives its
// handle; an empty value and a string list give no text.
std::optional<std::string> HostClass::AsText(const HostValue& v) {
  struct V {
    std::optional<std::string> operator()(std::monostate) const { return std::nullopt; }
    std::optional<std::string> operator()(bool b) const { return b ? "true" : "false"; }
    std::optional<std::string> operator()(int i) const { return std::to_string(i); }
    std::optional<std::string> operator()(float f) const { return std::to_string(f); }
    std::optional<std::string> operator()(double d) const { return std::to_string(d); }
    std::optional<std::string> operator()(const std::string& s) const { return s; }
    std::optional<std::string> operator()(const HostObject& o) const { return o.handle; }
    std::optional<std::string> operator()(const std::vector<std::string>&) const { return std::nullopt; }
  };
  return std::visit(V{}, v);
}

namespace {
// Reads whichever number the variant holds and casts it, so a double 2.9 read as int gives 2.
// Text, objects, lists and an empty value give zero.
template <typename T>
T Numeric(const HostValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return static_cast<T>(*b ? 1 : 0);
  if (auto* i = std::get_if<int>(&v)) return static_cast<T>(*i);
  if (auto* f = std::get_if<float>(&v)) return static_cast<T>(*f);
  if (auto* d = std::get_if<double>(&v)) return static_cast<T>(*d);
  return T{};
}
}  // namespace

template <> bool HostClass::As<bool>(const HostValue& v) {
  // Only the exact text "true" counts; "TRUE" and "1" are false.
  if (auto* s = std::get_if<std::string>(&v)) return *s == "true";
  return Numeric<int>(v) != 0;
}
template <> int HostClass::As<int>(const HostValue& v) { return Numeric<int>(v); }
template <> float HostClass::As<float>(const HostValue& v) { return Numeric<float>(v); }
template <> double HostClass::As<double>(const HostValue& v) { return Numeric<double>(v); }

// Takes the entries once, so the result does not follow later changes in the host. Both failures
// throw, which keeps an unreadable manifest distinct from one that merely lacks a key.
std::shared_ptr<const ManifestMetaData> ManifestMetaData::Load() {
  auto host = HostBridge::Host();
  if (!host) throw HostCallException("no host: the manifest cannot be read");
  auto entries = host->ManifestMetaData();
  if (!entries) throw HostCallException("the host gave no manifest meta-data");
  return std::make_shared<const ManifestMetaData>(std::move(*entries));
}

bool ManifestMetaData::getBoolean(const std::string& key, bool defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  // No conversion from numbers: an entry stored as int 1 gives the default, not true.
  if (auto* b = std::get_if<bool>(&it->second)) return *b;
  return defaultValue;
}

int ManifestMetaData::getInt(const std::string& key, int defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  // A float or a text such as "5" gives the default too.
  if (auto* i = std::get_if<int>(&it->second)) return *i;
  return defaultValue;
}

float ManifestMetaData::getFloat(const std::string& key, float defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  // The one getter that converts: a value stored as int 3 is returned as 3.0f, and a double is
  // narrowed to float. Booleans and text still give the default.
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  if (auto* d = std::get_if<double>(&it->second)) return static_cast<float>(*d);
  if (auto* i = std::get_if<int>(&it->second)) return static_cast<float>(*i);
  return defaultValue;
}

std::string ManifestMetaData::getString(const std::string& key, const std::string& defaultValue) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return defaultValue;
  // Numbers are not turned into text, so an entry stored as int 42 gives the default here and has
  // to be read with getInt.
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return defaultValue;
}

}  // namespace Engine::Android
