// A pull enumerator (MoveNext, Current, Reset) and one over a vector, the sources of the filtering
// and transforming enumerators.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace Lumeko::App::Util {

template <class T> class IEnumerator {
 public:
  virtual ~IEnumerator() = default;
  virtual bool MoveNext() = 0;
  // The current item; only valid after MoveNext returned true.
  virtual const T& Current() const = 0;
  virtual void Reset() = 0;
};

// Enumerates a copy of a vector.
template <class T> class VectorEnumerator : public IEnumerator<T> {
 public:
  explicit VectorEnumerator(std::vector<T> items) : items_(std::move(items)) {}
  bool MoveNext() override {
    if (next_ >= items_.size()) return false;
    current_ = next_++;
    return true;
  }
  const T& Current() const override {
    if (current_ >= items_.size()) throw std::out_of_range("enumerator is not on an item");
    return items_[current_];
  }
  void Reset() override {
    next_ = 0;
    current_ = static_cast<std::size_t>(-1);
  }

 private:
  std::vector<T> items_;
  std::size_t next_ = 0;
  std::size_t current_ = static_cast<std::size_t>(-1);
};

}  // namespace Lumeko::App::Util
