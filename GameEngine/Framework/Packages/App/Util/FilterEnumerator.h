// Passes on only the items of a source enumerator that satisfy a predicate.
//
// Invariants: Current keeps the last accepted item when the source ends or the predicate fails;
// Dispose resets the source (not disposes it) and drops it once; a disposed enumerator fails to advance.
// The untyped form is FilterEnumerator<Engine::Reflection::Value>.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "GameEngine/Framework/Packages/App/Util/IEnumerator.h"
#include "Platform/Reflection/ReflectionError.h"

namespace Lumeko::App::Util {

template <class T> class FilterEnumerator : public IEnumerator<T> {
 public:
  FilterEnumerator(std::shared_ptr<IEnumerator<T>> enumerator, std::function<bool(const T&)> match)
      : enumerator_(std::move(enumerator)), match_(std::move(match)) {}
  ~FilterEnumerator() override { Dispose(false); }

  bool MoveNext() override {
    if (!enumerator_) throw Engine::Reflection::NullReferenceError("the enumerator is disposed");
    while (enumerator_->MoveNext()) {
      const T& item = enumerator_->Current();
      if (match_(item)) {
        current_ = item;
        return true;
      }
    }
    return false;
  }
  const T& Current() const override {
    if (!current_) throw std::out_of_range("enumerator is not on an item");
    return *current_;
  }
  bool HasCurrent() const { return current_.has_value(); }
  void Reset() override {
    if (!enumerator_) throw Engine::Reflection::NullReferenceError("the enumerator is disposed");
    enumerator_->Reset();
  }
  void Dispose() { Dispose(true); }

 private:
  void Dispose(bool disposing) {
    if (disposedValue_) return;
    if (enumerator_) {
      if (disposing) enumerator_->Reset();
      else try {
          enumerator_->Reset();
        } catch (...) {
        }
    }
    enumerator_.reset();
    match_ = nullptr;
    disposedValue_ = true;
  }

  std::shared_ptr<IEnumerator<T>> enumerator_;
  std::function<bool(const T&)> match_;
  std::optional<T> current_;
  bool disposedValue_ = false;
};

}  // namespace Lumeko::App::Util
