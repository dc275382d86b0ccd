// An equality-comparable host callable: copies share one target, and equality is target identity.
//
// A callable made from something other than a host callable (a script function, by the Lua layer)
// carries that origin as its `source`, which this header knows nothing about. Such a callable behaves as
// its maker says; the Lua layer's: the same function gives the same target, so removal by equality
// works; once its environment is closed a call logs a warning and does nothing (returns R's empty
// value); a call from another thread without a result is posted to the main loop, one with a result
// throws std::logic_error at once (it never blocks).
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace Engine {

// What a callable was made from, when not from a host callable (defined by the layer that makes it).
struct DelegateSource {
  virtual ~DelegateSource() = default;
};

template <class Sig>
class Delegate;

template <class R, class... A>
class Delegate<R(A...)> {
 public:
  using Function = std::function<R(A...)>;
  struct Target {
    Function fn;
    std::shared_ptr<const DelegateSource> source;  // set when made from a script function
    // The call taken without going through `fn` (same behaviour), for callables made from a source.
    R (*direct)(const Target&, A...) = nullptr;
  };

  Delegate() = default;
  Delegate(std::nullptr_t) {}  // NOLINT: implicit like an empty function
  template <class F>
    requires(!std::is_same_v<std::decay_t<F>, Delegate> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
             std::is_invocable_v<F&, A...>)
  Delegate(F&& f)  // NOLINT: implicit from any callable, each conversion a new identity
      : target_(std::make_shared<Target>(Target{Function(std::forward<F>(f)), nullptr, nullptr})) {}
  explicit Delegate(std::shared_ptr<const Target> target) : target_(std::move(target)) {}

  R operator()(A... args) const {
    if (!target_) throw std::bad_function_call();
    if (target_->direct) return target_->direct(*target_, std::forward<A>(args)...);
    return target_->fn(std::forward<A>(args)...);
  }
  explicit operator bool() const { return target_ != nullptr; }
  friend bool operator==(const Delegate& a, const Delegate& b) { return a.target_ == b.target_; }
  const std::shared_ptr<const Target>& GetTarget() const { return target_; }

 private:
  std::shared_ptr<const Target> target_;
};

}  // namespace Engine
