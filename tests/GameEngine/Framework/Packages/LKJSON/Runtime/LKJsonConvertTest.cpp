// Typed views and To: scalars, enums, date-times, containers and records through the registry.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonIgnoreAttribute.h"
#include "Platform/Core/BoundsInt.h"
#include "Platform/Core/Color32.h"
#include "Platform/Core/Registration/ValueTypeRegistration.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Log/Debug.h"
#include "Platform/Types/DateTime.h"

namespace ConvertFixture {

// Neither constant is 0, and the enum is not registered as flags, so a list of names is refused
// for it.
enum class Order { First = 1, Second = 2 };
LUMEKO_REFLECTABLE(Order);
LUMEKO_REFLECT(Order) { r.Constant("First", Order::First).Constant("Second", Order::Second); }

// Registered with Flags, so names joined by commas combine: Read and Write give 1 | 2 = 3. Being
// unscoped, it compares directly with that number.
enum Access { Read = 1, Write = 2 };
LUMEKO_REFLECTABLE(Access);
LUMEKO_REFLECT(Access) { r.Flags().Constant("Read", Read).Constant("Write", Write); }

struct Item {
  std::string id;
  int qty = 0;
};
LUMEKO_REFLECTABLE(Item);
LUMEKO_REFLECT(Item) {
  r.Field("id", &Item::id);
  r.Field("qty", &Item::qty);
}

// The defaults differ from the values in the test's JSON, so a member that conversion skipped can
// be told from one it filled. Fields and properties are both registered because their names are
// matched by different rules.
class Package {
 public:
  int Count = -1;  // a field: filled only from its exact name
  std::string note = "kept";
  std::string cache = "untouched";
  std::vector<Item> items;
  std::map<std::string, double> weights;
  Order order = Order::First;
  const std::string& Name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  int Size() const { return size_; }
  void SetSize(int s) { size_ = s; }

 private:
  std::string name_;
  int size_ = 0;
};
LUMEKO_REFLECTABLE(Package);
LUMEKO_REFLECT(Package) {
  r.Field("Count", &Package::Count);
  r.Field("note", &Package::note);
  // The attribute keeps this field out of conversion even when the text has a "cache" member.
  r.Field("cache", &Package::cache).Attr<Lumeko::LKJsonIgnoreAttribute>();
  r.Field("items", &Package::items);
  r.Field("weights", &Package::weights);
  r.Field("order", &Package::order);
  // Properties are set through their setters. They match the exact name or the name with its first
  // letter in lower case, so "size" reaches SetSize.
  r.Property("Name", &Package::Name, &Package::SetName);
  r.Property("Size", &Package::Size, &Package::SetSize);
}

}  // namespace ConvertFixture

namespace {

using namespace Lumeko;
using ConvertFixture::Order;

// The text must give a tree: blank or unreadable input yields a null pointer, which is
// dereferenced here without a check. The result is a copy, independent of the pointer.
LKJsonObject J(const char* text) { return *LKJson::Deserialize(text); }

// Collects log messages, so a test can count the failures that the generic To reports instead of
// throwing.
class Quiet : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { logged.push_back(e.message); });
  }
  // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
  void TearDown() override { Engine::Debug::SetSink({}); }
  std::vector<std::string> logged;
};

