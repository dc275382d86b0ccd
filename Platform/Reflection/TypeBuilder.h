// Registration of a type's description: one line per member, in a LUMEKO_REFLECT block beside the type.
//
//   // Foo.h, after the type (this line lets TypeOf<Foo>() find the block):
//   LUMEKO_REFLECTABLE(Foo);
//   // Foo.cpp, in Foo's namespace:
//   LUMEKO_REFLECT(Foo) {
//     r.Name("Lumeko.App.Foo").Base<Bar>();
//     r.Field("count", &Foo::count);
//     r.Property("Name", &Foo::GetName, &Foo::SetName);
//     r.Method("Find", &Foo::Find).Names("key", "limit").Defaults(10);
//     r.Field("secret_", &Foo::secret_).NonPublic();   // needs LUMEKO_REFLECT_FRIEND(Foo) in Foo
//   }
//
// Members are recorded in the order of these lines (declaration order).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Platform/Reflection/TypeOf.h"

// Declares the describe hook of T; put it right after T's definition, in T's namespace.
#define LUMEKO_REFLECTABLE(T) void LumekoReflect(::Engine::Reflection::TypeBuilder<T>& r)
// Defines the describe hook (in T's namespace, usually in T's .cpp).
#define LUMEKO_REFLECT(T) void LumekoReflect([[maybe_unused]] ::Engine::Reflection::TypeBuilder<T>& r)
// Inside a class: declares the hook as a friend, so the block may register non-public members.
#define LUMEKO_REFLECT_FRIEND(T) friend void LumekoReflect(::Engine::Reflection::TypeBuilder<T>& r)

namespace Engine::Reflection {

namespace detail {

// Result and argument types of a callable: function pointers, member function pointers (the object
// is the first argument), lambdas and other function objects.
template <class R, class... A> struct Sig {
  using Ret = R;
  using Args = std::tuple<A...>;
};
template <class F> struct Callable;
template <class R, class... A> struct Callable<R (*)(A...)> : Sig<R, A...> {};
template <class R, class... A> struct Callable<R (*)(A...) noexcept> : Sig<R, A...> {};
template <class R, class C, class... A> struct Callable<R (C::*)(A...)> : Sig<R, C&, A...> {};
template <class R, class C, class... A> struct Callable<R (C::*)(A...) const> : Sig<R, const C&, A...> {};
template <class R, class C, class... A> struct Callable<R (C::*)(A...) noexcept> : Sig<R, C&, A...> {};
template <class R, class C, class... A> struct Callable<R (C::*)(A...) const noexcept> : Sig<R, const C&, A...> {};
// A lambda's call operator: its own class is not an argument.
template <class F> struct LambdaSig;
template <class R, class L, class... A> struct LambdaSig<R (L::*)(A...) const> : Sig<R, A...> {};
template <class R, class L, class... A> struct LambdaSig<R (L::*)(A...)> : Sig<R, A...> {};
template <class R, class L, class... A> struct LambdaSig<R (L::*)(A...) const noexcept> : Sig<R, A...> {};
template <class F>
  requires requires { &F::operator(); }
struct Callable<F> : LambdaSig<decltype(&F::operator())> {};

template <class F> using CallableOf = Callable<std::decay_t<F>>;

template <class Tuple> struct Tail { using type = std::tuple<>; };
template <class H, class... A> struct Tail<std::tuple<H, A...>> { using type = std::tuple<A...>; };

template <class... P> std::vector<Parameter> ParamsOf(std::tuple<P...>*) {
  std::vector<Parameter> out;
  std::size_t i = 0;
  ((out.push_back(Parameter{"arg" + std::to_string(i++), ValueTraits<Stored<P>>::GetType(), IsOutParam<P>, {}})), ...);
  return out;
}

// Builds the boxed invoker of `f` called as f(self, params...) (instance) or f(params...) (static).
template <class T, bool Instance, class F, class R, class... P>
std::function<Value(void*, std::span<Value>)> MakeInvoker(F f, std::tuple<P...>*) {
  return [f](void* obj, std::span<Value> args) -> Value {
    if constexpr (Instance) {
      T& self = *static_cast<T*>(obj);
      return InvokeBoxed<R, P...>([&](auto&&... a) -> R { return std::invoke(f, self, std::forward<decltype(a)>(a)...); },
                                  args, std::index_sequence_for<P...>{});
    } else {
      (void)obj;
      return InvokeBoxed<R, P...>([&](auto&&... a) -> R { return std::invoke(f, std::forward<decltype(a)>(a)...); },
                                  args, std::index_sequence_for<P...>{});
    }
  };
}

}  // namespace detail

// Options of one registered member; returned by every member line of TypeBuilder.
class MemberBuilder {
 public:
  MemberBuilder(MemberInfo& m, std::vector<Parameter>* params) : m_(m), params_(params) {}

