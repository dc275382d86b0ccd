// Pop for the manager's free lists.
#pragma once

#include <utility>
#include <vector>

namespace Orbitex {

struct ListExtension {
  // Removes and returns the last element; the type's default (null for pointers) when the list is empty.
  template <class T>
  static T Pop(std::vector<T>& list) {
    if (list.empty()) return T{};
    T last = std::move(list.back());
    list.pop_back();
    return last;
  }
};

}  // namespace Orbitex