TEST_F(Quiet, TypedViews) {
  LKJsonObject o = J("{\"a\":1,\"big\":3000000000,\"h\":2.5,\"t\":3.5,\"b\":true,\"s\":\" 42 \",\"n\":null}");
  const LKJsonObject& a = *o.Find("a");
  EXPECT_EQ(a.AsInt(), 1);
  EXPECT_EQ(a.AsFloat(), 1.0f);
  // 3000000000 is above the int limit of 2147483647, and the view throws instead of wrapping.
  EXPECT_THROW((void)o.Find("big")->AsInt(), std::out_of_range);
  EXPECT_EQ(o.Find("h")->AsInt(), 2);  // ties to even
  EXPECT_EQ(o.Find("t")->AsInt(), 4);
  // Booleans turn into text with a capital letter, unlike the JSON word.
  EXPECT_EQ(o.Find("b")->AsString(), "True");
  EXPECT_EQ(o.Find("n")->AsString(), std::nullopt);
  // Text is converted to a number with the surrounding spaces ignored.
  EXPECT_EQ(o.Find("s")->AsInt(), 42);
  EXPECT_FALSE(o.Find("n")->AsBool());
  // An object counts as a list as well as a dictionary, while an array is only a list. Code that
  // must tell them apart should ask IsDictionary.
  EXPECT_TRUE(o.IsList());
  EXPECT_TRUE(o.IsDictionary());
  EXPECT_TRUE(J("[1]").IsList());
  EXPECT_FALSE(J("[1]").IsDictionary());
  EXPECT_FALSE(J("\"s\"").IsList());
  EXPECT_EQ(J("1").AsList<int>(), std::nullopt);
  EXPECT_EQ(J("1").AsArray<int>(), std::nullopt);
  EXPECT_EQ(J("[1]").AsDictionary<int>(), std::nullopt);
  EXPECT_EQ(J("[1,2]").AsList<int>(), (std::vector<int>{1, 2}));
  auto d = J("{\"b\":1,\"a\":2}").AsDictionary<int>();
  ASSERT_TRUE(d);
  // The typed dictionary is a sequence of pairs in text order, so "b" stays ahead of "a".
  EXPECT_EQ((*d)[0].first, "b");
  // A wrapper over another wrapper holds the inner raw value.
  LKJsonObject outer(a, nullptr);
  EXPECT_EQ(*outer.IntegerValue(), 1);
  EXPECT_EQ(LKJsonObject::Of(a).Kind(), LKJsonKind::Integer);
  // Unwrap gives a plain tree: absent entries become null.
  EXPECT_EQ(J("{\"x\":,\"y\":[1]}").Unwrap().Find("x")->Kind(), LKJsonKind::Null);
}

TEST_F(Quiet, ScalarAndEnumTargets) {
  // An enum accepts its number as text as well as a constant's name. Names are case-sensitive, as
  // the refusal of "second" shows.
  EXPECT_EQ(J("\"2\"").To<Order>(), Order::Second);
  EXPECT_EQ(J("\"Second\"").To<Order>(), Order::Second);
  // To with a type object throws on failure, while To<T>() logs and returns a default. The checks
  // for exceptions therefore use the first form.
  EXPECT_THROW((void)J("\"second\"").To(Engine::Reflection::TypeOf<Order>()), std::invalid_argument);
  EXPECT_EQ(J("\"Read, Write\"").To<ConvertFixture::Access>(), 3);
  EXPECT_THROW((void)J("\"First, Second\"").To(Engine::Reflection::TypeOf<Order>()), std::invalid_argument);
  EXPECT_THROW((void)J("null").To(Engine::Reflection::TypeOf<Order>()), std::invalid_argument);

  // The generic form logs a failure and gives the default.
  logged.clear();
  EXPECT_FALSE(J("\"yes\"").To<bool>());
  EXPECT_EQ(logged.size(), 1u);
  EXPECT_TRUE(J("\" TRUE \"").To<bool>());
  EXPECT_EQ(J("300").To<std::uint8_t>(), 0);  // out of range: logged, default
  EXPECT_EQ(J("200").To<std::uint8_t>(), 200);
  EXPECT_EQ(J("\"x\"").To<char16_t>(), u'x');
  // The comma is taken as a thousands separator and the exponent applied after it: 1234.5 times 10
  // is 12345.
  EXPECT_EQ(J("\"1,234.5e1\"").To<double>(), 12345.0);
  EXPECT_EQ(J("7").To<std::int64_t>(), 7);
  EXPECT_EQ(J("2.5").To<double>(), 2.5);
  EXPECT_EQ(J("\"s\"").To<std::string>(), "s");
  EXPECT_EQ(J("5").To<std::string>(), "5");
  EXPECT_EQ(J("{\"a\":1}").To<LKJsonObject>().Find("a")->AsInt(), 1);
}

