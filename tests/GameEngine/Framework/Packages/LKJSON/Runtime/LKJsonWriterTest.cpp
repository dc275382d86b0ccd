// The writer: escapes, number forms, date-time forms, options, records, engine values, round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJsonIgnoreAttribute.h"
#include "Platform/Core/Bounds.h"
#include "Platform/Core/Color32.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Types/DateTime.h"

namespace WriterFixture {

// Pins down the exact text LKJson::Serialize produces, and checks that text read by
// LKJson::Deserialize can be written out again unchanged. The fixture types are made known to
// reflection by the LUMEKO_REFLECT blocks beside them, and those registrations decide which
// members the writer sees and under which names. Tables of value and expected text cover plain
// values and date-times, while records, engine values and failures are checked one by one.
// LKJsonOptions is passed by pointer for writing and by shared pointer for reading, and a null or
// absent one means the default forms.
struct Record {
  int count = 3;
  std::string name = "n";
  std::string secret = "s";
  std::string skipped = "k";
  static inline int shared = 9;
  std::string Label() const { return label_; }
  void SetLabel(std::string l) { label_ = std::move(l); }
  int ReadOnly() const { return 1; }
  std::string label_ = "L";
};
LUMEKO_REFLECTABLE(Record);
LUMEKO_REFLECT(Record) {
  r.Field("count", &Record::count);
  r.Field("name", &Record::name);
  r.Field("secret", &Record::secret).Attr<Lumeko::LKJsonIgnoreAttribute>();
  r.Field("skipped", &Record::skipped);
  r.StaticField("shared", &Record::shared);
  r.Property("skipped", &Record::Label, &Record::SetLabel);  // a property named like a skipped field
  r.Property("ReadOnly", &Record::ReadOnly);
}

// A shared pointer to its own type lets a test build a cycle out of a single object.
struct Node {
  std::shared_ptr<Node> next;
};
LUMEKO_REFLECTABLE(Node);
LUMEKO_REFLECT(Node) { r.Field("next", &Node::next); }

// The underlying type is fixed to std::uint8_t instead of the int a scoped enum gets by default,
// and the failure test further down depends on that.
enum class Small : std::uint8_t { A = 1 };
LUMEKO_REFLECTABLE(Small);
LUMEKO_REFLECT(Small) { r.Constant("A", Small::A); }

}  // namespace WriterFixture

