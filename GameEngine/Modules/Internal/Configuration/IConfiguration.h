// Key-value configuration with typed getters and prefix views.
//
// Values are stored as general values (std::any; texts when read from a properties text) and converted
// on read. A default serves only an absent key: a present value that does not convert fails even when a
// default is given.
#pragma once

#include <any>
#include <optional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/Color.h"
#include "Platform/Core/Rect.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Core/Vector4.h"
#include "Platform/Text/Format.h"
#include "Platform/Types/DateTime.h"
#include "Platform/Types/Version.h"

namespace Lumeko::Modules::Configurations {

class IConfiguration {
 public:
  virtual ~IConfiguration() = default;

  virtual std::shared_ptr<IConfiguration> Subset(std::string_view prefix) = 0;
  virtual bool IsEmpty() const = 0;
  virtual bool ContainsKey(std::string_view key) const = 0;
  // Keys that begin with prefix + "." (not the prefix itself).
  virtual std::vector<std::string> GetKeys(std::string_view prefix) const = 0;
  virtual std::vector<std::string> GetKeys() const = 0;

  virtual bool GetBoolean(std::string_view key) const = 0;
  virtual bool GetBoolean(std::string_view key, bool defaultValue) const = 0;
  virtual float GetFloat(std::string_view key) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
  virtual double GetDouble(std::string_view key) const = 0;
  virtual double GetDouble(std::string_view key, double defaultValue) const = 0;
  virtual std::int16_t GetShort(std::string_view key) const = 0;
  virtual std::int16_t GetShort(std::string_view key, std::int16_t defaultValue) const = 0;
  virtual std::int32_t GetInt(std::string_view key) const = 0;
  virtual std::int32_t GetInt(std::string_view key, std::int32_t defaultValue) const = 0;
  virtual std::int64_t GetLong(std::string_view key) const = 0;
  virtual std::int64_t GetLong(std::string_view key, std::int64_t defaultValue) const = 0;
  // An absent key gives null (nullopt).
  virtual std::optional<std::string> GetString(std::string_view key) const = 0;
  virtual std::optional<std::string> GetString(std::string_view key, std::optional<std::string> defaultValue) const = 0;
  virtual std::optional<std::string> GetFormattedString(std::string_view key,
                                                        const std::vector<Engine::Text::FormatArg>& args) const = 0;
  virtual Engine::DateTime GetDateTime(std::string_view key) const = 0;
  virtual Engine::DateTime GetDateTime(std::string_view key, Engine::DateTime defaultValue) const = 0;
  virtual Engine::Version GetVersion(std::string_view key) const = 0;
  virtual Engine::Version GetVersion(std::string_view key, Engine::Version defaultValue) const = 0;

  // Raw access.
  virtual std::any GetProperty(std::string_view key) const = 0;
  virtual void AddProperty(std::string_view key, std::any value) = 0;
  virtual void SetProperty(std::string_view key, std::any value) = 0;
  virtual bool RemoveProperty(std::string_view key) = 0;
  virtual void Clear() = 0;

  // Conversion through this store's converters (used by the generic getters of ConfigurationBase).
  virtual std::any ConvertTo(std::type_index type, const std::any& value) const = 0;
};

}  // namespace Lumeko::Modules::Configurations
