// Member access by name and type searches over registered modules.
#include <gtest/gtest.h>

#include "GameEngine/Framework/Packages/App/Extensions/ReflectionExtensions.h"
#include "GameEngine/Framework/Packages/App/Util/ReflectionUtil.h"
#include "Platform/Log/Debug.h"

#include <algorithm>

namespace Plugins {

// Exercises lookup and invocation by name on a small reflected family, Animal, Dog, Puppy and
// Wolf, and then the searches that find such types over registered modules. The registration
// blocks describe members and base links, and the tests reach them by string through a target that
// is either a shared object or the type itself. A missing member gives a null value by default and
// raises NullReferenceError when the flag is set. The searches can see Plugins.Pets only after
// RegisterTypes has run.
class Animal {
 public:
  virtual ~Animal() = default;
  virtual std::string Sound() const = 0;
  static inline int count = 2;

 private:
  int legs_ = 4;
  int Legs() const { return legs_; }
  void SetLegs(int v) { legs_ = v; }
  // Gives the registration block access to the private members; without it &Animal::legs_ and the
  // two accessors could not be named there.
  LUMEKO_REFLECT_FRIEND(Animal);
};
LUMEKO_REFLECTABLE(Animal);

class Dog : public Animal {
 public:
  Dog() = default;
  explicit Dog(std::string n) : name(std::move(n)) {}
  std::string name = "rex";
  std::string* nick = nullptr;
  std::string Sound() const override { return "woof"; }
  std::string Greet(const std::string& who) const { return name + " greets " + who; }
  // Differs from the overload above only in its parameter type, so a call by name has to choose by
  // the argument types.
  std::string Greet(int times) const { return name + " x" + std::to_string(times); }
  static int Twice(int v) { return v * 2; }
};
LUMEKO_REFLECTABLE(Dog);

// Registers no constructor of its own, yet the instance search below must still create one through
// the implicit default constructor.
class Puppy : public Dog {};
LUMEKO_REFLECTABLE(Puppy);

class Wolf : public Animal {
 public:
  // Declaring this constructor suppresses the implicit default one, so Wolf is found as a subtype
  // but cannot be instantiated by the searches.
  explicit Wolf(int) {}
  std::string Sound() const override { return "howl"; }
};
LUMEKO_REFLECTABLE(Wolf);

LUMEKO_REFLECT(Animal) {
  r.StaticField("count", &Animal::count);
  r.Field("legs_", &Animal::legs_).NonPublic();
  r.Property("Legs", &Animal::Legs, &Animal::SetLegs).NonPublic();
  r.Method("Sound", &Animal::Sound);
}
LUMEKO_REFLECT(Dog) {
  // The base link is what lets a Dog target reach legs_ and Sound, which are registered on Animal
  // alone.
  r.Base<Animal>();
  r.Constructor<>();
  // Marked non-public although the C++ constructor is public, so the test can show that such
  // constructors are found too.
  r.Constructor<std::string>().NonPublic();
  r.Field("name", &Dog::name);
  r.Field("nick", &Dog::nick);
  // The cast picks one overload, since &Dog::Greet alone is ambiguous. The string form is
  // registered before the int form, and it is the one expected below when the argument type is
  // absent.
  r.Method("Greet", static_cast<std::string (Dog::*)(const std::string&) const>(&Dog::Greet));
  r.Method("Greet", static_cast<std::string (Dog::*)(int) const>(&Dog::Greet));
  r.StaticMethod("Twice", &Dog::Twice);
}
LUMEKO_REFLECT(Puppy) { r.Base<Dog>(); }
LUMEKO_REFLECT(Wolf) { r.Base<Animal>(); }

void RegisterTypes() {
  // The static initializer runs on the first call only, so calling this again does not add the
  // module twice.
  static const bool once = Engine::Reflection::Registry::AddModule("Plugins.Pets", [] {
    using Engine::Reflection::TypeOf;
    // The subtype search is expected to return its matches in this order.
    return std::vector{TypeOf<Animal>(), TypeOf<Dog>(), TypeOf<Puppy>(), TypeOf<Wolf>()};
  });
  (void)once;
}

}  // namespace Plugins

