// The store over the engine's player preferences: each value under "<store>.<key>", the store's key
// list under "<store>._KEYS_" joined with ",". With an encryptor a value is Base64 of its encrypted
// UTF-8 text. The list has no escape, so a key holding "," is refused (ArgumentException) when set.
#pragma once

#include <memory>
#include <vector>

#include "GameEngine/Framework/Packages/Prefs/Runtime/IEncryptor.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/ISerializer.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/Preferences.h"

namespace Lumeko::Prefs {

class PlayerPrefsPreferences : public Preferences {
 public:
  static constexpr const char* KEYS = "_KEYS_";

  PlayerPrefsPreferences(std::string name, std::shared_ptr<ISerializer> serializer, std::shared_ptr<IEncryptor> encryptor);

  void Load() override;
  Value GetObject(std::string_view key, Type type, const Value& defaultValue) override;
  void SetObject(std::string_view key, const Value& value) override;
  std::optional<Array> GetArray(std::string_view key, Type elementType, std::optional<Array> defaultValue) override;
  void SetArray(std::string_view key, const Array& values) override;
  bool ContainsKey(std::string_view key) override;
  void Remove(std::string_view key) override;
  void RemoveAll() override;
  void Save() override;
  void Delete() override;
  using Preferences::GetArray;
  using Preferences::GetObject;
  using Preferences::SetArray;
  using Preferences::SetObject;

 protected:
  virtual void LoadKeys();
  virtual void SaveKeys();

 private:
  std::string EngineKey(std::string_view key) const { return name + "." + std::string(key); }
  std::optional<std::string> ReadText(std::string_view key);
  void WriteText(std::string_view key, const std::string& text);

  std::shared_ptr<ISerializer> serializer;
  std::shared_ptr<IEncryptor> encryptor;
  std::vector<std::string> keys;
};

}  // namespace Lumeko::Prefs
