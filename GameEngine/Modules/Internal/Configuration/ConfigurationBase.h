// Shared behaviour of every configuration store: the converter chain, typed getters, arrays, subsets.
#pragma once

#include <any>
#include <optional>
#include <memory>
#include <typeindex>
#include <vector>

#include "GameEngine/Framework/Packages/Log/Runtime/ILog.h"
#include "GameEngine/Modules/Internal/Configuration/IConfiguration.h"
#include "GameEngine/Modules/Internal/Configuration/ITypeConverter.h"

namespace Lumeko::Modules::Configurations {

// Implements the typed reading side of a configuration on top of a few raw operations. A derived
// store supplies the keys and raw values; the getters here look a value up, fall back to a default
// when it is absent, and convert it through the chain in converters_. Array getters do the same
// per element and return a stored vector of the right type directly. Subset hands out a view that
// refers back to this object, so stores must be held by shared_ptr.
class ConfigurationBase : public IConfiguration, public std::enable_shared_from_this<ConfigurationBase> {
 public:
  static constexpr const char* KEY_DELIMITER = ".";
  static Engine::Version DEFAULT_VERSION();
  static Engine::DateTime DEFAULT_DATETIME();

  // Starts the chain with the shared default converter alone.
  ConfigurationBase();
  // The last converter given is asked first, before the default one.
  explicit ConfigurationBase(const std::vector<std::shared_ptr<ITypeConverter>>& converters);

  // Puts the converter at the front, so it takes precedence over those already present for the
  // types it supports. Null is ignored.
  void AddTypeConverter(std::shared_ptr<ITypeConverter> converter);

  std::shared_ptr<IConfiguration> Subset(std::string_view prefix) override;
  bool IsEmpty() const override;
  std::vector<std::string> GetKeys(std::string_view prefix) const override;
  using IConfiguration::GetKeys;

  // The typed getters are final: a store changes their results through its raw GetProperty or its
  // converters, not by overriding them.
  bool GetBoolean(std::string_view key) const final { return GetProperty<bool>(key, false); }
  bool GetBoolean(std::string_view key, bool d) const final { return GetProperty<bool>(key, d); }
  float GetFloat(std::string_view key) const final { return GetProperty<float>(key, 0.0f); }
  float GetFloat(std::string_view key, float d) const final { return GetProperty<float>(key, d); }
  double GetDouble(std::string_view key) const final { return GetProperty<double>(key, 0.0); }
  double GetDouble(std::string_view key, double d) const final { return GetProperty<double>(key, d); }
  std::int16_t GetShort(std::string_view key) const final { return GetProperty<std::int16_t>(key, 0); }
  std::int16_t GetShort(std::string_view key, std::int16_t d) const final { return GetProperty<std::int16_t>(key, d); }
  std::int32_t GetInt(std::string_view key) const final { return GetProperty<std::int32_t>(key, 0); }
  std::int32_t GetInt(std::string_view key, std::int32_t d) const final { return GetProperty<std::int32_t>(key, d); }
  std::int64_t GetLong(std::string_view key) const final { return GetProperty<std::int64_t>(key, 0); }
  std::int64_t GetLong(std::string_view key, std::int64_t d) const final { return GetProperty<std::int64_t>(key, d); }
  std::optional<std::string> GetString(std::string_view key) const final { return GetString(key, std::nullopt); }
  std::optional<std::string> GetString(std::string_view key, std::optional<std::string> d) const final;
  std::optional<std::string> GetFormattedString(std::string_view key,
                                                const std::vector<Engine::Text::FormatArg>& args) const final;
  // T is deduced from the default, so the DateTime and Version getters use the same template as
  // the numeric ones.
  Engine::DateTime GetDateTime(std::string_view key) const final { return GetProperty(key, DEFAULT_DATETIME()); }
  Engine::DateTime GetDateTime(std::string_view key, Engine::DateTime d) const final { return GetProperty(key, d); }
  Engine::Version GetVersion(std::string_view key) const final { return GetProperty(key, DEFAULT_VERSION()); }
  Engine::Version GetVersion(std::string_view key, Engine::Version d) const final { return GetProperty(key, d); }

  // The raw value for the key; absent gives `defaultValue` unchanged, otherwise ConvertTo(T).
  template <typename T>
  T GetProperty(std::string_view key, T defaultValue) const {
    // An empty std::any is the mark of an absent key. A stored empty text is a value and goes on
    // to conversion, where a numeric type rejects it.
    std::any raw = GetProperty(key);
    if (!raw.has_value()) return defaultValue;
    // The converter must return exactly T, or this cast throws std::bad_any_cast. A value that
    // already has type T still goes through the chain.
    return std::any_cast<T>(ConvertTo(typeid(T), raw));
  }
  std::any GetProperty(std::string_view key, std::type_index type, std::any defaultValue) const;
  using IConfiguration::GetProperty;

  // A comma-separated text (parts not trimmed) or a stored array, each element converted.
  std::vector<std::any> GetArray(std::string_view key, std::type_index elementType,
                                 std::vector<std::any> defaultValue = {}) const;
  template <typename T>
  std::vector<T> GetArray(std::string_view key, std::vector<T> defaultValue = {}) const {
    std::any raw = GetProperty(key);
    if (!raw.has_value()) return defaultValue;
    // A stored vector of exactly T is copied out without touching the converters. Other element
    // types go through ArrayItems one by one.
    if (auto* same = std::any_cast<std::vector<T>>(&raw)) return *same;
    auto items = ArrayItems(raw, typeid(T));
    // Only nullopt selects the default; an engaged but empty result is returned as an empty
    // vector.
    return items ? Cast<T>(*items) : defaultValue;
  }
  // A bracketed list of quoted items: ["Main","Common"]; "[]" gives an empty list.
  template <typename T>
  std::vector<T> GetCocosArray(std::string_view key, std::vector<T> defaultValue = {}) const {
    std::any raw = GetProperty(key);
    if (!raw.has_value()) return defaultValue;
    if (auto* same = std::any_cast<std::vector<T>>(&raw)) return *same;
    auto items = CocosItems(raw, typeid(T));
    // Text "[]" yields an engaged empty list and so overrides the default, while empty text yields
    // nullopt and keeps it.
    return items ? Cast<T>(*items) : defaultValue;
  }

  // Throws FormatException when the chosen converter fails and NotSupportedException when none
  // supports the type.
  std::any ConvertTo(std::type_index type, const std::any& value) const override;
  std::string ToString() const;

  // The text form of a stored value, as messages and ToString show it.
  static std::string ValueText(const std::any& value);
  static std::string TypeShortName(std::type_index type);

 protected:
  static std::shared_ptr<Log::ILog> log();

 private:
  template <typename T>
  static std::vector<T> Cast(const std::vector<std::any>& items) {
    std::vector<T> out;
    out.reserve(items.size());
    // Each element came out of ConvertTo for T, so the cast holds as long as the converters return
    // the type they were asked for.
    for (auto& v : items) out.push_back(std::any_cast<T>(v));
    return out;
  }
  // nullopt: the caller's default serves (an empty text).
  std::optional<std::vector<std::any>> ArrayItems(const std::any& raw, std::type_index type) const;
  // Only text gets the bracket and quote handling; stored arrays are passed on to ArrayItems.
  std::optional<std::vector<std::any>> CocosItems(const std::any& raw, std::type_index type) const;

  // Searched from the front. The default converter sits last, because additions are inserted
  // before it.
  std::vector<std::shared_ptr<ITypeConverter>> converters_;
};

}  // namespace Lumeko::Modules::Configurations
