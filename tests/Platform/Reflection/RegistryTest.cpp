// Type registry: registration blocks, member access by name, boxing rules and module listings.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Platform/Reflection/Reflect.h"

namespace Demo::Shapes {

// Registers a small family of sample types, then reads, writes, calls and builds them by name.
// LUMEKO_REFLECTABLE marks a type and a LUMEKO_REFLECT block lists its members; TypeOf then gives
// a Type whose field, property, method and event objects work on boxed Values. The records further
// down use the same kind of field lists to go to JSON and back. The registry is shared by the
// whole process, so a module added by one test is still there for the next.
struct IShape {
  virtual ~IShape() = default;
  virtual double Area() const = 0;
};
LUMEKO_REFLECTABLE(IShape);

// Starts at 1 so that a constant's value differs from its index: Second sits at index 1 and has
// the value 2.
enum class Mode { First = 1, Second = 2 };
LUMEKO_REFLECTABLE(Mode);

class Base : public IShape {
 public:
  int id = 7;
  static inline int created = 0;
  double Area() const override { return 0; }
  virtual std::string Describe() const { return "base"; }

 private:
  int secret_ = 42;
  // Lets the registration block name private members; &Base::secret_ would not compile there
  // otherwise.
  LUMEKO_REFLECT_FRIEND(Base);
};

class Circle : public Base {
 public:
  struct Style {
    std::string color = "red";
  };
  Circle() = default;
  Circle(double r, std::string n) : radius(r), name(std::move(n)) {}
  double radius = 1;
  std::string name;
  std::vector<int> tags;
  Mode mode = Mode::First;
  // The whole factor 3 keeps the expected areas exact in a double: radius 3 gives 27.
  double Area() const override { return 3 * radius * radius; }
  std::string Describe() const override { return "circle " + name; }
  // Only the returned number is truncated; radius keeps its fraction. With radius 1.5 and by 3,
  // radius becomes 4.5 and the result is 4.
  int Scale(int by) { return static_cast<int>(radius *= by); }
  double Scale(double by) { return radius *= by; }
  // Writes out only for the key "r"; for another key it returns false and leaves out as it was.
  bool TryGet(const std::string& key, int& out) const {
    if (key != "r") return false;
    out = static_cast<int>(radius);
    return true;
  }
  // Repeats a, count times, with sep between the copies: "x", "-" and 3 give "x-x-x". A count of
  // zero or less gives an empty string.
  std::string Join(const std::string& a, const std::string& sep, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += (i ? sep : "") + a;
    return s;
  }
  const std::string& Name() const { return name; }
  void SetName(std::string n) { name = std::move(n); }
  void OnChanged(std::function<void(std::string)> h) { handlers.push_back(std::move(h)); }
  // The argument is not looked at, as std::function objects cannot be compared with each other;
  // the handler added last is dropped. At least one must be present, because pop_back needs a
  // non-empty vector.
  void OffChanged(std::function<void(std::string)>) { handlers.pop_back(); }
  // A handler must not subscribe or unsubscribe while it runs, since that changes the vector this
  // loop is walking.
  void Fire(const std::string& s) {
    for (auto& h : handlers) h(s);
  }
  std::vector<std::function<void(std::string)>> handlers;