namespace {

using namespace Lumeko;
using Engine::Reflection::Value;

TEST(LKJsonWriter, ValuesAndEscapes) {
  LKJsonMap m;
  m.Set("a", 1);
  m.Set("b", "x");
  struct Case {
    LKJsonObject value;
    const char* text;
  };
  const Case cases[] = {
      {LKJsonObject(m), "{\"a\":1,\"b\":\"x\"}"},
      {LKJsonObject(LKJsonList{true, nullptr, 2.5}), "[true,null,2.5]"},
      {LKJsonObject(3.0), "3.0"},
      {LKJsonObject(0.25), "0.25"},
      {LKJsonObject(std::int64_t(3)), "3"},
      {LKJsonObject(1e20), "1.0e+20"},
      {LKJsonObject(1.5e-7), "1.5e-07"},
      {LKJsonObject(123456789012345.0), "123456789012345.0"},
      {LKJsonObject(0.0001), "0.0001"},
      {LKJsonObject(-0.0), "-0.0"},
      {LKJsonObject(std::numeric_limits<double>::quiet_NaN()), "null"},
      {LKJsonObject(-std::numeric_limits<double>::infinity()), "null"},
      {LKJsonObject("\n\t\"\\/\x7f\xc3\xa9\b\f\r\x01"), "\"\\n\\t\\\"\\\\/\\u007f\\u00e9\\b\\f\\r\\u0001\""},
      {LKJsonObject("\xF0\x9F\x98\x80"), "\"\\ud83d\\ude00\""},
  };
  for (const Case& c : cases) EXPECT_EQ(LKJson::Serialize(c.value), c.text);

  LKJsonOptions raw;
  // With this option é and even the control byte 0x01 pass through as raw bytes, but the line
  // break is still written as \n.
  raw.disableUnicodeString = true;
  EXPECT_EQ(LKJson::Serialize(LKJsonObject("\xc3\xa9\x01\n"), &raw), "\"\xc3\xa9\x01\\n\"");

  // Typed values: floats keep their own shortest form; containers, sets, maps by text keys.
  EXPECT_EQ(LKJson::Serialize(3.0f), "3.0");
  // Widened to double first, 0.1f would come out as 0.10000000149011612, so the writer has to
  // format it as a float.
  EXPECT_EQ(LKJson::Serialize(0.1f), "0.1");
  EXPECT_EQ(LKJson::Serialize(std::vector<int>{1, 2}), "[1,2]");
  EXPECT_EQ(LKJson::Serialize(std::set<std::string>{"a", "b"}), "[\"a\",\"b\"]");
  EXPECT_EQ(LKJson::Serialize(std::map<int, bool>{{1, true}}), "{\"1\":true}");
  EXPECT_EQ(LKJson::Serialize(char16_t(u'x')), "\"x\"");
  // This is 2^64 - 1, above the int64 range; going through a signed integer would print -1.
  EXPECT_EQ(LKJson::Serialize(std::uint64_t(18446744073709551615ull)), "18446744073709551615");
  EXPECT_EQ(LKJson::Serialize(Value()), "null");
}

TEST(LKJsonWriter, RecordsFollowMarkersAndOptions) {
  WriterFixture::Record r;
  // The attribute keeps secret out, and ReadOnly is missing because it was registered without a
  // setter. The static field follows the instance fields and the property comes last, so the key
  // skipped appears twice, first with the field's value and then with Label's.
  EXPECT_EQ(LKJson::Serialize(r), "{\"count\":3,\"name\":\"n\",\"skipped\":\"k\",\"shared\":9,\"skipped\":\"L\"}");
  LKJsonOptions o;
  o.ignoredNames = {"skipped", "count"};
  // ignoredNames filters fields only; the read-write property of that name is still written.
  EXPECT_EQ(LKJson::Serialize(r, &o), "{\"name\":\"n\",\"shared\":9,\"skipped\":\"L\"}");

  // Engine values have fixed shapes; a box is written as centre and full size.
  EXPECT_EQ(LKJson::Serialize(Engine::Vector2(1, 0.5f)), "{\"x\":1.0,\"y\":0.5}");
  EXPECT_EQ(LKJson::Serialize(Engine::Bounds({1, 2, 3}, {2, 4, 6})),
            "{\"center\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"size\":{\"x\":2.0,\"y\":4.0,\"z\":6.0}}");
  EXPECT_EQ(LKJson::Serialize(Engine::Color32(1, 2, 3, 255)), "{\"r\":1,\"g\":2,\"b\":3,\"a\":255}");

  // A self-referencing record and an enum of another underlying type fail with the writer's message.
  auto loop = std::make_shared<WriterFixture::Node>();
  loop->next = loop;
  try {
    (void)LKJson::Serialize(*loop);
    // Reached only when Serialize returns normally, which would mean the cycle went unnoticed.
    ADD_FAILURE();
  } catch (const LKJsonSerializeException& e) {
    EXPECT_STREQ(e.what(), "无法将当前对象序列化成json");
  }
  // The node owns itself through next, so without this reset its count would not reach zero and it
  // would leak.
  loop->next.reset();
  EXPECT_THROW((void)LKJson::Serialize(WriterFixture::Small::A), LKJsonSerializeException);
  // The safe form reports the same failure as an empty optional instead of an exception.
  EXPECT_EQ(LKJson::SerializeSafeMode(WriterFixture::Small::A), std::nullopt);
}

TEST(LKJsonWriter, DateTimeForms) {
  // One day after the Unix epoch, so the expected numbers are easy to check: 24 * 3600 = 86400
  // seconds, or 86400000 milliseconds.
  Engine::DateTime day(1970, 1, 2);
  auto with = [](LKJsonOptions::DateTimeFormat f, std::string custom = "") {
    LKJsonOptions o;
    o.datetimeFormat = f;
    o.customDatetimeFromatString = std::move(custom);
    return o;
  };
  using F = LKJsonOptions::DateTimeFormat;
  EXPECT_EQ(LKJson::Serialize(day), "86400");
  struct Case {
    LKJsonOptions o;
    const char* text;
  };
  // A non-empty custom pattern wins over the chosen format: the row with Sortable and a pattern
  // gives slashes and milliseconds, and the row with Unix and a pattern gives text, not a number.
  const Case cases[] = {
      {with(F::Unix), "86400"},
      {with(F::UnixMilliseconds), "86400000"},
      {with(F::RFC1123), "\"Fri, 02 Jan 1970 00:00:00 GMT\""},
      {with(F::Sortable), "\"1970-01-02T00:00:00\""},
      {with(F::Universal), "\"1970-01-02 00:00:00Z\""},
      {with(F::Sortable, "yyyy/MM/dd HH:mm:ss.fff"), "\"1970/01/02 00:00:00.000\""},
      // A pattern whose literal text holds a quote or backslash still gives valid JSON.
      {with(F::Unix, "yyyy'\"'\\\\dd"), "\"1970\\\"\\\\02\""},
  };
  for (const Case& c : cases) {
    std::string text = LKJson::Serialize(day, &c.o);
    EXPECT_EQ(text, c.text);
    // Every form reads back to the same date-time.
    auto opts = std::make_shared<LKJsonOptions>(c.o);
    // The pattern with a quoted literal is checked for writing only; its output holds a year and a
    // day but no month.
    if (c.o.customDatetimeFromatString.find('\'') == std::string::npos) {
      EXPECT_EQ(LKJson::Deserialize(text, opts)->To<Engine::DateTime>(), day) << text;
    }
  }
}

TEST(LKJsonWriter, RoundTripsKeepMembersAndOrder) {
  // The keys z, a, m are out of alphabetical order, so a sorting container would show up. The
  // second text holds lone surrogates and a low one before a high one, which form no pair and must
  // come back as the same escapes, and a NUL that must not end the string.
  const char* texts[] = {
      "{\"z\":1,\"a\":[true,false,null,\"s\"],\"m\":{\"k\":-2.5,\"e\":[]},\"f\":2.0,\"big\":1.0e+300}",
      "[\"\\ud800\",\"\\udfff\\ud800\",\"\\u0000\"]",
      "[{},[],\"\",0,-0.0,1.5e-07]",
  };
  for (const char* t : texts) {
    auto tree = LKJson::Deserialize(t);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(LKJson::Serialize(*tree), t);
    EXPECT_EQ(tree->ToString(), t);
  }
  // Floats read from 1.50 and 2.0 are written 1.5 and 2.0; a big map keeps its order.
  EXPECT_EQ(LKJson::Serialize(*LKJson::Deserialize("[1.50,2.0]")), "[1.5,2.0]");
  std::string big = "{";
  // Builds the keys k40 down to k1, with a comma before each entry but the first; k7 is then
  // appended a second time with the value 0.
  for (int i = 40; i > 0; --i) big += (i < 40 ? "," : "") + ("\"k" + std::to_string(i) + "\":" + std::to_string(i));
  big += ",\"k7\":0}";
  auto tree = LKJson::Deserialize(big);
  // The repeated key replaces the value but keeps its first place: the size stays 40, and with k40
  // at index 0, k7 sits at 40 - 7 = 33.
  EXPECT_EQ(tree->AsDictionary()->size(), 40u);
  EXPECT_EQ(tree->Find("k7")->AsInt(), 0);
  EXPECT_EQ(tree->AsDictionary()->at(33).key, "k7");
}

}  // namespace
