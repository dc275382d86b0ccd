// A host list that scripts make and fill as the host's own collection (System.Collections.Generic.List),
// indexed from 0. An index out of range throws std::out_of_range, which reaches the script as an error.
#pragma once

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Engine::BaseTypes {

template <class T>
class List {
 public:
  List() = default;
  explicit List(std::vector<T> items) : items_(std::move(items)) {}

  int Count() const { return static_cast<int>(items_.size()); }
  // Check throws before the cast index is used, so a bad index raises its message and not the
  // vector's own.
  const T& At(int i) const { return items_.at(Check(i)); }
  void Set(int i, T v) { items_.at(Check(i)) = std::move(v); }
  void Add(T v) { items_.push_back(std::move(v)); }
  void AddRange(const std::vector<T>& more) { items_.insert(items_.end(), more.begin(), more.end()); }
  void Insert(int i, T v) {
    // Count() itself is allowed here, unlike in Check, and appends: a list of 3 takes 0 to 3.
    if (i < 0 || i > Count()) throw std::out_of_range("index " + std::to_string(i) + " outside 0.." + std::to_string(Count()));
    items_.insert(items_.begin() + i, std::move(v));
  }
  // Takes out the first equal element only; later duplicates stay and move down by one.
  bool Remove(const T& v) {
    auto it = std::find(items_.begin(), items_.end(), v);
    if (it == items_.end()) return false;
    items_.erase(it);
    return true;
  }
  void RemoveAt(int i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(Check(i))); }
  void Clear() { items_.clear(); }
  bool Contains(const T& v) const { return std::find(items_.begin(), items_.end(), v) != items_.end(); }
  int IndexOf(const T& v) const {
    auto it = std::find(items_.begin(), items_.end(), v);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  // Needs operator< on T. Equal elements may change their relative order.
  void Sort() { std::sort(items_.begin(), items_.end()); }
  void Reverse() { std::reverse(items_.begin(), items_.end()); }
  // This is the live storage, not a copy: later changes show through it, and growth can invalidate
  // iterators taken from it.
  const std::vector<T>& ToArray() const { return items_; }

 private:
  // Tests the signed value before casting, since -1 as size_t would be a huge index. A list of 3
  // accepts 0 to 2, and an empty list accepts nothing.
  std::size_t Check(int i) const {
    if (i < 0 || i >= Count())
      throw std::out_of_range("index " + std::to_string(i) + " outside the list of " + std::to_string(Count()));
    return static_cast<std::size_t>(i);
  }
  std::vector<T> items_;
};

}  // namespace Engine::BaseTypes