 private:
  int hidden_ = 5;
  LUMEKO_REFLECT_FRIEND(Circle);
};
LUMEKO_REFLECTABLE(Circle::Style);

LUMEKO_REFLECT(IShape) {
  // C++ has no separate interface kind, so the block has to state it; IsInterface answers from
  // this.
  r.Kind(Engine::Reflection::TypeKind::Interface);
  r.Method("Area", &IShape::Area);
}
LUMEKO_REFLECT(Mode) { r.Constant("First", Mode::First).Constant("Second", Mode::Second); }
LUMEKO_REFLECT(Base) {
  r.Interface<IShape>();
  r.Field("id", &Base::id);
  r.StaticField("created", &Base::created);
  // A member pointer does not carry its access level, so a private member must be marked by hand.
  // It is then found only by a lookup that asks for non-public members.
  r.Field("secret_", &Base::secret_).NonPublic();
  r.Method("Describe", &Base::Describe);
}
LUMEKO_REFLECT(Circle::Style) { r.Field("color", &Circle::Style::color); }
LUMEKO_REFLECT(Circle) {
  // The base link is what lets lookups on Circle reach inherited members such as id, and lets
  // Circle count as an IShape through Base. The nested link gives Style its declaring type.
  r.Base<Base>().Nested<Circle::Style>();
  r.Constructor<>();
  // Parameter names are not part of a C++ signature, so they are listed here in parameter order.
  r.Constructor<double, std::string>().Names("radius", "name");
  r.Field("radius", &Circle::radius);
  r.Field("name", &Circle::name);
  r.Field("tags", &Circle::tags);
  r.Field("mode", &Circle::mode);
  r.Field("hidden_", &Circle::hidden_).NonPublic();
  // Getter and setter together make this property writable; Area below has a getter only, so
  // setting it throws.
  r.Property("Name", &Circle::Name, &Circle::SetName);
  r.Property("Area", &Circle::Area);
  // The cast picks one overload, since &Circle::Scale alone is ambiguous.
  r.Method("Scale", static_cast<int (Circle::*)(int)>(&Circle::Scale));
  r.Method("Scale", static_cast<double (Circle::*)(double)>(&Circle::Scale));
  r.Method("TryGet", &Circle::TryGet);
  // Defaults fill the parameters from the right: sep gets "," and count gets 2, while a stays
  // required.
  r.Method("Join", &Circle::Join).Names("a", "sep", "count").Defaults(std::string(","), 2);
  r.StaticMethod("Unit", [] { return std::make_shared<Circle>(1.0, "unit"); });
  r.Event("Changed", &Circle::OnChanged, &Circle::OffChanged);
}

}  // namespace Demo::Shapes

namespace {

using namespace Engine::Reflection;
using Demo::Shapes::Base;
using Demo::Shapes::Circle;
using Demo::Shapes::Mode;

TEST(TypeRegistry, DescribesNamesKindsAndHierarchy) {
  Type c = TypeOf<Circle>();
  EXPECT_EQ(c.FullName(), "Demo.Shapes.Circle");
  EXPECT_EQ(c.Name(), "Circle");
  EXPECT_EQ(c.Namespace(), "Demo.Shapes");
  EXPECT_EQ(c.BaseType(), TypeOf<Base>());
  EXPECT_TRUE(c.IsAssignableTo(TypeOf<Demo::Shapes::IShape>()));
  EXPECT_FALSE(TypeOf<Base>().IsAssignableTo(c));
  EXPECT_TRUE(TypeOf<Demo::Shapes::IShape>().IsInterface());
  EXPECT_TRUE(TypeOf<Demo::Shapes::IShape>().IsAbstract());

  Type style = TypeOf<Circle::Style>();
  // A nested type's full name includes its outer type, but its namespace does not.
  EXPECT_EQ(style.FullName(), "Demo.Shapes.Circle.Style");
  EXPECT_EQ(style.Namespace(), "Demo.Shapes");
  EXPECT_EQ(style.DeclaringType(), c);
  ASSERT_EQ(c.NestedTypes().size(), 1u);

  Type mode = TypeOf<Mode>();
  EXPECT_TRUE(mode.IsEnum());
  ASSERT_EQ(mode.EnumConstants().size(), 2u);
  EXPECT_EQ(mode.EnumConstants()[1].name, "Second");
  EXPECT_EQ(mode.EnumConstants()[1].value, 2);
  EXPECT_EQ(mode.EnumUnderlyingType(), TypeOf<int>());

  EXPECT_EQ(TypeOf<std::vector<int>>().FullName(), "System.Collections.Generic.List<System.Int32>");
  EXPECT_EQ(TypeOf<std::vector<int>>().ElementType(), TypeOf<int>());
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((TypeOf<std::map<std::string, double>>().KeyType()), TypeOf<std::string>());
  EXPECT_EQ(Registry::Find("Demo.Shapes.Circle"), c);
  EXPECT_EQ(Registry::Find("System.Int32"), TypeOf<int>());
  // An unknown name gives a null Type instead of throwing.
  EXPECT_TRUE(Registry::Find("Demo.Shapes.Nope").IsNull());
}

TEST(TypeRegistry, MembersInDeclarationOrderWithVisibility) {
  Type c = TypeOf<Circle>();
  std::vector<std::string> names;
  for (auto* f : c.DeclaredFields()) names.push_back(f->Name());
  EXPECT_EQ(names, (std::vector<std::string>{"radius", "name", "tags", "mode", "hidden_"}));

  // Public lookups see inherited public instance fields but not base-private or static ones.
  names.clear();
  for (auto* f : c.GetFields(Binding::Public | Binding::Instance)) names.push_back(f->Name());
  // Circle's own fields come first in registration order and the base's follow, which puts id
  // last.
  EXPECT_EQ(names, (std::vector<std::string>{"radius", "name", "tags", "mode", "id"}));
  EXPECT_EQ(c.GetField("secret_", Binding::All), nullptr);
  EXPECT_NE(TypeOf<Base>().GetField("secret_", Binding::All), nullptr);
  // Without a binding, the lookup leaves non-public fields out.
  EXPECT_EQ(TypeOf<Base>().GetField("secret_"), nullptr);
  const FieldInfo* hidden = c.GetField("hidden_", Binding::All);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->IsPublic());
  EXPECT_FALSE(hidden->IsScriptVisible());

