// Inspector values read from and written to their stored form.
#include <optional>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/DataConverter.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LKVariables.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/VariableArray.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/VariableErrors.h"
#include "Platform/Core/Color.h"
#include "Platform/Core/Component.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Core/Vector4.h"

namespace Lumeko::Framework::XLuas {

using Engine::Reflection::Type;
using Engine::Reflection::TypeOf;
using Engine::Reflection::Value;

namespace {

// Moves inspector values between their stored form and reflection Values, with variableType
// choosing the route. Object kinds go through handles, asset references are copied whole, and the
// remaining kinds pass through DataConverter as text, Read and Write being mirror images of each
// other. Lists apply the same conversions element by element, and the two Get lookups search by
// name and then call the entry's GetValue.
bool IsObjectKind(VariableType k) {
  return k == VariableType::Object || k == VariableType::GameObject || k == VariableType::Component;
}

// The bounds work because the kinds are numbered 0 to 11 without gaps: a stored 12 or -1 is
// refused. A kind added after AssetReference must also move the upper bound.
bool IsKnown(VariableType k) {
  int n = static_cast<int>(k);
  return n >= 0 && n <= static_cast<int>(VariableType::AssetReference);
}

// An empty reference becomes a null Value, since Value::Ref needs an object to refer to.
Value ObjectValue(Engine::Object* obj) { return obj ? Value::Ref(*obj) : Value(); }

// The object checked against the kind's type (null allowed).
Engine::Object* ObjectOfKind(const Value& v, VariableType kind) {
  // Null returns early so that the check below can treat a null pointer as a type mismatch. A
  // component offered to a GameObject variable, for example, finds no GameObject and throws.
  if (v.IsNull()) return nullptr;
  Engine::Object* obj = nullptr;
  switch (kind) {
    case VariableType::GameObject: obj = v.TryGet<Engine::GameObject>(); break;
    case VariableType::Component: obj = v.TryGet<Engine::Component>(); break;
    default: obj = v.TryGet<Engine::Object>(); break;
  }
  if (!obj) throw InvalidCastException();
  return obj;
}

Value Read(VariableType kind, const std::string& text) {
  switch (kind) {
    case VariableType::Boolean: return Value::From(DataConverter::ToBoolean(text));
    case VariableType::Integer: return Value::From(DataConverter::ToInt32(text));
    case VariableType::Float: return Value::From(DataConverter::ToSingle(text));
    case VariableType::String: return Value::From(DataConverter::ToString(text));
    case VariableType::Color: return Value::From(DataConverter::ToColor(text));
    case VariableType::Vector2: return Value::From(DataConverter::ToVector2(text));
    case VariableType::Vector3: return Value::From(DataConverter::ToVector3(text));
    case VariableType::Vector4: return Value::From(DataConverter::ToVector4(text));
    // Object kinds and asset references have no text form; Variable::GetValue branches them off
    // before calling this.
    default: throw NotSupportedException();
  }
}

// Strict on purpose of the stored text: no conversion is tried here, so a Value that does not
// yield a T is refused before anything is written.
template <class T>
T Exactly(const Value& v) {
  if (auto* p = v.TryGet<T>()) return *p;
  throw InvalidCastException();
}

std::string Write(VariableType kind, const Value& v) {
  switch (kind) {
    case VariableType::Boolean: return DataConverter::GetString(Exactly<bool>(v));
    case VariableType::Integer: return DataConverter::GetString(Exactly<std::int32_t>(v));
    case VariableType::Float: return DataConverter::GetString(Exactly<float>(v));
    // Text is the one kind here where null is accepted explicitly, and it is stored like an empty
    // string.
    case VariableType::String: return DataConverter::GetString(v.IsNull() ? std::string() : Exactly<std::string>(v));
    case VariableType::Color: return DataConverter::GetString(Exactly<Engine::Color>(v));
    case VariableType::Vector2: return DataConverter::GetString(Exactly<Engine::Vector2>(v));
    case VariableType::Vector3: return DataConverter::GetString(Exactly<Engine::Vector3>(v));
    case VariableType::Vector4: return DataConverter::GetString(Exactly<Engine::Vector4>(v));
    default: throw NotSupportedException();
  }
}

// T is given explicitly because it fixes the vector's element type, which typed readers such as
// SetList must ask for exactly.
template <class T, class F>
Value ReadAll(const std::vector<std::string>& texts, F read) {
  std::vector<T> out;
  out.reserve(texts.size());
  for (const auto& t : texts) out.push_back(read(t));
  return Value::From(std::move(out));
}

template <class T>
Value Objects(const std::vector<Engine::Handle<Engine::Object>>& handles) {
  std::vector<T*> out;
  out.reserve(handles.size());
  // An empty handle or an object of another type becomes a null element instead of being dropped,
  // so positions hold: three handles with a mismatch in the middle give {a, null, c}.
  for (const auto& h : handles) out.push_back(dynamic_cast<T*>(h.Get()));
  return Value::From(std::move(out));
}

}  // namespace

Type Variable::ValueType() const {
  switch (variableType) {
    case VariableType::Object:
    case VariableType::GameObject:
    case VariableType::Component:
      // A live object reports the type of its own reference Value; the declared kind decides only
      // when the handle is empty.
      if (auto* obj = objectValue.Get()) return ObjectValue(obj).GetType();
      if (variableType == VariableType::GameObject) return TypeOf<Engine::GameObject>();
      if (variableType == VariableType::Component) return TypeOf<Engine::Component>();
      return TypeOf<Engine::Object>();
    case VariableType::AssetReference: return TypeOf<AssetReference>();
    case VariableType::Boolean: return TypeOf<bool>();
    case VariableType::Integer: return TypeOf<std::int32_t>();
    case VariableType::Float: return TypeOf<float>();
    case VariableType::String: return TypeOf<std::string>();
    case VariableType::Color: return TypeOf<Engine::Color>();
    case VariableType::Vector2: return TypeOf<Engine::Vector2>();
    case VariableType::Vector3: return TypeOf<Engine::Vector3>();
    case VariableType::Vector4: return TypeOf<Engine::Vector4>();
  }
  // Reached when the stored number matches no enumerator, such as 12, because the switch has no
  // default.
  throw NotSupportedException();
}

Value Variable::GetValue() const {
  if (!IsKnown(variableType)) throw NotSupportedException();
  // The object's type is not compared with the kind here; that check happens in SetValue.
  if (IsObjectKind(variableType)) return ObjectValue(objectValue.Get());
  if (variableType == VariableType::AssetReference) return Value::From(AssetReference(r));
  return Read(variableType, dataValue);
}

void Variable::SetValue(const Value& value) {
  // Each branch below converts first and assigns afterwards, so a refused value leaves the former
  // one in place.
  if (!IsKnown(variableType)) throw NotSupportedException();
  if (IsObjectKind(variableType)) {
    objectValue = Engine::Handle<Engine::Object>(ObjectOfKind(value, variableType));
  } else if (variableType == VariableType::AssetReference) {
    r = value.IsNull() ? AssetReference{} : Exactly<AssetReference>(value);
  } else {
    dataValue = Write(variableType, value);
  }
}

Value VariableArray::Get(const std::string& key) const {
  if (!variables || variables->empty()) return {};
  // Names are compared untrimmed, unlike in LuaBehaviour::Initialize: an entry named " hp" reaches
  // scripts as "hp" but is found here only as " hp". With duplicates the first wins here, whereas
  // Initialize stores them in order and the last one remains.
  for (const auto& v : *variables)
    if (v.name == key) return v.GetValue();
  // An entry holding an empty object reference also yields null, so null alone does not prove the
  // name is absent.
  return {};
}

// The result is one Value holding a whole vector. Text elements are parsed anew on each call, and
// an exception from any element abandons the list.
Value LKVariables::GetValue() const {
  switch (variableType) {
    case VariableType::Object: return Objects<Engine::Object>(objectValues);
    case VariableType::GameObject: return Objects<Engine::GameObject>(objectValues);
    case VariableType::Component: return Objects<Engine::Component>(objectValues);
    case VariableType::Boolean: return ReadAll<bool>(dataValues, DataConverter::ToBoolean);
    case VariableType::Integer: return ReadAll<std::int32_t>(dataValues, DataConverter::ToInt32);
    case VariableType::Float: return ReadAll<float>(dataValues, DataConverter::ToSingle);
    case VariableType::String: return ReadAll<std::string>(dataValues, DataConverter::ToString);
    case VariableType::Color: return ReadAll<Engine::Color>(dataValues, DataConverter::ToColor);
    case VariableType::Vector2: return ReadAll<Engine::Vector2>(dataValues, DataConverter::ToVector2);
    case VariableType::Vector3: return ReadAll<Engine::Vector3>(dataValues, DataConverter::ToVector3);
    case VariableType::Vector4: return ReadAll<Engine::Vector4>(dataValues, DataConverter::ToVector4);
    default: throw NotSupportedException();
  }
}

void LKVariables::SetValue(const std::vector<Value>& values) {
  if (!IsKnown(variableType) || variableType == VariableType::AssetReference) throw NotSupportedException();
  if (IsObjectKind(variableType)) {
    std::vector<Engine::Handle<Engine::Object>> out;
    // Collecting into a local list keeps the update all-or-nothing: if the second of three values
    // has the wrong type, objectValues still holds the old list.
    for (const auto& v : values) out.emplace_back(ObjectOfKind(v, variableType));
    objectValues = std::move(out);
    // Makes Size count the object list from now on, even when the new list is empty.
    hasObjectValues = true;
    return;
  }
  std::vector<std::string> out;
  for (const auto& v : values) out.push_back(Write(variableType, v));
  dataValues = std::move(out);
}

Value LKVariableses::Get(const std::string& key) const {
  if (!lKVariableses || lKVariableses->empty()) return {};
  // As with single values, the first exact name match decides, and its list is built only once it
  // is found.
  for (const auto& v : *lKVariableses)
    if (v.name == key) return v.GetValue();
  return {};
}

}  // namespace Lumeko::Framework::XLuas
