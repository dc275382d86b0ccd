/*
 * Converts reflected values to text and back by offering them to a priority-sorted list of
 * encoders. An encoder is tried only if it supports the type, and when it throws, the next one
 * gets its turn; if none succeeds, the caller gets a NotSupportedException. The primitive and
 * version encoders are written out here, along with the type test of the JSON one. What an Encode
 * writes must stay readable by the matching Decode, since stored preferences depend on it.
 */
#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultSerializer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "Platform/Text/ArgumentException.h"
#include "Platform/Text/Format.h"
#include "Platform/Types/Version.h"

namespace Lumeko::Prefs {
namespace {

using Engine::Reflection::Builtin;
using Engine::Reflection::Type;
using Engine::Reflection::TypeOf;
using Engine::Reflection::Value;

// Texts are not scalars here; PrimitiveTypeEncoder adds them in its own test.
bool IsScalar(Builtin b) {
  switch (b) {
    case Builtin::Bool: case Builtin::Char: case Builtin::SByte: case Builtin::Byte: case Builtin::Int16:
    case Builtin::UInt16: case Builtin::Int32: case Builtin::UInt32: case Builtin::Int64: case Builtin::UInt64:
    case Builtin::Single: case Builtin::Double:
      return true;
    default:
      return false;
  }
}

// Without a format argument, to_chars writes floats in the shortest form that reads back to the
// same value. It adds no terminator, so the string ends at r.ptr.
template <class T>
std::string Chars(T v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T>
Value ParseNumber(std::string_view text) {
  // Blanks around a number are accepted, as the platform's parsers do.
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars accepts neither blanks nor a leading plus sign, so both are stripped first: " +42 "
  // parses as 42.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  T v{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number must use up the whole text and fit T. "42x" stops early and "300" overflows a
  // std::uint8_t; both throw, which sends the serializer on to its next encoder.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    throw std::invalid_argument("not a number");
  }
  return Value::From(v);
}

// Three bytes are enough because the caller passes a single UTF-16 unit, at most 0xFFFF. U+00E9
// takes the two-byte branch: 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// One UTF-16 unit from a text of exactly one character of the basic plane.
char16_t OneChar(std::string_view t) {
  // Goes through unsigned char because a plain char may be signed, and bytes from 0x80 up would
  // then widen to huge values.
  auto b = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(t[i])); };
  if (t.size() == 1 && b(0) < 0x80) return static_cast<char16_t>(b(0));
  // Reverses the two-byte form of AppendUtf8: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
  if (t.size() == 2 && (b(0) & 0xE0) == 0xC0) return static_cast<char16_t>(((b(0) & 0x1F) << 6) | (b(1) & 0x3F));
  if (t.size() == 3 && (b(0) & 0xF0) == 0xE0) {
    return static_cast<char16_t>(((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F));
  }
  // Reached by an empty text, by several characters and by four-byte sequences, which would need
  // two UTF-16 units.
  throw std::invalid_argument("not one character");
}

}  // namespace

DefaultSerializer::DefaultSerializer() {
  AddTypeEncoder(std::make_shared<PrimitiveTypeEncoder>());
  AddTypeEncoder(std::make_shared<VersionTypeEncoder>());
  AddTypeEncoder(std::make_shared<JsonTypeEncoder>());
}

void DefaultSerializer::AddTypeEncoder(std::shared_ptr<ITypeEncoder> encoder) {
  std::lock_guard lock(_lock);
  // Null is ignored, and so is an encoder already in the list, compared by pointer; a second
  // instance of the same class is accepted.
  if (!encoder || std::find(encoders.begin(), encoders.end(), encoder) != encoders.end()) return;
  encoders.push_back(std::move(encoder));
  // The stable sort keeps encoders of equal priority in the order they were added. Priorities are
  // read only here, so a later SetPriority has no effect on the order until another encoder is
  // added.
  std::stable_sort(encoders.begin(), encoders.end(), [](const auto& a, const auto& b) { return a->Priority() > b->Priority(); });
}

void DefaultSerializer::RemoveTypeEncoder(const std::shared_ptr<ITypeEncoder>& encoder) {
  std::lock_guard lock(_lock);
  encoders.erase(std::remove(encoders.begin(), encoders.end(), encoder), encoders.end());
}

