// The app manifest's meta-data entries, read from the host once and kept.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Platform/Android/HostValue.h"

namespace Engine::Android {

class ManifestMetaData {
 public:
  // Reads the current host's entries; throws HostCallException when there is no host or it
  // cannot give them.
  static std::shared_ptr<const ManifestMetaData> Load();

  explicit ManifestMetaData(std::map<std::string, HostValue> entries) : entries_(std::move(entries)) {}

  // As the platform's bundle: the default when the key is absent or holds another kind
  // (an int entry also serves a float read).
  bool getBoolean(const std::string& key, bool defaultValue) const;
  int getInt(const std::string& key, int defaultValue) const;
  float getFloat(const std::string& key, float defaultValue) const;
  std::string getString(const std::string& key, const std::string& defaultValue) const;

 private:
  std::map<std::string, HostValue> entries_;
};

}  // namespace Engine::Android
