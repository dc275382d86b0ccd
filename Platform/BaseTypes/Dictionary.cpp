// The text-to-scene-object map.
#include "Platform/BaseTypes/Dictionary.h"

#include <algorithm>
#include <stdexcept>

namespace Engine::BaseTypes {

// Scans linearly in insertion order, and the other lookups share it. The result points into
// entries_, so use it before anything adds or removes an entry, since either can move the
// elements.
const GameObjectDictionary::Entry* GameObjectDictionary::Find(const std::string& key) const {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  return it == entries_.end() ? nullptr : &*it;
}

void GameObjectDictionary::Add(const std::string& key, GameObject* value) {
  if (Find(key)) throw std::invalid_argument("an item with the key \"" + key + "\" has already been added");
  entries_.push_back({key, Handle<GameObject>(value)});
}

GameObject* GameObjectDictionary::Get(const std::string& key) const {
  const Entry* e = Find(key);
  if (!e) throw std::out_of_range("the key \"" + key + "\" was not present in the dictionary");
  return e->value.Get();
}

void GameObjectDictionary::Set(const std::string& key, GameObject* value) {
  // An existing key keeps its place in the order and only its handle is replaced. The const_cast
  // is legal because this method is non-const, so the entry itself is not const.
  if (auto* e = const_cast<Entry*>(Find(key))) e->value = Handle<GameObject>(value);
  else entries_.push_back({key, Handle<GameObject>(value)});
}

// The result tells whether the key is there, not whether its object is alive: a key whose object
// was destroyed gives true with `value` null. A missing key gives false and null.
bool GameObjectDictionary::TryGetValue(const std::string& key, GameObject*& value) const {
  const Entry* e = Find(key);
  value = e ? e->value.Get() : nullptr;
  return e != nullptr;
}

// Passing null finds entries stored as null and also those whose object has since been destroyed.
bool GameObjectDictionary::ContainsValue(const GameObject* value) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.value.Get() == value; });
}

bool GameObjectDictionary::Remove(const std::string& key) {
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.key == key; });
  if (it == entries_.end()) return false;
  entries_.erase(it);
  return true;
}

std::vector<std::string> GameObjectDictionary::Keys() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.key);
  return out;
}

// Destroyed objects stay in as null instead of being skipped, so element i here belongs to element
// i of Keys().
std::vector<GameObject*> GameObjectDictionary::Values() const {
  std::vector<GameObject*> out;
  for (const Entry& e : entries_) out.push_back(e.value.Get());
  return out;
}

}  // namespace Engine::BaseTypes