  const PropertyInfo* area = c.GetProperty("Area");
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->CanRead());
  EXPECT_FALSE(area->CanWrite());
  EXPECT_TRUE(c.GetProperty("Name")->CanWrite());
  EXPECT_EQ(c.GetProperty("Name")->PropertyType(), TypeOf<std::string>());
}

TEST(TypeRegistry, FieldsAndPropertiesByNameThroughBaseAndStatics) {
  auto circle = std::make_shared<Circle>(2.0, "c");
  // The box shares ownership of the same object, so writes made through v show up in circle.
  Value v = Value::Shared(circle);
  Type c = TypeOf<Circle>();
  EXPECT_EQ(c.GetField("radius")->GetValue(v).As<double>(), 2.0);
  c.GetField("radius")->SetValue(v, Value::From(3));  // int converts to double
  EXPECT_EQ(circle->radius, 3.0);
  EXPECT_EQ(c.GetField("id")->GetValue(v).As<int>(), 7);  // declared on the base
  EXPECT_EQ(TypeOf<Base>().GetField("secret_", Binding::All)->GetValue(v).As<int>(), 42);

  c.GetProperty("Name")->SetValue(v, Value::From("renamed"));
  EXPECT_EQ(circle->name, "renamed");
  EXPECT_EQ(c.GetProperty("Area")->GetValue(v).As<double>(), 27.0);
  EXPECT_THROW(c.GetProperty("Area")->SetValue(v, Value::From(1.0)), ReflectionError);

  const FieldInfo* created = TypeOf<Base>().GetField("created");
  // A static field needs no target, so an empty Value is passed. The number stays in Base::created
  // after this test.
  created->SetValue(Value(), Value::From(5));
  EXPECT_EQ(Base::created, 5);

  // A value-type target is modified in its own copy; a mode field takes an integer.
  c.GetField("mode")->SetValue(v, Value::From(2));
  EXPECT_EQ(circle->mode, Mode::Second);
  c.GetField("tags")->SetValue(v, Value::From(std::vector<int>{1, 2}));
  EXPECT_EQ(circle->tags, (std::vector<int>{1, 2}));

  // A boxed Base is no Circle, so reading radius from it fails in the same way as reading from an
  // empty Value.
  Value plain = Value::From(Base{});
  EXPECT_THROW(c.GetField("radius")->GetValue(plain), NullReferenceError);
  EXPECT_THROW(c.GetField("radius")->GetValue(Value()), NullReferenceError);
}

