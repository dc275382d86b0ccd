// A reference to an asset by its GUID text, as inspector values store it.
#pragma once

#include <string>

namespace Lumeko::Framework::XLuas {

struct AssetReference {
  std::string m_AssetGUID;
  const std::string& AssetGUID() const { return m_AssetGUID; }
  bool RuntimeKeyIsValid() const { return !m_AssetGUID.empty(); }
  friend bool operator==(const AssetReference&, const AssetReference&) = default;
};

}  // namespace Lumeko::Framework::XLuas
