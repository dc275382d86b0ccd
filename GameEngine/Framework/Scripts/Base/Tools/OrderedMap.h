// A map that keeps the order in which keys were first added: the first entry, and the entry at
// position i, are what the playable clip switching relies on. Replacing a value keeps its position.
#pragma once

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

namespace Lumeko::Framework::Base::Tools {

template <class K, class V>
class OrderedMap {
 public:
  using Entry = std::pair<K, V>;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() {
    entries_.clear();
    index_.clear();
  }
  bool contains(const K& key) const { return index_.count(key) != 0; }
  const V* find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  V* find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  // Adds at the end, or replaces in place.
  V& set(const K& key, V value) {
    if (V* v = find(key)) return *v = std::move(value);
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return entries_.back().second;
  }
  // Removes the key; later entries move up one place. False when absent.
  bool erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    return true;
  }
  const Entry& at(std::size_t i) const { return entries_[i]; }
  Entry& at(std::size_t i) { return entries_[i]; }
  const std::vector<Entry>& entries() const { return entries_; }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
  std::map<K, std::size_t> index_;
};

}  // namespace Lumeko::Framework::Base::Tools
