// Text helpers of the configuration store.
#include "GameEngine/Modules/Internal/Configuration/TextRules.h"

#include <cstdint>
#include <memory>
#include <typeinfo>

#include "GameEngine/Modules/Internal/Configuration/ConfigurationBase.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/Format.h"

namespace Lumeko::Modules::Configurations {

// The second loop stops at a, so a text of nothing but spaces gives an empty result instead of
// crossing the bounds.
std::string TextRules::Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && IsSpace(s[a])) ++a;
  while (b > a && IsSpace(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

std::vector<std::string> TextRules::Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    // The end of the text counts as a separator, which emits the last part; the size test comes
    // first so that s[i] is never read past the end. "a,,b" gives "a", "", "b", and an empty text
    // gives one empty part.
    if (i == s.size() || s[i] == sep) {
      out.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::string TextRules::TypeShortName(std::type_index t) {
  struct Name {
    std::type_index type;
    const char* name;
  };
  // Fixed names for the value types, so that messages don't depend on how the platform spells
  // them. The table is searched before the fallback below.
  static const Name names[] = {
      {typeid(bool), "Boolean"},          {typeid(char), "Char"},           {typeid(std::int8_t), "SByte"},
      {typeid(std::uint8_t), "Byte"},     {typeid(std::int16_t), "Int16"},  {typeid(std::uint16_t), "UInt16"},
      {typeid(std::int32_t), "Int32"},    {typeid(std::uint32_t), "UInt32"}, {typeid(std::int64_t), "Int64"},
      {typeid(std::uint64_t), "UInt64"},  {typeid(float), "Single"},        {typeid(double), "Double"},
      {typeid(std::string), "String"},    {typeid(Engine::Version), "Version"}, {typeid(Engine::DateTime), "DateTime"},
      {typeid(Engine::Color), "Color"},   {typeid(Engine::Vector2), "Vector2"}, {typeid(Engine::Vector3), "Vector3"},
      {typeid(Engine::Vector4), "Vector4"}, {typeid(Engine::Rect), "Rect"},
  };
  for (auto& n : names)
    if (n.type == t) return n.name;
  // Types outside the table use their demangled name without its namespaces: "A::B::C" becomes
  // "C".
  std::string full = Engine::DemangledName(t.name());
  auto colon = full.rfind("::");
  return colon == std::string::npos ? full : full.substr(colon + 2);
}

// typeid on a reference to a polymorphic class gives the type of the actual object, so a derived
// store is named rather than the base. This needs the full definition of ConfigurationBase, which
// the header only declares.
std::string TextRules::StoreTypeName(const ConfigurationBase& store) { return TypeShortName(typeid(store)); }

// std::any_cast matches the exact stored type and never converts, so each supported type needs its
// own test. An empty value and a null const char* both give an empty text.
std::string TextRules::ValueText(const std::any& v) {
  if (!v.has_value()) return {};
  if (auto* s = std::any_cast<std::string>(&v)) return *s;
  if (auto* s = std::any_cast<const char*>(&v)) return *s ? *s : "";
  if (auto* b = std::any_cast<bool>(&v)) return *b ? "True" : "False";
  if (auto* c = std::any_cast<char>(&v)) return std::string(1, *c);
// Expands to a test that returns from ValueText on a match, so the lines below act as a chain of
// early exits. Each integer width is listed since an std::int16_t, for one, isn't found by a test
// for std::int32_t.
#define LUMEKO_NUMBER_TEXT(T) \
  if (auto* n = std::any_cast<T>(&v)) return Engine::Text::Format("{0}", *n);
  LUMEKO_NUMBER_TEXT(std::int8_t)
  LUMEKO_NUMBER_TEXT(std::uint8_t)
  LUMEKO_NUMBER_TEXT(std::int16_t)
  LUMEKO_NUMBER_TEXT(std::uint16_t)
  LUMEKO_NUMBER_TEXT(std::int32_t)
  LUMEKO_NUMBER_TEXT(std::uint32_t)
  LUMEKO_NUMBER_TEXT(std::int64_t)
  LUMEKO_NUMBER_TEXT(std::uint64_t)
  LUMEKO_NUMBER_TEXT(float)
  LUMEKO_NUMBER_TEXT(double)
#undef LUMEKO_NUMBER_TEXT
  if (auto* ver = std::any_cast<Engine::Version>(&v)) return ver->ToString();
  if (auto* d = std::any_cast<Engine::DateTime>(&v)) return d->ToString();
  // Arrays give only a type label; their elements are not written out.
  if (auto* a = std::any_cast<std::vector<std::any>>(&v)) {
    (void)a;
    return "Object[]";
  }
  if (std::any_cast<std::vector<std::string>>(&v)) return "String[]";
  // Any other type, such as a colour or a vector, shows its type name and not its value.
  return TypeShortName(v.type());
}

}  // namespace Lumeko::Modules::Configurations