  // Not public: found only by lookups that ask for non-public members; hidden from scripts.
  MemberBuilder& NonPublic() {
    m_.isPublic = false;
    m_.scriptVisible = false;
    return *this;
  }
  MemberBuilder& Script(bool visible) {
    m_.scriptVisible = visible;
    return *this;
  }
  template <class A> MemberBuilder& Attr() {
    m_.attributes.push_back(TypeOf<A>());
    return *this;
  }
  // Parameter names, in order.
  template <class... N> MemberBuilder& Names(N&&... names) {
    std::size_t i = 0;
    ((params_ && i < params_->size() ? (void)((*params_)[i++].name = std::string(names)) : (void)0), ...);
    return *this;
  }
  // Default values of the last sizeof...(D) parameters.
  template <class... D> MemberBuilder& Defaults(D&&... values) {
    if (!params_ || params_->size() < sizeof...(D)) throw ReflectionError("more defaults than parameters: " + m_.name);
    std::size_t i = params_->size() - sizeof...(D);
    (((*params_)[i++].defaultValue = Value::From(std::forward<D>(values))), ...);
    return *this;
  }

 private:
  MemberInfo& m_;
  std::vector<Parameter>* params_;
};

template <class T> class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  Type Self() const { return Type(&info_); }
  TypeBuilder& Name(std::string fullName) {
    detail::SetNames(info_, std::move(fullName));
    return *this;
  }
  TypeBuilder& Kind(TypeKind k) {
    info_.kind = k;
    if (k == TypeKind::Interface || k == TypeKind::StaticClass) info_.abstract = true;
    return *this;
  }
  template <class B> TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    info_.base = BaseLink{TypeOf<B>(), [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); }};
    return *this;
  }
  template <class I> TypeBuilder& Interface() {
    static_assert(std::is_base_of_v<I, T>);
    info_.interfaces.push_back(TypeOf<I>());
    info_.interfaceLinks.push_back(
        BaseLink{TypeOf<I>(), [](void* p) -> void* { return static_cast<I*>(static_cast<T*>(p)); }});
    return *this;
  }
  // Marks N as nested in T: N's namespace becomes T's and its declaring type T.
  template <class N> TypeBuilder& Nested() {
    Type n = TypeOf<N>();
    auto* ni = const_cast<TypeInfo*>(n.Info());
    ni->declaring = Self();
    ni->nameSpace = info_.nameSpace;
    ni->fullName = info_.fullName + "." + ni->name;
    info_.nested.push_back(n);
    return *this;
  }
  template <class A> TypeBuilder& Attr() {
    info_.attributes.push_back(TypeOf<A>());
    return *this;
  }

  // Enums.
  TypeBuilder& Flags() {
    info_.flagsEnum = true;
    return *this;
  }
  TypeBuilder& Constant(std::string name, T value)
    requires std::is_enum_v<T>
  {
    info_.constants.push_back(EnumConstant{std::move(name), static_cast<std::int64_t>(value)});
    return *this;
  }

  // Instance field (of T or of a base of T).
  template <class M, class C>
    requires(!std::is_function_v<M>)
  MemberBuilder Field(std::string name, M C::*ptr) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    using S = std::remove_cv_t<M>;
    auto& f = Add<FieldInfo>(std::move(name), MemberKind::Field, false);
    f.fieldType = ValueTraits<S>::GetType();
    f.get = [ptr](void* obj) { return ValueTraits<S>::ToValue(static_cast<T*>(obj)->*ptr); };
    f.address = [ptr](void* obj) -> void* { return const_cast<S*>(&(static_cast<T*>(obj)->*ptr)); };
    if constexpr (!std::is_const_v<M>)
      f.set = [ptr](void* obj, const Value& v) { static_cast<T*>(obj)->*ptr = ValueTraits<S>::FromValue(v); };
    return MemberBuilder(f, nullptr);
  }
  template <class V> MemberBuilder StaticField(std::string name, V* ptr) {
    using S = std::remove_cv_t<V>;
    auto& f = Add<FieldInfo>(std::move(name), MemberKind::Field, true);
    f.fieldType = ValueTraits<S>::GetType();
    f.get = [ptr](void*) { return ValueTraits<S>::ToValue(*ptr); };
    f.address = [ptr](void*) -> void* { return const_cast<S*>(ptr); };
    if constexpr (!std::is_const_v<V>) f.set = [ptr](void*, const Value& v) { *ptr = ValueTraits<S>::FromValue(v); };
    return MemberBuilder(f, nullptr);
  }

  // Properties: getter(self) and setter(self, value); member functions or lambdas.
  template <class G> MemberBuilder Property(std::string name, G getter) {
    return AddProperty<true>(std::move(name), std::move(getter), nullptr);
  }
  template <class G, class S> MemberBuilder Property(std::string name, G getter, S setter) {
    return AddProperty<true>(std::move(name), std::move(getter), std::move(setter));
  }
  template <class S> MemberBuilder WriteOnlyProperty(std::string name, S setter) {
    return AddProperty<true>(std::move(name), nullptr, std::move(setter));
  }
  template <class G> MemberBuilder StaticProperty(std::string name, G getter) {
    return AddProperty<false>(std::move(name), std::move(getter), nullptr);
  }
  template <class G, class S> MemberBuilder StaticProperty(std::string name, G getter, S setter) {
    return AddProperty<false>(std::move(name), std::move(getter), std::move(setter));
  }

  // Methods: member functions, or callables whose first parameter is the object. Overloads are
  // registered as separate lines (pick one with static_cast or a lambda).
  template <class F> MemberBuilder Method(std::string name, F f) { return AddMethod<true>(std::move(name), std::move(f)); }
  template <class F> MemberBuilder StaticMethod(std::string name, F f) {
    return AddMethod<false>(std::move(name), std::move(f));
  }

  // Constructor T(A...): classes give a shared object, value types a copy.
  template <class... A> MemberBuilder Constructor() {
    auto& c = Add<ConstructorInfo>(".ctor", MemberKind::Constructor, false);
    c.parameters = detail::ParamsOf(static_cast<std::tuple<A...>*>(nullptr));
    TypeKind kind = info_.kind;
    c.invoke = [kind](std::span<Value> args) -> Value {
      auto make = [kind](auto&&... a) -> Value {
        if (kind == TypeKind::Value) {
          T v(std::forward<decltype(a)>(a)...);
          return Value::Copy(TypeOf<T>(), &v);
        }
        return Value::Shared(std::make_shared<T>(std::forward<decltype(a)>(a)...));
      };
      return detail::InvokeBoxed<Value, A...>(make, args, std::index_sequence_for<A...>{});
    };
    return MemberBuilder(c, &c.parameters);
  }

  // A constructor made by a factory: f(params...) gives the new object (a pointer to one the factory
  // placed somewhere, such as a component added to an object, or a shared or by-value result).
  template <class F> MemberBuilder Factory(F f) {
    using C = detail::CallableOf<F>;
    using R = typename C::Ret;
    static_assert(!std::is_void_v<R>, "a factory gives the new object");
    auto& c = Add<ConstructorInfo>(".ctor", MemberKind::Constructor, false);
    c.parameters = detail::ParamsOf(static_cast<typename C::Args*>(nullptr));
    c.invoke = MakeFactoryInvoker<R>(std::move(f), static_cast<typename C::Args*>(nullptr));
    return MemberBuilder(c, &c.parameters);
  }

  // Events: add(self, handler) and remove(self, handler); the handler type is add's last parameter.
  template <class AddF, class RemoveF> MemberBuilder Event(std::string name, AddF add, RemoveF remove) {
    return AddEvent<true>(std::move(name), std::move(add), std::move(remove));
  }
  template <class AddF, class RemoveF> MemberBuilder StaticEvent(std::string name, AddF add, RemoveF remove) {
    return AddEvent<false>(std::move(name), std::move(add), std::move(remove));
  }

 private:
  template <class M> M& Add(std::string name, MemberKind kind, bool isStatic) {
    auto m = std::make_unique<M>();
    m->name = std::move(name);
    m->kind = kind;
    m->declaring = Self();
    m->isStatic = isStatic;
    M& ref = *m;
    if constexpr (std::is_same_v<M, FieldInfo>) info_.fields.push_back(&ref);
    else if constexpr (std::is_same_v<M, PropertyInfo>) info_.properties.push_back(&ref);
    else if constexpr (std::is_same_v<M, MethodInfo>) info_.methods.push_back(&ref);
    else if constexpr (std::is_same_v<M, ConstructorInfo>) info_.constructors.push_back(&ref);
    else info_.events.push_back(&ref);
    info_.owned.push_back(std::move(m));
    return ref;
  }

  template <bool Instance, class G, class S> MemberBuilder AddProperty(std::string name, G getter, S setter) {
    auto& p = Add<PropertyInfo>(std::move(name), MemberKind::Property, !Instance);
    if constexpr (!std::is_same_v<G, std::nullptr_t>) {
      using R = std::decay_t<typename detail::CallableOf<G>::Ret>;
      p.propertyType = ValueTraits<R>::GetType();
      p.get = [getter](void* obj) -> Value {
        if constexpr (Instance) return ValueTraits<R>::ToValue(std::invoke(getter, *static_cast<T*>(obj)));
        else {
          (void)obj;
          return ValueTraits<R>::ToValue(std::invoke(getter));
        }
      };
    }
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      using Args = typename detail::CallableOf<S>::Args;
      using V = detail::Stored<std::tuple_element_t<std::tuple_size_v<Args> - 1, Args>>;
      if (p.propertyType.IsNull()) p.propertyType = ValueTraits<V>::GetType();
      p.set = [setter](void* obj, const Value& v) {
        if constexpr (Instance) std::invoke(setter, *static_cast<T*>(obj), ValueTraits<V>::FromValue(v));
        else {
          (void)obj;
          std::invoke(setter, ValueTraits<V>::FromValue(v));
        }
      };
    }
    return MemberBuilder(p, nullptr);
  }

  template <bool Instance, class F> MemberBuilder AddMethod(std::string name, F f) {
    using C = detail::CallableOf<F>;
    using R = typename C::Ret;
    using All = typename C::Args;
    using Params = std::conditional_t<Instance, typename detail::Tail<All>::type, All>;
    auto& m = Add<MethodInfo>(std::move(name), MemberKind::Method, !Instance);
    if constexpr (!std::is_void_v<R>) m.returnType = ValueTraits<std::decay_t<R>>::GetType();
    m.parameters = detail::ParamsOf(static_cast<Params*>(nullptr));
    m.invoke = MakeInvokerFor<Instance, R>(std::move(f), static_cast<Params*>(nullptr));
    return MemberBuilder(m, &m.parameters);
  }
  template <bool Instance, class R, class F, class... P>
  static std::function<Value(void*, std::span<Value>)> MakeInvokerFor(F f, std::tuple<P...>* tag) {
    return detail::MakeInvoker<T, Instance, F, R, P...>(std::move(f), tag);
  }

  template <class R, class F, class... P>
  static std::function<Value(std::span<Value>)> MakeFactoryInvoker(F f, std::tuple<P...>*) {
    return [f](std::span<Value> args) -> Value {
      return detail::InvokeBoxed<R, P...>([&](auto&&... a) -> R { return std::invoke(f, std::forward<decltype(a)>(a)...); },
                                          args, std::index_sequence_for<P...>{});
    };
  }

  template <bool Instance, class AddF, class RemoveF>
  MemberBuilder AddEvent(std::string name, AddF add, RemoveF remove) {
    using Args = typename detail::CallableOf<AddF>::Args;
    using H = detail::Stored<std::tuple_element_t<std::tuple_size_v<Args> - 1, Args>>;
    auto& e = Add<EventInfo>(std::move(name), MemberKind::Event, !Instance);
    e.handlerType = ValueTraits<H>::GetType();
    auto wrap = [](auto fn) {
      return [fn](void* obj, const Value& h) {
        if constexpr (Instance) std::invoke(fn, *static_cast<T*>(obj), ValueTraits<H>::FromValue(h));
        else {
          (void)obj;
          std::invoke(fn, ValueTraits<H>::FromValue(h));
        }
      };
    };
    e.add = wrap(std::move(add));
    e.remove = wrap(std::move(remove));
    return MemberBuilder(e, nullptr);
  }

  TypeInfo& info_;
};

}  // namespace Engine::Reflection
