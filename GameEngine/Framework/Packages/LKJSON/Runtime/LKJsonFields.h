// Strict reads of a document's members: a missing or null member gives the caller's default (or fails
// when required), a member of the wrong kind fails; every failure throws E naming the member.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonObject.h"

namespace Lumeko::LKJsonFields {

// Reads members of a JSON object with strict kind checks and reports problems through an exception
// type E that the caller picks and that must accept a std::string. Member does the lookup and
// settles missing and null members; Text, Number, Flag and List call it and then check the kind.
// Pointers returned by Member and List point into the object, so it must outlive them unchanged.
// ParseObject is the usual starting point, turning text into a root that the readers can take.
template <class E>
const LKJsonObject* Member(const LKJsonObject& o, std::string_view key, bool required, std::string_view what) {
  const LKJsonObject* v = o.IsDictionary() ? o.Find(key) : nullptr;
  if (v && !v->IsNull()) return v;
  if (required) throw E(std::string(what) + ": member \"" + std::string(key) + "\" is missing");
  return nullptr;
}

// A default is used only for a missing or null member; a number is not turned into text but
// throws.
template <class E>
std::string Text(const LKJsonObject& o, std::string_view key, std::string_view what, bool required = false,
                 std::string def = {}) {
  const LKJsonObject* v = Member<E>(o, key, required, what);
  if (!v) return def;
  if (!v->StringPtr()) throw E(std::string(what) + ": member \"" + std::string(key) + "\" is not a text");
  return *v->StringPtr();
}

// A finite number.
template <class E>
double Number(const LKJsonObject& o, std::string_view key, std::string_view what, bool required = false, double def = 0) {
  const LKJsonObject* v = Member<E>(o, key, required, what);
  if (!v) return def;
  double d = 0;
  // Integers and floats are separate kinds, so both are tried. Integers beyond 2^53 can lose their
  // last digits: 9007199254740993 becomes 9007199254740992.
  if (auto i = v->IntegerValue()) d = static_cast<double>(*i);
  else if (auto f = v->FloatValue()) d = *f;
  else throw E(std::string(what) + ": member \"" + std::string(key) + "\" is not a number");
  if (!std::isfinite(d)) throw E(std::string(what) + ": member \"" + std::string(key) + "\" is not a finite number");
  return d;
}

// There is no required form, and neither 1 nor the text "true" is accepted.
template <class E>
bool Flag(const LKJsonObject& o, std::string_view key, std::string_view what, bool def = false) {
  const LKJsonObject* v = Member<E>(o, key, false, what);
  if (!v) return def;
  if (auto b = v->BoolValue()) return *b;
  throw E(std::string(what) + ": member \"" + std::string(key) + "\" is not true or false");
}

// Null when absent.
template <class E>
const LKJsonList* List(const LKJsonObject& o, std::string_view key, std::string_view what, bool required = false) {
  const LKJsonObject* v = Member<E>(o, key, required, what);
  if (!v) return nullptr;
  if (!v->AsList()) throw E(std::string(what) + ": member \"" + std::string(key) + "\" is not a list");
  return v->AsList();
}

// Member treats a non-object as having no members, so optional reads would quietly give defaults
// without this check.
template <class E>
void RequireObject(const LKJsonObject& o, std::string_view what) {
  if (!o.IsDictionary()) throw E(std::string(what) + " is not a JSON object");
}

// A document's text as its top object.
template <class E>
LKJsonObject ParseObject(std::string_view text, std::string_view what) {
  LKJsonObject root;
  try {
    root = LKJson::DeserializeWithoutWrapper(text);
  } catch (const std::exception& e) {
    throw E(std::string(what) + ": not JSON (" + e.what() + ")");
  }
  // Done outside the try block, so that valid JSON of the wrong shape, such as a list, is not
  // reported as a parse error.
  RequireObject<E>(root, what);
  return root;
}

}  // namespace Lumeko::LKJsonFields
