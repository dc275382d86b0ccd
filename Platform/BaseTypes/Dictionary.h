// A host map from text to scene object that scripts make and fill as the host's own collection
// (System.Collections.Generic.Dictionary). Keys keep the order they were added in. A value is held by
// handle: a destroyed object reads as null. A missing key read through the indexer throws
// std::out_of_range (a script error); Add of a key already there throws std::invalid_argument.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"

namespace Engine::BaseTypes {

class GameObjectDictionary {
 public:
  int Count() const { return static_cast<int>(entries_.size()); }
  void Add(const std::string& key, GameObject* value);
  GameObject* Get(const std::string& key) const;
  void Set(const std::string& key, GameObject* value);
  bool TryGetValue(const std::string& key, GameObject*& value) const;
  bool ContainsKey(const std::string& key) const { return Find(key) != nullptr; }
  bool ContainsValue(const GameObject* value) const;
  bool Remove(const std::string& key);
  void Clear() { entries_.clear(); }
  std::vector<std::string> Keys() const;
  std::vector<GameObject*> Values() const;

 private:
  struct Entry {
    std::string key;
    Handle<GameObject> value;
  };
  const Entry* Find(const std::string& key) const;
  std::vector<Entry> entries_;
};

}  // namespace Engine::BaseTypes
