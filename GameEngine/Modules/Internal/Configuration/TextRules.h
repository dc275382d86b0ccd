// Text helpers of the configuration store: trimming, splitting, value and type names for messages.
#pragma once

#include <any>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Lumeko::Modules::Configurations {

class ConfigurationBase;

struct TextRules {
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
  static std::string Trim(std::string_view s);
  // Every separator splits; empty parts are kept.
  static std::vector<std::string> Split(std::string_view s, char sep);
  static std::string ValueText(const std::any& v);
  static std::string TypeShortName(std::type_index t);
  static std::string StoreTypeName(const ConfigurationBase& store);
};

}  // namespace Lumeko::Modules::Configurations