TEST_F(Quiet, DateTimeTargets) {
  using Engine::DateTime;
  // With default options a number is read as seconds since 1970, and 86400 seconds are one day.
  EXPECT_EQ(J("86400").To<DateTime>(), DateTime(1970, 1, 2));
  auto ms = std::make_shared<LKJsonOptions>();
  ms->datetimeFormat = LKJsonOptions::DateTimeFormat::UnixMilliseconds;
  // 1500 milliseconds give one whole second; the remaining 500 are not kept.
  EXPECT_EQ(LKJson::Deserialize("1500", ms)->To<DateTime>(), DateTime(1970, 1, 1, 0, 0, 1));
  auto sortable = std::make_shared<LKJsonOptions>();
  sortable->datetimeFormat = LKJsonOptions::DateTimeFormat::Sortable;
  // The offset is applied and the result is in UTC: 07:08:09 at +02:00 is 05:08:09.
  EXPECT_EQ(LKJson::Deserialize("\"2020-05-06T07:08:09+02:00\"", sortable)->To<DateTime>(), DateTime(2020, 5, 6, 5, 8, 9));
  EXPECT_EQ(LKJson::Deserialize("\"not a date\"", sortable)->To<DateTime>(), DateTime());
  auto custom = std::make_shared<LKJsonOptions>();
  custom->customDatetimeFromatString = "dd.MM.yyyy";
  EXPECT_EQ(LKJson::Deserialize("\"06.05.2020\"", custom)->To<DateTime>(), DateTime(2020, 5, 6));
  // Once a custom pattern is set, text in another layout is refused, even a common one such as
  // year-month-day.
  EXPECT_THROW((void)LKJson::Deserialize("\"2020-05-06\"", custom)->To(Engine::Reflection::TypeOf<DateTime>()),
               std::invalid_argument);
}

TEST_F(Quiet, RecordsContainersAndValueTypes) {
  using ConvertFixture::Package;
  // The keys try the matching rules side by side: "Name" is exact, "size" and "count" are in lower
  // case, "cache" is ignored and "extra" has no member, which is no error.
  LKJsonObject o = J(
      "{\"Name\":\"pkg\",\"size\":4,\"count\":9,\"cache\":\"x\",\"items\":[{\"id\":\"a\",\"qty\":2},{\"id\":\"b\"}],"
      "\"weights\":{\"w\":0.5},\"order\":\"Second\",\"extra\":1}");
  Package p = o.To<Package>();
  EXPECT_EQ(p.Name(), "pkg");   // exact property name
  EXPECT_EQ(p.Size(), 4);       // first letter lower-cased
  EXPECT_EQ(p.Count, -1);       // fields match only their exact name
  EXPECT_EQ(p.note, "kept");    // missing members keep their defaults
  EXPECT_EQ(p.cache, "untouched");
  ASSERT_EQ(p.items.size(), 2u);
  EXPECT_EQ(p.items[0].qty, 2);
  // The second item has no "qty", which does not fail the list.
  EXPECT_EQ(p.items[1].id, "b");
  EXPECT_EQ(p.weights.at("w"), 0.5);
  EXPECT_EQ(p.order, Order::Second);

  // A member value that does not fit fails the record; the generic form logs it.
  EXPECT_THROW((void)J("{\"Count\":\"many\"}").To(Engine::Reflection::TypeOf<Package>()), std::invalid_argument);
  logged.clear();
  // The caller gets a default Package, not a half-filled one.
  EXPECT_EQ(J("{\"Count\":\"many\"}").To<Package>().Count, -1);
  EXPECT_EQ(logged.size(), 1u);
  // List and map steps log and give null on a bad element.
  EXPECT_TRUE(J("[1,\"x\"]").To(Engine::Reflection::TypeOf<std::vector<int>>()).IsNull());
  EXPECT_TRUE(J("1").To(Engine::Reflection::TypeOf<std::vector<int>>()).IsNull());
  // JSON keys are text and are converted to the map's key type. The extra parentheses keep the
  // commas in the template arguments from splitting the macro's arguments.
  EXPECT_EQ((J("{\"1\":2}").To<std::map<int, int>>()), (std::map<int, int>{{1, 2}}));

  // Registration comes before the conversions to the engine's own types below.
  Engine::RegisterValueTypes();
  Engine::Vector3 v = J("{\"x\":1.5,\"z\":-2}").To<Engine::Vector3>();
  EXPECT_EQ(v.x, 1.5f);
  // "y" is missing from the text and stays at zero.
  EXPECT_EQ(v.y, 0.0f);
  EXPECT_EQ(v.z, -2.0f);
  Engine::Color32 c = J("{\"r\":255,\"a\":7}").To<Engine::Color32>();
  EXPECT_EQ(c.r, 255);
  EXPECT_EQ(c.a, 7);
  // Nested value types are converted member by member, and each may be given in part.
  EXPECT_EQ(J("{\"position\":{\"x\":1},\"size\":{\"y\":2}}").To<Engine::BoundsInt>().size.y, 2);
}

}  // namespace