Value DefaultSerializer::Deserialize(std::string_view text, Type type) {
  // Held while the encoders run, and std::mutex is not recursive: an encoder must not call back
  // into the same serializer.
  std::lock_guard lock(_lock);
  for (const auto& encoder : encoders) {
    if (!encoder->IsSupport(type)) continue;
    try {
      return encoder->Decode(type, text);
    } catch (const std::exception&) {
      // the next encoder may take it
    }
  }
  // Reached when no encoder supports the type or each one that does has thrown. "abc" as an Int32
  // ends here: the primitive encoder throws and the other two built-in ones do not support the
  // type.
  throw Engine::NotSupportedException(
      Engine::Text::Format("This value \"{0}\" cannot be converted to the type \"{1}\"", text, type ? type.Name() : std::string()));
}

std::string DefaultSerializer::Serialize(const Value& value) {
  std::lock_guard lock(_lock);
  // Null has no type to match an encoder with, so it goes straight to the exception; stores must
  // handle it before they call.
  if (!value.IsNull()) {
    for (const auto& encoder : encoders) {
      if (!encoder->IsSupport(value.GetType())) continue;
      try {
        return encoder->Encode(value);
      } catch (const std::exception&) {
        // the next encoder may take it
      }
    }
  }
  throw Engine::NotSupportedException(Engine::Text::Format("Unsupported type, this value \"{0}\" cannot be serialized",
                                                           value.IsNull() ? std::string() : value.ToString()));
}

bool PrimitiveTypeEncoder::IsSupport(Type type) const {
  return type && (IsScalar(type.GetBuiltin()) || type.GetBuiltin() == Builtin::String);
}

std::string PrimitiveTypeEncoder::Encode(const Value& v) const {
  switch (v.GetType().GetBuiltin()) {
    case Builtin::Bool: return v.As<bool>() ? "True" : "False";
    case Builtin::Char: {
      std::string s;
      AppendUtf8(s, v.As<char16_t>());
      return s;
    }
    // Kept as float on purpose: 0.1f is written as "0.1", while widening it to double first would
    // give "0.10000000149011612".
    case Builtin::Single: return Chars(v.As<float>());
    case Builtin::Double: return Chars(v.As<double>());
    case Builtin::String: return v.As<std::string>();
    // Values above the signed 64-bit maximum would not survive the default branch, which handles
    // the other integer types.
    case Builtin::UInt64: return Chars(v.ToUInt64());
    default: return Chars(v.ToInt64());
  }
}

Value PrimitiveTypeEncoder::Decode(Type type, std::string_view text) const {
  switch (type.GetBuiltin()) {
    case Builtin::String: return Value::From(std::string(text));
    case Builtin::Bool: {
      std::string t(text);
      // Case is ignored, so the "True" that Encode writes and a plain "true" both match. Blanks
      // are not stripped here, unlike for numbers.
      std::transform(t.begin(), t.end(), t.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
      if (t == "true") return Value::From(true);
      if (t == "false") return Value::From(false);
      throw std::invalid_argument("not a boolean");
    }
    case Builtin::Char: return Value::From(OneChar(text));
    case Builtin::SByte: return ParseNumber<std::int8_t>(text);
    case Builtin::Byte: return ParseNumber<std::uint8_t>(text);
    case Builtin::Int16: return ParseNumber<std::int16_t>(text);
    case Builtin::UInt16: return ParseNumber<std::uint16_t>(text);
    case Builtin::Int32: return ParseNumber<std::int32_t>(text);
    case Builtin::UInt32: return ParseNumber<std::uint32_t>(text);
    case Builtin::Int64: return ParseNumber<std::int64_t>(text);
    case Builtin::UInt64: return ParseNumber<std::uint64_t>(text);
    case Builtin::Single: return ParseNumber<float>(text);
    case Builtin::Double: return ParseNumber<double>(text);
    default: throw std::invalid_argument("not a primitive");
  }
}

bool VersionTypeEncoder::IsSupport(Type type) const { return type && type == TypeOf<Engine::Version>(); }

std::string VersionTypeEncoder::Encode(const Value& v) const { return v.Get<Engine::Version>().ToString(); }

Value VersionTypeEncoder::Decode(Type, std::string_view text) const {
  // An empty text decodes to a null value instead of reaching Version::Parse.
  if (text.empty()) return Value();
  return Value::From(Engine::Version::Parse(text));
}

bool JsonTypeEncoder::IsSupport(Type type) const {
  // Scalars and containers are refused, so a number that failed to parse is not tried again as
  // JSON.
  return type && !IsScalar(type.GetBuiltin()) && type.Container() == Engine::Reflection::ContainerKind::None;
}

}  // namespace Lumeko::Prefs