namespace {

using namespace Lumeko::App;
using Engine::Reflection::NullReferenceError;
using Engine::Reflection::Type;
using Engine::Reflection::TypeOf;
using Engine::Reflection::Value;
using RE = Extensions::ReflectionExtensions;

TEST(ReflectionExtensions, FieldsAndPropertiesByName) {
  auto dog = std::make_shared<Plugins::Dog>();
  auto reo = RE::Reflection(Value::Shared(dog));
  // A private field declared in a base class is found through the derived object.
  EXPECT_EQ(RE::GetFieldValue(reo, "legs_").As<int>(), 4);
  RE::SetFieldValue(reo, "legs_", Value::From(3));
  // Reads back the 3 just written, which shows that the write reached the object and not a copy of
  // the field.
  EXPECT_EQ(RE::GetFieldValue<int>(reo, "legs_", false), 3);
  // A private base property: GetProperty walks the bases, GetPropertyValue asks the type alone.
  EXPECT_NE(RE::GetProperty(TypeOf<Plugins::Dog>(), "Legs", RE::InstanceSet), nullptr);
  EXPECT_TRUE(RE::GetPropertyValue(reo, "Legs").IsNull());
  EXPECT_THROW(RE::GetPropertyValue(reo, "Legs", true), NullReferenceError);
  // The getter returns legs_, so the property shows the 3 stored through the field above.
  EXPECT_EQ(RE::GetProperty(TypeOf<Plugins::Dog>(), "Legs", RE::InstanceSet)->GetValue(reo.Target()).As<int>(), 3);
  // Static members through a target that is the type itself.
  auto statics = RE::Reflection(Value::From(TypeOf<Plugins::Animal>()));
  EXPECT_EQ(RE::GetFieldValue(statics, "count").As<int>(), 2);
  // Missing members: nothing, or the null-reference error with the flag.
  EXPECT_TRUE(RE::GetFieldValue(reo, "nope").IsNull());
  EXPECT_THROW(RE::GetFieldValue(reo, "nope", true), NullReferenceError);
  // Without the flag, writing to a missing field is silently ignored.
  EXPECT_NO_THROW(RE::SetFieldValue(reo, "nope", Value::From(1)));
  // A field that exists but holds nothing: the untyped form gives nothing, the typed form raises.
  EXPECT_TRUE(RE::GetFieldValue(reo, "nick").IsNull());
  EXPECT_THROW(RE::GetFieldValue<std::string*>(reo, "nick", true), NullReferenceError);
  // A null target raises even without the flag, unlike a missing member on a valid target.
  EXPECT_THROW(RE::GetFieldValue(RE::Reflection(Value()), "name"), NullReferenceError);
}

TEST(ReflectionExtensions, MethodsAndConstructors) {
  auto reo = RE::Reflection(Value::Shared(std::make_shared<Plugins::Dog>()));
  // The argument type selects the overload: "ann" goes to the string form and gives "rex greets
  // ann", while 2 goes to the int form and gives "rex x2".
  EXPECT_EQ(RE::Invoke<std::string>(reo, "Greet", {Value::From("ann")}), "rex greets ann");
  EXPECT_EQ(RE::Invoke<std::string>(reo, "Greet", {Value::From(2)}), "rex x2");
  EXPECT_EQ(RE::Invoke<std::string>(reo, "Sound"), "woof");  // declared on the base
  // An absent argument skips the exact-signature search and finds the method by name.
  EXPECT_THROW(RE::InvokeEx(reo, "Greet", false, {Value()}), Engine::Reflection::ReflectionError);
  EXPECT_EQ(RE::GetMethod(TypeOf<Plugins::Dog>(), "Greet", {Type()}, RE::InstanceSet)->Parameters()[0].type, TypeOf<std::string>());
  EXPECT_TRUE(RE::Invoke(reo, "Bark").IsNull());
  EXPECT_THROW(RE::InvokeEx(reo, "Bark", true), NullReferenceError);
  // With the type itself as target there is no object, so only a static method can run: Twice(4)
  // gives 8.
  EXPECT_EQ(RE::Invoke<int>(RE::Reflection(Value::From(TypeOf<Plugins::Dog>())), "Twice", {Value::From(4)}), 8);

  // Null signature and arguments select the default constructor, so name keeps its initializer.
  Value made = RE::InvokeConstructor(TypeOf<Plugins::Dog>(), nullptr, nullptr);
  EXPECT_EQ(made.Get<Plugins::Dog>().name, "rex");
  std::vector<Type> sig{TypeOf<std::string>()};
  std::vector<Value> args{Value::From("fido")};
  EXPECT_EQ(RE::InvokeConstructor<std::shared_ptr<Plugins::Dog>>(TypeOf<Plugins::Dog>(), false, &sig, &args)->name, "fido");
  std::vector<Type> bad{TypeOf<int>()};
  std::vector<Value> badArgs{Value::From(1)};
  // No registered constructor takes an int, so the result is null here and an error with the flag
  // below.
  EXPECT_TRUE(RE::InvokeConstructor(TypeOf<Plugins::Dog>(), &bad, &badArgs).IsNull());
  EXPECT_THROW(RE::InvokeConstructor(TypeOf<Plugins::Dog>(), true, &bad, &badArgs), NullReferenceError);
}

TEST(ReflectionUtil, FindsTypesAndSubclassesOverModules) {
  using Util::ReflectionUtil;
  Plugins::RegisterTypes();
  EXPECT_EQ(ReflectionUtil::SearchType("Plugins.Dog"), TypeOf<Plugins::Dog>());
  EXPECT_TRUE(ReflectionUtil::SearchType("Plugins.Dog", &ReflectionUtil::CommonAsmExceptions));
  EXPECT_TRUE(ReflectionUtil::SearchType("System.Int32", &ReflectionUtil::CommonAsmExceptions).IsNull());
  EXPECT_EQ(ReflectionUtil::FindType("Plugins.Pets", "Plugins.Wolf"), TypeOf<Plugins::Wolf>());
  // The type exists but under another module, so both names have to match.
  EXPECT_TRUE(ReflectionUtil::FindType("Other", "Plugins.Wolf").IsNull());

  // Subtypes include abstract ones but never the base itself; instances only of constructible ones.
  auto subtypes = ReflectionUtil::FindSubTypesInTypeAssembly<Plugins::Animal>();
  EXPECT_EQ(subtypes, (std::vector<Type>{TypeOf<Plugins::Dog>(), TypeOf<Plugins::Puppy>(), TypeOf<Plugins::Wolf>()}));
  auto dogs = ReflectionUtil::FindSubClassesInTypeAssembly<Plugins::Dog>();
  // Dog itself is left out as the base, which leaves Puppy as the single instance.
  ASSERT_EQ(dogs.size(), 1u);
  EXPECT_EQ(dogs[0]->Sound(), "woof");
  EXPECT_EQ(ReflectionUtil::FindSubClassesInAllAssemblies<Plugins::Animal>().size(), 2u);  // Wolf has no default constructor

  EXPECT_TRUE(ReflectionUtil::IsNumber(TypeOf<std::uint8_t>()));
  EXPECT_TRUE(ReflectionUtil::IsNumber(TypeOf<double>()));
  // bool is refused although C++ counts it among the arithmetic types.
  EXPECT_FALSE(ReflectionUtil::IsNumber(TypeOf<bool>()));
  EXPECT_FALSE(ReflectionUtil::IsNumber(TypeOf<std::string>()));
  EXPECT_FALSE(ReflectionUtil::IsNumber(TypeOf<Engine::Reflection::TypeKind>()));
}

TEST(ReflectionUtil, ModulesWhoseListingFailedAreSkippedForGood) {
  using Util::ReflectionUtil;
  // The module below fails on purpose, so log entries are dropped until the sink is put back.
  Engine::Debug::SetSink([](const Engine::LogEntry&) {});
  int calls = 0;
  Engine::Reflection::Registry::AddModule("Plugins.Broken", [&calls]() -> std::vector<Type> {
    ++calls;
    throw std::runtime_error("cannot list");
  });
  auto all = ReflectionUtil::GetAssemblies();
  (void)ReflectionUtil::GetTypes(all);
  (void)ReflectionUtil::GetTypes(std::vector<std::string>{"Plugins.Broken"});
  (void)ReflectionUtil::FindSubTypesInAssemblies<Plugins::Animal>(all, nullptr);
  Engine::Debug::SetSink({});
  // The failing module is asked for in three ways above, but its lister runs only at the first
  // attempt; later passes skip it.
  EXPECT_EQ(calls, 1);
  // The skip list holds the full name with its version, although the search above used the short
  // name, and repeated passes add no duplicate.
  EXPECT_EQ(std::count(ReflectionUtil::skipAsms.begin(), ReflectionUtil::skipAsms.end(), "Plugins.Broken, Version=1.0.0"), 1);
}

}  // namespace