TEST(TypeRegistry, MethodsOverloadsDefaultsAndOutParameters) {
  auto circle = std::make_shared<Circle>(2.0, "c");
  Value v = Value::Shared(circle);
  Type c = TypeOf<Circle>();

  Type intArg[] = {TypeOf<int>()};
  Type dblArg[] = {TypeOf<double>()};
  const MethodInfo* scaleInt = c.GetMethod("Scale", intArg);
  const MethodInfo* scaleDbl = c.GetMethod("Scale", dblArg);
  ASSERT_TRUE(scaleInt && scaleDbl);
  EXPECT_NE(scaleInt, scaleDbl);
  // The calls all work on one circle: scaling by 2 takes radius from 2 to 4, and scaling by 0.5
  // brings it back to 2, the number TryGet reports further down.
  EXPECT_EQ(scaleInt->Invoke(v, {Value::From(2)}).GetType(), TypeOf<int>());
  EXPECT_EQ(scaleDbl->Invoke(v, {Value::From(0.5)}).As<double>(), 2.0);
  // An empty signature asks for a method without parameters, which neither overload is.
  EXPECT_EQ(c.GetMethod("Scale", std::span<const Type>{}), nullptr);

  std::vector<Value> args{Value::From("r"), Value()};
  // Passed as a span over args so that the out parameter can be written back into args[1], which
  // starts out empty.
  EXPECT_TRUE(c.GetMethod("TryGet")->Invoke(v, std::span<Value>(args)).As<bool>());
  EXPECT_EQ(args[1].As<int>(), 2);
  EXPECT_TRUE(c.GetMethod("TryGet")->Parameters()[1].isOut);

  const MethodInfo* join = c.GetMethod("Join");
  EXPECT_EQ(join->Parameters()[2].name, "count");
  EXPECT_EQ(join->Invoke(v, {Value::From("x")}).As<std::string>(), "x,x");
  EXPECT_EQ(join->Invoke(v, {Value::From("x"), Value::From("-"), Value::From(3)}).As<std::string>(), "x-x-x");
  // The first parameter has no default, so calling with no arguments fails; on the next line an
  // int is not turned into a string.
  EXPECT_THROW(join->Invoke(v, std::vector<Value>{}), ReflectionError);
  EXPECT_THROW(join->Invoke(v, {Value::From(1)}), ReflectionError);

  // Virtual dispatch through a base's method, and a static factory giving a shared object.
  EXPECT_EQ(TypeOf<Base>().GetMethod("Describe")->Invoke(v, std::vector<Value>{}).As<std::string>(), "circle c");
  Value unit = c.GetMethod("Unit", Binding::Static | Binding::Public)->Invoke(Value(), std::vector<Value>{});
  EXPECT_TRUE(unit.IsReference());
  EXPECT_EQ(unit.Get<Circle>().name, "unit");
  // Called through the interface's method, Circle's own Area still runs: 3 * 1 * 1 for the unit
  // circle.
  EXPECT_EQ(TypeOf<Demo::Shapes::IShape>().GetMethod("Area")->Invoke(unit, std::vector<Value>{}).As<double>(), 3.0);
}

TEST(TypeRegistry, ConstructorsEventsAndDelegates) {
  Type c = TypeOf<Circle>();
  Type sig[] = {TypeOf<double>(), TypeOf<std::string>()};
  const ConstructorInfo* ctor = c.GetConstructor(sig);
  ASSERT_NE(ctor, nullptr);
  Value made = ctor->Invoke({Value::From(4.0), Value::From("made")});
  EXPECT_EQ(made.Get<Circle>().radius, 4.0);
  // Goes through the constructor without parameters, so radius keeps its initial 1.
  EXPECT_EQ(c.CreateInstance().Get<Circle>().radius, 1.0);
  EXPECT_THROW(TypeOf<Demo::Shapes::IShape>().CreateInstance(), ReflectionError);

  const EventInfo* changed = c.GetEvent("Changed");
  ASSERT_NE(changed, nullptr);
  std::string seen;
  // Wraps a callback over boxed arguments as the event's own handler type. It holds seen by
  // reference, so seen must live as long as the subscription; the empty Value stands for a void
  // result.
  Value handler = changed->HandlerType().MakeDelegate([&](std::span<Value> a) {
    seen = a[0].As<std::string>();
    return Value();
  });
  changed->Add(made, handler);
  made.Get<Circle>().Fire("hello");
  EXPECT_EQ(seen, "hello");
  changed->Remove(made, handler);
  EXPECT_TRUE(made.Get<Circle>().handlers.empty());
  EXPECT_TRUE(changed->HandlerType().IsDelegate());
  EXPECT_EQ(changed->HandlerType().DelegateParameters(), std::vector<Type>{TypeOf<std::string>()});
}

