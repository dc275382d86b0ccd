// The JSON writer over trees and registered values.
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonSerializer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonExceptions.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonIgnoreAttribute.h"
#include "Platform/Reflection/JsonText.h"

namespace Lumeko {

namespace JsonText = Engine::Reflection::JsonText;
using Engine::Reflection::Binding;
using Engine::Reflection::Builtin;
using Engine::Reflection::ContainerKind;
using Engine::Reflection::Type;
using Engine::Reflection::TypeOf;
using Engine::Reflection::Value;

namespace {
// Writes a value as compact JSON by recursive descent, appending to the one string `builder_`.
// Trees go through `SerializeNode` and reflected values through `SerializeValue`, and each hands
// over to the other when it meets the other's kind. `SerializeValue` tries its cases in a fixed
// order and leaves numbers, enums, sets and records to `SerializeOther` and then
// `TrySerializeObject`. Every nested container or record calls `Enter` and then builds a
// `DepthScope`, whose destructor lowers the shared depth count on return or exception.
struct DepthScope {
  int& d;
  ~DepthScope() { --d; }
};
}  // namespace

// `builder_` is a member, not a local, so without the explicit move the return would copy the
// whole text.
std::string LKJsonSerializer::Serialize(const LKJsonObject& value, const LKJsonOptions* options) {
  LKJsonSerializer s(options);
  s.builder_.reserve(256);
  s.SerializeNode(value);
  return std::move(s.builder_);
}

std::string LKJsonSerializer::Serialize(const Value& value, const LKJsonOptions* options) {
  LKJsonSerializer s(options);
  s.SerializeValue(value);
  return std::move(s.builder_);
}

// Level 512 passes and level 513 throws. The count is undone before the throw because the caller's
// `DepthScope` does not exist yet and so cannot lower it.
void LKJsonSerializer::Enter() {
  if (++depth_ > kMaxDepth) {
    --depth_;
    throw std::length_error("value nested deeper than 512 levels");
  }
}

void LKJsonSerializer::SerializeString(std::string_view text, bool noQuotes) {
  // Remembered because `builder_` may already hold text. With "[" present, start is 1; adding "ab"
  // in quotes and then dropping the last character and the one at 1 leaves `[ab`.
  std::size_t start = builder_.size();
  JsonText::AppendString(builder_, text, options_ && options_->disableUnicodeString);
  if (noQuotes) {
    builder_.pop_back();
    builder_.erase(start, 1);
  }
}

void LKJsonSerializer::SerializeNode(const LKJsonObject& node) {
  switch (node.Kind()) {
    // An absent entry still writes null, so a list keeps its element positions and a map its key.
    case LKJsonKind::Absent:
    case LKJsonKind::Null: builder_.append("null", 4); return;
    case LKJsonKind::Bool:
      if (node.v_.get<bool>()) builder_.append("true", 4);
      else builder_.append("false", 5);
      return;
    case LKJsonKind::Integer: JsonText::AppendInt(builder_, node.v_.get<std::int64_t>()); return;
    case LKJsonKind::Float: JsonText::AppendDouble(builder_, node.v_.get<double>()); return;
    case LKJsonKind::String: SerializeString(node.v_.get<std::string>()); return;
    case LKJsonKind::List: {
      Enter();
      DepthScope scope{depth_};
      builder_ += '[';
      bool first = true;
      for (const LKJsonObject& e : node.v_.get<LKJsonList>()) {
        if (!first) builder_ += ',';
        first = false;
        SerializeNode(e);
      }
      builder_ += ']';
      return;
    }
    case LKJsonKind::Map: {
      Enter();
      DepthScope scope{depth_};
      builder_ += '{';
      bool first = true;
      for (const auto& e : node.v_.get<LKJsonMap>()) {
        if (!first) builder_ += ',';
        first = false;
        SerializeString(e.key);
        builder_ += ':';
        SerializeNode(e.value);
      }
      builder_ += '}';
      return;
    }
    case LKJsonKind::Other: SerializeValue(node.OtherValue()); return;
  }
}

void LKJsonSerializer::SerializeValue(const Value& value) {
  if (value.IsNull()) {
    builder_.append("null", 4);
    return;
  }
  Type t = value.GetType();
  // A tree held inside a reflected value returns to the tree writer, so it is written by its kind
  // and not as a record.
  if (t == TypeOf<LKJsonObject>()) return SerializeNode(*static_cast<const LKJsonObject*>(value.Data()));
  Builtin b = t.GetBuiltin();
  if (b == Builtin::String) return SerializeString(*static_cast<const std::string*>(value.Data()));
  if (b == Builtin::Bool) {
    if (value.As<bool>()) builder_.append("true", 4);
    else builder_.append("false", 5);
    return;
  }
  // Asked after null, trees, strings and bools, but before containers, numbers, enums and records,
  // so a custom serializer can replace the output of those later cases. Its text goes in verbatim
  // and must be complete JSON by itself.
  if (const ILKJsonCustomSerializer* custom = GetCustomSerializer(t.CppType())) {
    builder_ += custom->Serialize(value.Data());
    return;
  }
  if (t.Container() == ContainerKind::List || t.Container() == ContainerKind::Map) {
    Enter();
    DepthScope scope{depth_};
    bool map = t.Container() == ContainerKind::Map;
    builder_ += map ? '{' : '[';
    bool first = true;
    t.Info()->containerOps.forEach(value.Data(), [&](const Value& a, const Value& v) {
      if (!first) builder_ += ',';
      first = false;
      if (map) {
        // JSON keys must be strings, so a key of another type is turned into text first: the
        // integer 7 becomes "7" in quotes.
        SerializeString(a.ToString());
        builder_ += ':';
        SerializeValue(v);
      } else {
        SerializeValue(a);
      }
    });
    builder_ += map ? '}' : ']';
    return;
  }
  if (b == Builtin::Char) return SerializeString(value.ToString());
  if (t == TypeOf<Engine::DateTime>()) return SerializeDatetime(value.Get<Engine::DateTime>());
  SerializeOther(value);
}

void LKJsonSerializer::SerializeOther(const Value& value) {
  switch (value.GetType().GetBuiltin()) {
    case Builtin::Single: JsonText::AppendFloat(builder_, value.Get<float>()); return;
    case Builtin::Double: JsonText::AppendDouble(builder_, value.Get<double>()); return;
    // Kept apart from the signed branch, since values above 9223372036854775807 do not fit a
    // signed 64-bit integer.
    case Builtin::UInt64: JsonText::AppendUInt(builder_, value.ToUInt64()); return;
    case Builtin::SByte: case Builtin::Byte: case Builtin::Int16: case Builtin::UInt16:
    case Builtin::Int32: case Builtin::UInt32: case Builtin::Int64:
      JsonText::AppendInt(builder_, value.ToInt64());
      return;
    default: TrySerializeObject(value);
  }
}

void LKJsonSerializer::TrySerializeObject(const Value& value) {
  Type t = value.GetType();
  // Enums are written as their number, not their name, and only when based on a 32-bit signed
  // integer.
  if (t.IsEnum()) {
    if (t.EnumUnderlyingType() != TypeOf<std::int32_t>())
      throw std::invalid_argument("enum " + t.FullName() + " is not based on a 32-bit integer");
    JsonText::AppendInt(builder_, value.ToInt64());
    return;
  }
  // JSON has no set, so a set becomes an array in the order `forEach` visits it.
  if (t.Container() == ContainerKind::Set) {
    Enter();
    DepthScope scope{depth_};
    builder_ += '[';
    bool first = true;
    t.Info()->containerOps.forEach(value.Data(), [&](const Value& a, const Value&) {
      if (!first) builder_ += ',';
      first = false;
      SerializeValue(a);
    });
    builder_ += ']';
    return;
  }
  // Records count as a level too; this is what ends a record that reaches itself through its
  // members.
  Enter();
  DepthScope scope{depth_};
  const Type ignore = TypeOf<LKJsonIgnoreAttribute>();
  builder_ += '{';
  bool first = true;
  // The member is read before its comma and name are written. Only the read sits inside the try
  // block, so an error from writing a nested value passes through as it is and is not wrapped
  // again at each level.
  auto member = [&](const std::string& name, const auto& read) {
    Value v;
    try {
      v = read();
    } catch (...) {
      throw LKJsonSerializeException(std::current_exception());
    }
    if (!first) builder_ += ',';
    first = false;
    SerializeString(name);
    builder_ += ':';
    SerializeValue(v);
  };
  for (const auto* f : t.GetFields(Binding::Public | Binding::Instance | Binding::Static)) {
    if (f->HasAttribute(ignore)) continue;
    if (options_ && std::find(options_->ignoredNames.begin(), options_->ignoredNames.end(), f->Name()) !=
                        options_->ignoredNames.end())
      continue;
    member(f->Name(), [&] { return f->GetValue(value); });
  }
  for (const auto* p : t.GetProperties(Binding::Public | Binding::Instance)) {
    // A property needs both a getter and a setter to be written; a computed, read-only one is left
    // out.
    if (p->HasAttribute(ignore) || !p->CanRead() || !p->CanWrite()) continue;
    member(p->Name(), [&] { return p->GetValue(value); });
  }
  builder_ += '}';
}

std::uint32_t LKJsonSerializer::ToTimeStamp(const Engine::DateTime& value) {
  // The fraction is cut, not rounded: 1.9 gives 1. The test below is negated so that NaN, which
  // fails every comparison, is rejected along with values out of range.
  double s = std::trunc(value.SecondsSinceEpoch());
  if (!(s >= 0 && s <= 4294967295.0)) throw std::out_of_range("date-time outside the 32-bit seconds since 1970");
  return static_cast<std::uint32_t>(s);
}

void LKJsonSerializer::SerializeDatetime(const Engine::DateTime& value) {
  using F = LKJsonOptions::DateTimeFormat;
  if (!options_) return JsonText::AppendUInt(builder_, ToTimeStamp(value));
  // A custom format string takes precedence over `datetimeFormat`.
  if (!options_->customDatetimeFromatString.empty())
    return SerializeString(value.ToString(options_->customDatetimeFromatString));
  switch (options_->datetimeFormat) {
    // Widened before multiplying, as 1700000000 * 1000 overflows 32 bits. The result is always a
    // whole second, since `ToTimeStamp` has already dropped the fraction.
    case F::UnixMilliseconds: JsonText::AppendUInt(builder_, std::uint64_t(ToTimeStamp(value)) * 1000); return;
    case F::RFC1123: return SerializeString(value.ToString("r"));
    case F::Sortable: return SerializeString(value.ToString("s"));
    case F::Universal: return SerializeString(value.ToString("u"));
    default: JsonText::AppendUInt(builder_, ToTimeStamp(value)); return;
  }
}

// The first entry of the list with exactly this type wins; null tells `SerializeValue` to go on
// with its built-in cases.
const ILKJsonCustomSerializer* LKJsonSerializer::GetCustomSerializer(std::type_index type) {
  for (const ILKJsonCustomSerializer* s : LKJsonCustomSerializers::All())
    if (s->TargetType() == type) return s;
  return nullptr;
}

}  // namespace Lumeko
