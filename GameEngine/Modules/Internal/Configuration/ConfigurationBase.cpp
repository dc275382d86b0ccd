// Converter chain, typed getters and array readers shared by every store.
#include "GameEngine/Modules/Internal/Configuration/ConfigurationBase.h"

#include <exception>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Modules/Internal/Configuration/DefaultTypeConverter.h"
#include "GameEngine/Modules/Internal/Configuration/SubsetConfiguration.h"
#include "GameEngine/Modules/Internal/Configuration/TextRules.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Text/FormatException.h"

namespace Lumeko::Modules::Configurations {

namespace {
// Turns the raw values a store returns into typed ones. The getters fetch a value with the virtual
// GetProperty, return the caller's default when it is absent, and otherwise pass it to ConvertTo,
// which walks the converter chain from the front. ArrayItems and CocosItems split lists and send
// each element through the same chain. Failed conversions are logged as warnings and reach the
// caller as exceptions; the default is not used for them. The default converter is a single
// instance shared by all stores.
std::shared_ptr<ITypeConverter> DefaultConverter() {
  static auto c = std::make_shared<DefaultTypeConverter>();
  return c;
}
}  // namespace

std::shared_ptr<Log::ILog> ConfigurationBase::log() {
  // A function-local static, so the logger is fetched on first use and then kept.
  static auto l = Log::LogManager::GetTypeLogger("Lumeko.Modules.Configurations.ConfigurationBase");
  return l;
}

Engine::Version ConfigurationBase::DEFAULT_VERSION() { return Engine::Version(1, 0, 0); }
Engine::DateTime ConfigurationBase::DEFAULT_DATETIME() { return Engine::DateTime::FromTicks(0); }

ConfigurationBase::ConfigurationBase() { converters_.push_back(DefaultConverter()); }

// Delegates first so that the default converter is already in place, then puts each given one in
// front of it. Converters A and B give the chain B, A, default; null entries are skipped.
ConfigurationBase::ConfigurationBase(const std::vector<std::shared_ptr<ITypeConverter>>& converters)
    : ConfigurationBase() {
  for (auto& c : converters)
    if (c) converters_.insert(converters_.begin(), c);
}

void ConfigurationBase::AddTypeConverter(std::shared_ptr<ITypeConverter> converter) {
  if (converter) converters_.insert(converters_.begin(), std::move(converter));
}

std::shared_ptr<IConfiguration> ConfigurationBase::Subset(std::string_view prefix) {
  if (prefix.empty()) throw Engine::ArgumentException("the prefix is null or empty", "prefix");
  // shared_from_this needs this store to be owned by a shared_ptr already; on a stack object it
  // throws std::bad_weak_ptr. The subset receives a shared pointer to this store.
  return std::make_shared<SubsetConfiguration>(std::string(prefix), shared_from_this());
}

bool ConfigurationBase::IsEmpty() const { return GetKeys().empty(); }

std::vector<std::string> ConfigurationBase::GetKeys(std::string_view prefix) const {
  std::vector<std::string> out;
  // The delimiter is part of the match, so prefix "a" finds "a.b" but neither "a" itself nor
  // "ab.c". The keys are returned in full, prefix included.
  std::string head = std::string(prefix) + KEY_DELIMITER;
  for (auto& k : GetKeys())
    if (k.size() >= head.size() && k.compare(0, head.size(), head) == 0) out.push_back(k);
  return out;
}

std::optional<std::string> ConfigurationBase::GetString(std::string_view key, std::optional<std::string> d) const {
  std::any raw = GetProperty(key);
  if (!raw.has_value()) return d;
  // The cast needs exactly a std::string, so a custom converter that supports this type must
  // return one.
  return std::any_cast<std::string>(ConvertTo(typeid(std::string), raw));
}

std::optional<std::string> ConfigurationBase::GetFormattedString(std::string_view key,
                                                                 const std::vector<Engine::Text::FormatArg>& args) const {
  auto text = GetString(key);
  if (!text) return std::nullopt;
  return Engine::Text::FormatList(*text, args);
}

std::any ConfigurationBase::GetProperty(std::string_view key, std::type_index type, std::any defaultValue) const {
  std::any raw = GetProperty(key);
  if (!raw.has_value()) return defaultValue;
  return ConvertTo(type, raw);
}

std::string ConfigurationBase::ValueText(const std::any& v) { return TextRules::ValueText(v); }
std::string ConfigurationBase::TypeShortName(std::type_index t) { return TextRules::TypeShortName(t); }

std::any ConfigurationBase::ConvertTo(std::type_index type, const std::any& value) const {
  for (auto& c : converters_) {
    // The first converter that supports the type decides the outcome. If it throws, the later ones
    // are not tried.
    if (!c->Support(type)) continue;
    try {
      return c->Convert(type, value);
    } catch (const Engine::Text::FormatException&) {
      if (log()->IsWarnEnabled())
        log()->WarnFormat("This value \"{0}\" cannot be converted to type \"{1}\"", ValueText(value), TypeShortName(type));
      // A format error passes through unchanged, keeping its own message.
      throw;
    } catch (...) {
      if (log()->IsWarnEnabled())
        log()->WarnFormat("This value \"{0}\" cannot be converted to type \"{1}\"", ValueText(value), TypeShortName(type));
      // Other failures, such as an overflow or an invalid cast, are wrapped so that callers can
      // catch FormatException for all of them; the cause stays attached as the nested exception.
      std::throw_with_nested(Engine::Text::FormatException(Engine::Text::Format(
          "This value \"{0}\" cannot be converted to the type \"{1}\"", ValueText(value), TypeShortName(type))));
    }
  }
  // Reached only when no converter supports the type, since a supporting one either returns or
  // throws above.
  throw Engine::NotSupportedException(Engine::Text::Format("This value \"{0}\" cannot be converted to the type \"{1}\"",
                                                           ValueText(value), TypeShortName(type)));
}

std::optional<std::vector<std::any>> ConfigurationBase::ArrayItems(const std::any& raw, std::type_index type) const {
  std::vector<std::any> out;
  if (auto* text = std::any_cast<std::string>(&raw)) {
    // Empty text means "use the default", whereas a stored array without elements gives an empty
    // list.
    if (text->empty()) return std::nullopt;
    for (auto& part : TextRules::Split(*text, ',')) out.push_back(ConvertTo(type, std::any(part)));
    return out;
  }
  if (auto* list = std::any_cast<std::vector<std::any>>(&raw)) {
    for (auto& v : *list) out.push_back(ConvertTo(type, v));
    return out;
  }
  if (auto* list = std::any_cast<std::vector<std::string>>(&raw)) {
    for (auto& v : *list) out.push_back(ConvertTo(type, std::any(v)));
    return out;
  }
  throw Engine::Text::FormatException(Engine::Text::Format("This value \"{0}\" cannot be converted to an \"{1}\" array.",
                                                           ValueText(raw), TypeShortName(type)));
}

std::vector<std::any> ConfigurationBase::GetArray(std::string_view key, std::type_index elementType,
                                                  std::vector<std::any> defaultValue) const {
  std::any raw = GetProperty(key);
  if (!raw.has_value()) return defaultValue;
  auto items = ArrayItems(raw, elementType);
  return items ? *items : defaultValue;
}

std::optional<std::vector<std::any>> ConfigurationBase::CocosItems(const std::any& raw, std::type_index type) const {
  auto* text = std::any_cast<std::string>(&raw);
  if (!text) return ArrayItems(raw, type);
  if (text->empty()) return std::nullopt;
  auto fail = [&](const std::string& what) {
    return Engine::Text::FormatException(Engine::Text::Format("This value \"{0}\" cannot be converted to the type \"{1}\"",
                                                              what, TypeShortName(type)));
  };
  // Two characters are the least that can hold the opening and closing bracket.
  if (text->size() < 2) throw fail(*text);
  std::string inner = TextRules::Trim(std::string_view(*text).substr(1, text->size() - 2));
  std::vector<std::any> out;
  if (inner.empty()) return out;  // "[]" and "[  ]" are empty lists
  for (auto& part : TextRules::Split(inner, ',')) {
    std::string item = TextRules::Trim(part);
    if (item.size() < 2) throw fail(item);
    // Cuts the surrounding quotes, so "Main" with its quotes becomes Main. The cut characters are
    // not inspected, so items have to be quoted. Commas are split beforehand, which means an item
    // cannot contain one.
    out.push_back(ConvertTo(type, std::any(item.substr(1, item.size() - 2))));
  }
  return out;
}

std::string ConfigurationBase::ToString() const {
  std::string out = TextRules::StoreTypeName(*this);
  out += "{ \r\n";
  for (auto& k : GetKeys()) out += Engine::Text::Format("  {0} = {1}\r\n", k, ValueText(GetProperty(k)));
  out += "}";
  return out;
}

}  // namespace Lumeko::Modules::Configurations
