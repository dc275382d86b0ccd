// Named key-value stores of the app, taken by name from a process-wide cache (main thread only).
//
// Invariants:
//  - A store is made by the current factory on the first GetPreferences of its name, loads itself at
//    once and stays cached until DeleteAll; Register affects only stores made afterwards.
//  - Values are texts in memory (the serializer's form); they reach storage only on Save / SaveAll.
//  - Arrays are element texts joined with "|"; an element whose text is empty or holds "|" cannot be
//    written (it would not read back), and an empty piece reads back as a null element.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GameEngine/Framework/Packages/Prefs/Runtime/IFactory.h"
#include "Platform/Reflection/Reflect.h"

namespace Lumeko::Prefs {

class Preferences {
 public:
  using Type = Engine::Reflection::Type;
  using Value = Engine::Reflection::Value;
  using Array = std::vector<Value>;

  static constexpr const char* GLOBAL_NAME = "_GLOBAL_";
  static constexpr char ARRAY_SEPARATOR = '|';

  explicit Preferences(std::string name) : name(std::move(name)) {}
  virtual ~Preferences() = default;
  const std::string& Name() const { return name; }

  virtual void Load() = 0;
  // The value of `key` as `type`, or `defaultValue` for an absent key or an empty text.
  virtual Value GetObject(std::string_view key, Type type, const Value& defaultValue) = 0;
  // A null value removes the key.
  virtual void SetObject(std::string_view key, const Value& value) = 0;
  virtual std::optional<Array> GetArray(std::string_view key, Type elementType, std::optional<Array> defaultValue) = 0;
  // An empty array removes the key. Throws Engine::NotSupportedException "Unsupported type, this value
  // "{0}" cannot be serialized" for an element that is null, serialises empty or holds "|".
  virtual void SetArray(std::string_view key, const Array& values) = 0;
  virtual bool ContainsKey(std::string_view key) = 0;
  virtual void Remove(std::string_view key) = 0;
  virtual void RemoveAll() = 0;
  virtual void Save() = 0;
  virtual void Delete() = 0;

  template <class T>
  T GetObject(std::string_view key, T defaultValue = T{}) {
    Value v = GetObject(key, Engine::Reflection::TypeOf<T>(), Value::From(defaultValue));
    return v.IsNull() ? T{} : v.As<T>();
  }
  template <class T>
  void SetObject(std::string_view key, const T& value) {
    SetObject(key, Value::From(value));
  }
  // Null elements read back as T{}.
  template <class T>
  std::vector<T> GetArray(std::string_view key, std::vector<T> defaultValue = {}) {
    auto got = GetArray(key, Engine::Reflection::TypeOf<T>(), std::nullopt);
    if (!got) return defaultValue;
    std::vector<T> out;
    out.reserve(got->size());
    for (const Value& v : *got) out.push_back(v.IsNull() ? T{} : v.As<T>());
    return out;
  }
  template <class T>
  void SetArray(std::string_view key, const std::vector<T>& values) {
    Array boxed;
    boxed.reserve(values.size());
    for (const T& v : values) boxed.push_back(Value::From(v));
    SetArray(key, boxed);
  }

  std::string GetString(std::string_view key, std::string defaultValue = {}) { return GetObject<std::string>(key, std::move(defaultValue)); }
  float GetFloat(std::string_view key, float d = 0) { return GetObject<float>(key, d); }
  double GetDouble(std::string_view key, double d = 0) { return GetObject<double>(key, d); }
  bool GetBool(std::string_view key, bool d = false) { return GetObject<bool>(key, d); }
  std::int32_t GetInt(std::string_view key, std::int32_t d = 0) { return GetObject<std::int32_t>(key, d); }
  std::int64_t GetLong(std::string_view key, std::int64_t d = 0) { return GetObject<std::int64_t>(key, d); }
  // No value (std::nullopt) removes the key.
  void SetString(std::string_view key, std::optional<std::string> value) {
    SetObject(key, value ? Value::From(*value) : Value());
  }
  void SetFloat(std::string_view key, float v) { SetObject(key, v); }
  void SetDouble(std::string_view key, double v) { SetObject(key, v); }
  void SetBool(std::string_view key, bool v) { SetObject(key, v); }
  void SetInt(std::string_view key, std::int32_t v) { SetObject(key, v); }
  void SetLong(std::string_view key, std::int64_t v) { SetObject(key, v); }

  // The persistent data folder followed by "/SaveData".
  static std::string RootPath();
  static std::shared_ptr<Preferences> GetPreferences(const std::string& name);
  static std::shared_ptr<Preferences> GetGlobalPreferences() { return GetPreferences(GLOBAL_NAME); }
  static std::shared_ptr<IFactory> GetFactory();
  static void Register(std::shared_ptr<IFactory> factory);
  static void SaveAll();
  static void DeleteAll();
  // Removes the root folder and everything in it; stores in memory stay as they are.
  static void DeleteSaveData();
  // Empties the cache and forgets a registered factory (tests only).
  static void ResetForTests();

 protected:
  // The "|" join of SetArray, shared by both store kinds.
  static std::optional<std::string> JoinArray(class ISerializer& serializer, const Array& values);
  static std::optional<Array> SplitArray(class ISerializer& serializer, std::string_view text, Type elementType);

  std::string name;
};

}  // namespace Lumeko::Prefs
