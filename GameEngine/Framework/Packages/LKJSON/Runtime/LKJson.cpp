// The LKJson facade: trimming, failure wrapping, safe forms; and the library's type registrations.
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonIgnoreAttribute.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonLog.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonParser.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonSerializer.h"
#include "Platform/Reflection/JsonText.h"

namespace Lumeko {

using Engine::Reflection::TypeOf;
using Engine::Reflection::Value;

namespace {

// Steps over one space at a time by the length SpaceLength reports, where 0 means the text at p is
// not a space. Empty text is blank.
bool Blank(std::string_view s) {
  const char* p = s.data();
  const char* end = p + s.size();
  while (p < end) {
    std::size_t n = Engine::Reflection::JsonText::SpaceLength(p, end);
    if (!n) return false;
    p += n;
  }
  return true;
}

// Runs read and lets a failure of the library's own reading type pass unchanged, so it is not
// wrapped twice; anything else becomes the cause of a new LKJsonDeserializeException. The return
// type follows the callable, since one caller yields a pointer and the other a tree.
template <class F> auto Reading(F&& read) {
  try {
    return read();
  } catch (const LKJsonDeserializeException&) {
    throw;
  } catch (...) {
    throw LKJsonDeserializeException(std::current_exception());
  }
}

// The writing counterpart of Reading: its own exception type passes through, any other is wrapped
// as the cause.
template <class F> std::string Writing(F&& write) {
  try {
    return write();
  } catch (const LKJsonSerializeException&) {
    throw;
  } catch (...) {
    throw LKJsonSerializeException(std::current_exception());
  }
}

}  // namespace

std::shared_ptr<LKJsonObject> LKJson::Deserialize(std::string_view json, LKJsonOptionsPtr options) {
  // A default string_view has null data, which is answered here before Blank looks at the text.
  // Blank text also returns early, so it never reaches the parser or raises a failure.
  if (json.data() == nullptr || Blank(json)) return nullptr;
  return Reading([&]() -> std::shared_ptr<LKJsonObject> {
    LKJsonObject top = LKJsonParser::Parse(json, false, std::move(options));
    // The parser can report that it found no value without throwing; that becomes a null pointer,
    // not a tree holding an absent value.
    if (top.IsAbsent()) return nullptr;
    return std::make_shared<LKJsonObject>(std::move(top));
  });
}

std::shared_ptr<LKJsonObject> LKJson::Deserialize(const char* json, LKJsonOptionsPtr options) {
  // Building a string_view from a null pointer is undefined, so the test has to come before the
  // conversion.
  return json ? Deserialize(std::string_view(json), std::move(options)) : nullptr;
}

// Catches every exception, not only the reading type. A null result therefore means blank text, no
// value or a failure, and only the log tells the last one apart.
std::shared_ptr<LKJsonObject> LKJson::DeserializeSafeMode(std::string_view json, LKJsonOptionsPtr options) {
  try {
    return Deserialize(json, std::move(options));
  } catch (...) {
    LKJsonLog::Exception(std::current_exception());
    return nullptr;
  }
}

LKJsonObject LKJson::DeserializeWithoutWrapper(std::string_view json, LKJsonOptionsPtr options) {
  // There is no pointer to be null here, so blank text gives a default-constructed tree.
  if (json.data() == nullptr || Blank(json)) return LKJsonObject();
  return Reading([&] { return LKJsonParser::Parse(json, true, std::move(options)); });
}

// A failure is logged and gives the same default tree as blank text.
LKJsonObject LKJson::DeserializeWithoutWrapperSafeMode(std::string_view json, LKJsonOptionsPtr options) {
  try {
    return DeserializeWithoutWrapper(json, std::move(options));
  } catch (...) {
    LKJsonLog::Exception(std::current_exception());
    return LKJsonObject();
  }
}

// Both overloads go through Writing, so callers meet a single exception type whether they pass a
// tree or a reflected value.
std::string LKJson::Serialize(const LKJsonObject& obj, const LKJsonOptions* options) {
  return Writing([&] { return LKJsonSerializer::Serialize(obj, options); });
}

std::string LKJson::Serialize(const Value& obj, const LKJsonOptions* options) {
  return Writing([&] { return LKJsonSerializer::Serialize(obj, options); });
}

std::optional<std::string> LKJson::SerializeSafeMode(const LKJsonObject& obj, const LKJsonOptions* options) {
  try {
    return Serialize(obj, options);
  } catch (...) {
    LKJsonLog::Exception(std::current_exception());
    // nullopt marks the failure, which keeps it distinct from any text the serializer returns,
    // even an empty one.
    return std::nullopt;
  }
}

std::optional<std::string> LKJson::SerializeSafeMode(const Value& obj, const LKJsonOptions* options) {
  try {
    return Serialize(obj, options);
  } catch (...) {
    LKJsonLog::Exception(std::current_exception());
    return std::nullopt;
  }
}

void LKJson::RegisterTypes() {
  // The static's initialiser runs once, even with concurrent first calls, so later calls add
  // nothing. Each type listed has its own LUMEKO_REFLECT block below; a new type needs both the
  // block and an entry here.
  static const bool once = Engine::Reflection::Registry::AddModule("Lumeko.LKJSON", [] {
    return std::vector{TypeOf<LKJson>(), TypeOf<LKJsonObject>(), TypeOf<LKJsonOptions>(),
                       TypeOf<LKJsonOptions::DateTimeFormat>(), TypeOf<LKJsonIgnoreAttribute>()};
  });
  (void)once;
}

LUMEKO_REFLECT(LKJson) {
  r.Name("Lumeko.LKJson").Kind(Engine::Reflection::TypeKind::StaticClass);
  // Only the tree overload is exposed through reflection, and it is called with the default null
  // options.
  r.StaticMethod("Serialize", [](const LKJsonObject& o) { return LKJson::Serialize(o); }).Names("obj");
  r.StaticMethod("Deserialize", [](const std::string& s) {
     auto t = LKJson::Deserialize(std::string_view(s));
     // A null tree becomes an empty Value, as there is no object to dereference.
     return t ? Value::From(*t) : Value();
   }).Names("json");
}

LUMEKO_REFLECT(LKJsonObject) {
  r.Name("Lumeko.LKJsonObject");
  r.Constructor<>();
  r.Property("IsList", &LKJsonObject::IsList);
  r.Property("IsDictionary", &LKJsonObject::IsDictionary);
  r.Method("AsBool", &LKJsonObject::AsBool);
  r.Method("AsInt", &LKJsonObject::AsInt);
  r.Method("AsFloat", &LKJsonObject::AsFloat);
  // Wrapped in a lambda because the result may hold no string; that case is passed on as an empty
  // Value, while the other accessors are bound directly.
  r.Method("AsString", [](const LKJsonObject& o) {
    auto s = o.AsString();
    return s ? Value::From(*s) : Value();
  });
  r.Method("ToString", &LKJsonObject::ToString);
}

LUMEKO_REFLECT(LKJsonOptions) {
  // The nested link ties DateTimeFormat to this type; its constants are registered in a block of
  // their own.
  r.Name("Lumeko.LKJsonOptions").Nested<LKJsonOptions::DateTimeFormat>();
  r.Constructor<>();
  r.Field("datetimeFormat", &LKJsonOptions::datetimeFormat);
  r.Field("customDatetimeFromatString", &LKJsonOptions::customDatetimeFromatString);
  r.Field("disableUnicodeString", &LKJsonOptions::disableUnicodeString);
  r.Field("ignoredNames", &LKJsonOptions::ignoredNames);
}

LUMEKO_REFLECT(LKJsonOptions::DateTimeFormat) {
  using F = LKJsonOptions::DateTimeFormat;
  r.Constant("Unix", F::Unix).Constant("UnixMilliseconds", F::UnixMilliseconds).Constant("RFC1123", F::RFC1123);
  r.Constant("Sortable", F::Sortable).Constant("Universal", F::Universal);
}

// Registers the name alone, with no constructor or members.
LUMEKO_REFLECT(LKJsonIgnoreAttribute) { r.Name("Lumeko.LKJsonIgnoreAttribute"); }

}  // namespace Lumeko
