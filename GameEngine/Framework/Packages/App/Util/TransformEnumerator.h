// Passes on each item of a source enumerator through a converter.
//
// Invariants as FilterEnumerator's: Current keeps the last stored item when the source ends or the
// converter fails; Dispose resets and drops the source once. The untyped form is
// TransformEnumerator<Engine::Reflection::Value, Engine::Reflection::Value>.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "GameEngine/Framework/Packages/App/Util/IEnumerator.h"
#include "Platform/Reflection/ReflectionError.h"

namespace Lumeko::App::Util {

template <class TInput, class TOutput> class TransformEnumerator : public IEnumerator<TOutput> {
 public:
  TransformEnumerator(std::shared_ptr<IEnumerator<TInput>> enumerator, std::function<TOutput(const TInput&)> converter)
      : enumerator_(std::move(enumerator)), converter_(std::move(converter)) {}
  ~TransformEnumerator() override { Dispose(false); }

  bool MoveNext() override {
    if (!enumerator_) throw Engine::Reflection::NullReferenceError("the enumerator is disposed");
    if (!enumerator_->MoveNext()) return false;
    current_ = converter_(enumerator_->Current());
    return true;
  }
  const TOutput& Current() const override {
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
    converter_ = nullptr;
    disposedValue_ = true;
  }

  std::shared_ptr<IEnumerator<TInput>> enumerator_;
  std::function<TOutput(const TInput&)> converter_;
  std::optional<TOutput> current_;
  bool disposedValue_ = false;
};

}  // namespace Lumeko::App::Util
