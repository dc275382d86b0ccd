// The file store: one AES-encrypted file per store, "<root>/<folder part>/<last part>.dat".
//
// Plain block, little-endian: a signed 32-bit count, then count times key and value, each a 7-bit
// variable-length byte count and that many UTF-8 bytes.
//
// Invariants:
//  - Save replaces the file whole (Engine::Files::ReplaceFile); an empty store has no file.
//  - Load checks every count and length against the bytes left before it allocates. A file that fails
//    to load logs "Load failed,{0}", keeps the entries read before the failure, and is renamed aside
//    to "<name>.dat.bad" so no later Save replaces what was left.
//  - Store names are relative paths in normal form by the one path rule (Engine::Files): a name with an
//    empty, "." or ".." part, a backslash, a control character or one of : ? * " < > | is refused, and
//    so is one whose parts (the last with ".dat") do not fit in a file name.
#pragma once

#include <map>
#include <memory>

#include "GameEngine/Framework/Packages/Prefs/Runtime/IEncryptor.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/ISerializer.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/Preferences.h"

namespace Lumeko::Prefs {

class BinaryFilePreferences : public Preferences {
 public:
  // Throws Engine::ArgumentException for a name that would leave the root or cannot be a file name.
  BinaryFilePreferences(std::string name, std::string root, std::shared_ptr<ISerializer> serializer,
                        std::shared_ptr<IEncryptor> encryptor);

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

  virtual std::string GetDirectory() const;
  virtual std::string GetFullFileName() const;

 private:
  std::string root;
  std::map<std::string, std::string, std::less<>> dict;
  std::shared_ptr<ISerializer> serializer;
  std::shared_ptr<IEncryptor> encryptor;
};

}  // namespace Lumeko::Prefs