TEST(BoxedValue, CopiesReferencesAndConversions) {
  Circle local(2.0, "local");
  // Ref points at local, which must outlive the box, whereas From takes a copy. Setting radius to
  // 9 through ref therefore changes local and leaves copy at 2.
  Value ref = Value::Ref(local);
  Value copy = Value::From(local);
  ref.Get<Circle>().radius = 9;
  EXPECT_EQ(local.radius, 9);
  EXPECT_EQ(copy.Get<Circle>().radius, 2.0);
  // Copying a box made by From copies the object inside, so the two can be changed apart.
  Value copy2 = copy;
  copy2.Get<Circle>().radius = 5;
  EXPECT_EQ(copy.Get<Circle>().radius, 2.0);

  // A base reference shows the most-derived registered type.
  Base& asBase = local;
  EXPECT_EQ(Value::Ref(asBase).GetType(), TypeOf<Circle>());
  EXPECT_NE(Value::Ref(asBase).TryGet<Demo::Shapes::IShape>(), nullptr);

  // Conversion to int works only when nothing is lost: 3.0 passes, while 3.5 would drop its
  // fraction and 2 to the 40th does not fit. Text is not parsed, and an empty box has no number.
  struct Case {
    Value v;
    bool intOk;
  };
  Case cases[] = {{Value::From(3.0), true},        {Value::From(3.5), false},
                  {Value::From(std::int64_t(1) << 40), false}, {Value::From(true), true},
                  {Value::From(Mode::Second), true}, {Value::From("3"), false},
                  {Value(), false}};
  for (auto& k : cases) {
    if (k.intOk) EXPECT_NO_THROW((void)k.v.As<int>()) << k.v.ToString();
    else EXPECT_THROW((void)k.v.As<int>(), ReflectionError) << k.v.ToString();
  }
  EXPECT_EQ(Value::From(Mode::Second).ToString(), "Second");
  EXPECT_EQ(Value::From(true).ToString(), "True");
  EXPECT_EQ(Value::From(std::uint8_t(200)).As<int>(), 200);
  // 300 is above 255, the largest std::uint8_t, and is refused instead of wrapping round to 44.
  EXPECT_THROW((void)Value::From(300).As<std::uint8_t>(), ReflectionError);
  EXPECT_EQ(Value::From(std::string(40, 'x')).As<std::string>().size(), 40u);
  // An empty box does convert to a shared pointer, giving null, although asking it for an int
  // throws.
  EXPECT_EQ(Value().As<std::shared_ptr<Circle>>(), nullptr);
}

TEST(TypeRegistry, ModulesListTypesOnceAndRetryFailures) {
  int calls = 0;
  // The listing runs when the module's types are first asked for, not when the module is added.
  // Its first call throws, so the second request runs it again; that result is kept and the third
  // request makes no call, hence two calls in all.
  ASSERT_TRUE(Registry::AddModule("Demo.Flaky", [&calls]() -> std::vector<Type> {
    if (++calls == 1) throw std::runtime_error("listing failed");
    return {TypeOf<Circle>(), TypeOf<Mode>()};
  }));
  // The name is already taken, so this empty listing is refused and the first one stays in use.
  EXPECT_FALSE(Registry::AddModule("Demo.Flaky", [] { return std::vector<Type>{}; }));
  EXPECT_THROW(Registry::ModuleTypes("Demo.Flaky"), std::runtime_error);
  EXPECT_EQ(Registry::ModuleTypes("Demo.Flaky").size(), 2u);
  EXPECT_EQ(Registry::ModuleTypes("Demo.Flaky").size(), 2u);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(TypeOf<Circle>().Module(), "Demo.Flaky");
  auto mods = Registry::Modules();
  ASSERT_GE(mods.size(), 2u);
  // The built-in module leads and the newest comes last. The size check above is a lower bound
  // because other modules may be registered as well.
  EXPECT_EQ(mods.front().name, "System");
  EXPECT_EQ(mods.back().fullName, "Demo.Flaky, Version=1.0.0");
}

}  // namespace

