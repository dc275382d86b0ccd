/*
 * Stores each preference as its own PlayerPrefs string and keeps a comma-joined list of the
 * store's keys under one more entry, since RemoveAll needs to know which entries belong to the
 * store. Values pass through the serializer, then, with an encryptor, through encryption and
 * Base64. Setters write to PlayerPrefs at once. Load must come before the first write: it fills
 * the in-memory key list, and without it the next SaveKeys would replace the stored list with only
 * the new keys.
 */
#include "GameEngine/Framework/Packages/Prefs/Runtime/PlayerPrefsPreferences.h"

#include <algorithm>

#include "Platform/Crypto/Base64.h"
#include "Platform/PlayerPrefs/PlayerPrefs.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Prefs {

using Engine::PlayerPrefs;

PlayerPrefsPreferences::PlayerPrefsPreferences(std::string n, std::shared_ptr<ISerializer> s, std::shared_ptr<IEncryptor> e)
    : Preferences(std::move(n)), serializer(std::move(s)), encryptor(std::move(e)) {}

void PlayerPrefsPreferences::Load() { LoadKeys(); }

void PlayerPrefsPreferences::LoadKeys() {
  keys.clear();
  const std::string list = PlayerPrefs::GetString(EngineKey(KEYS));
  std::size_t start = 0;
  // The bound includes list.size() so that an empty list or a trailing comma yields one last empty
  // piece, which is dropped. "a,,b" gives the keys a and b.
  while (start <= list.size()) {
    std::size_t comma = list.find(',', start);
    std::string piece = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!piece.empty()) keys.push_back(std::move(piece));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
}

void PlayerPrefsPreferences::SaveKeys() {
  if (keys.empty()) {
    PlayerPrefs::DeleteKey(EngineKey(KEYS));
    return;
  }
  std::string list;
  for (const std::string& k : keys) {
    if (k.empty()) continue;
    if (!list.empty()) list += ',';
    list += k;
  }
  PlayerPrefs::SetString(EngineKey(KEYS), list);
}

std::optional<std::string> PlayerPrefsPreferences::ReadText(std::string_view key) {
  const std::string engineKey = EngineKey(key);
  if (!PlayerPrefs::HasKey(engineKey)) return std::nullopt;
  std::string text = PlayerPrefs::GetString(engineKey);
  // A missing entry and an empty one both count as no value, so the getters return their default.
  if (text.empty()) return std::nullopt;
  if (!encryptor) return text;
  // Undoes WriteText in reverse order. A text that does not decrypt makes the encryptor throw, and
  // that reaches the getter's caller.
  return Engine::Crypto::ToText(encryptor->Decode(Engine::Crypto::Base64::Decode(text)));
}

void PlayerPrefsPreferences::WriteText(std::string_view key, const std::string& text) {
  // The key list is stored joined by "," without an escape: such a key would come back as two.
  if (key.find(',') != std::string_view::npos) {
    throw Engine::ArgumentException("A key must not contain ',': " + std::string(key), "key");
  }
  // Cipher bytes are not valid text, so they are stored as Base64.
  PlayerPrefs::SetString(EngineKey(key),
                         encryptor ? Engine::Crypto::Base64::Encode(encryptor->Encode(Engine::Crypto::AsBytes(text))) : text);
  // The list is rewritten only for a new key; overwriting an existing value leaves it alone.
  if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
    keys.emplace_back(key);
    SaveKeys();
  }
}

Preferences::Value PlayerPrefsPreferences::GetObject(std::string_view key, Type type, const Value& defaultValue) {
  auto text = ReadText(key);
  return text ? serializer->Deserialize(*text, type) : defaultValue;
}

void PlayerPrefsPreferences::SetObject(std::string_view key, const Value& value) {
  // Unlike the file store, null does not remove the key: an empty text is written and the key
  // stays listed.
  WriteText(key, value.IsNull() ? std::string() : serializer->Serialize(value));
}

std::optional<Preferences::Array> PlayerPrefsPreferences::GetArray(std::string_view key, Type elementType,
                                                                   std::optional<Array> defaultValue) {
  auto text = ReadText(key);
  return text ? SplitArray(*serializer, *text, elementType) : defaultValue;
}

void PlayerPrefsPreferences::SetArray(std::string_view key, const Array& values) {
  auto joined = JoinArray(*serializer, values);
  WriteText(key, joined ? *joined : std::string());
}

// Asks PlayerPrefs and not the key list, so the answer does not depend on Load.
bool PlayerPrefsPreferences::ContainsKey(std::string_view key) { return PlayerPrefs::HasKey(EngineKey(key)); }

void PlayerPrefsPreferences::Remove(std::string_view key) {
  PlayerPrefs::DeleteKey(EngineKey(key));
  if (auto it = std::find(keys.begin(), keys.end(), key); it != keys.end()) {
    keys.erase(it);
    SaveKeys();
  }
}

void PlayerPrefsPreferences::RemoveAll() {
  // Deletes directly instead of through Remove, which would erase from the list while this loop
  // walks it. Only listed keys are reached.
  for (const std::string& k : keys) PlayerPrefs::DeleteKey(EngineKey(k));
  PlayerPrefs::DeleteKey(EngineKey(KEYS));
  keys.clear();
}

void PlayerPrefsPreferences::Save() { PlayerPrefs::Save(); }

void PlayerPrefsPreferences::Delete() {
  RemoveAll();
  PlayerPrefs::Save();
}

}  // namespace Lumeko::Prefs