// ---- record mapping ------------------------------------------------------------------------------
#include "Platform/Reflection/JsonUtility.h"

namespace Demo::Records {

// JSON carries the number and not the name, so High appears as 5.
enum class Level { Low = 0, High = 5 };
struct Entry {
  std::string path;
  std::int64_t size = 0;
};
LUMEKO_REFLECTABLE(Entry);
struct Index {
  std::string version = "v0";
  float scale = 1;
  bool packed = false;
  Level level = Level::Low;
  std::vector<Entry> entries;
  std::vector<int> ids;
  // Registered like the other fields, yet absent from the JSON because it is static.
  static inline int ignoredStatic = 1;
};
LUMEKO_REFLECTABLE(Index);
LUMEKO_REFLECT(Entry) {
  r.Field("path", &Entry::path);
  r.Field("size", &Entry::size);
}
LUMEKO_REFLECT(Index) {
  r.Field("version", &Index::version);
  r.Field("scale", &Index::scale);
  r.Field("packed", &Index::packed);
  r.Field("level", &Index::level);
  r.Field("entries", &Index::entries);
  r.Field("ids", &Index::ids);
  r.StaticField("ignoredStatic", &Index::ignoredStatic);
}

}  // namespace Demo::Records

namespace {

using Engine::Reflection::JsonUtility;
using Demo::Records::Index;

TEST(RecordMapping, RoundTripsPublicFields) {
  Index idx;
  // Two UTF-8 bytes and a quote: the bytes pass into the text unchanged, while the quote is
  // escaped.
  idx.version = "v2 \xc3\xa9\"";
  idx.scale = 0.5f;
  idx.packed = true;
  idx.level = Demo::Records::Level::High;
  // 2 to the 40th is beyond 32 bits, so the size has to travel as a 64-bit number.
  idx.entries = {{"/a", 10}, {"/b", 1ll << 40}};
  idx.ids = {3, 4};
  std::string text = JsonUtility::ToJson(idx);
  EXPECT_EQ(text,
            "{\"version\":\"v2 \xc3\xa9\\\"\",\"scale\":0.5,\"packed\":true,\"level\":5,"
            "\"entries\":[{\"path\":\"/a\",\"size\":10},{\"path\":\"/b\",\"size\":1099511627776}],\"ids\":[3,4]}");
  Index back = JsonUtility::FromJson<Index>(text);
  EXPECT_EQ(back.version, idx.version);
  EXPECT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[1].size, 1ll << 40);
  EXPECT_EQ(back.level, Demo::Records::Level::High);
  EXPECT_EQ(back.ids, idx.ids);
}

TEST(RecordMapping, OverwriteKeepsMissingMembersAndRejectsBadText) {
  Index idx;
  idx.version = "keep";
  // Ref makes the call write into idx itself; a box made by From would change only its own copy.
  // The unknown member is skipped along with everything nested in it, and the whole number 2 is
  // accepted for a float.
  JsonUtility::FromJsonOverwrite("{\"scale\":2,\"unknown\":{\"x\":[1,2]},\"packed\":\"yes\"}",
                                 Engine::Reflection::Value::Ref(idx));
  EXPECT_EQ(idx.version, "keep");
  EXPECT_EQ(idx.scale, 2.0f);
  EXPECT_FALSE(idx.packed);  // a value of the wrong kind is ignored
  // The first text is valid JSON but not an object. The others lack a value, a closing brace or a
  // colon, carry text after the end, or leave a string open.
  const char* bad[] = {"[1]", "{\"a\":}", "{\"a\":1", "{\"a\" 1}", "{\"a\":1} x", "{\"version\":\"open}"};
  for (const char* text : bad)
    EXPECT_THROW(JsonUtility::FromJson<Index>(text), std::invalid_argument) << text;
  // The brackets balance, so the depth of 600 is what gets this refused. A limit on nesting keeps
  // such input from using up the stack.
  std::string deep = "{\"ids\":" + std::string(600, '[') + std::string(600, ']') + "}";
  EXPECT_THROW(JsonUtility::FromJson<Index>(deep), std::invalid_argument);
}

}  // namespace
