// The lenient reader: each rule as a table of texts and the trees they give, and every failure.
#include <gtest/gtest.h>

#include <string>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "Platform/Log/Debug.h"

namespace {

using namespace Lumeko;

// Compact text of a read tree, with absent entries shown as "~" and floats marked with "f".
std::string Shape(const LKJsonObject& o) {
  switch (o.Kind()) {
    case LKJsonKind::Absent: return "~";
    case LKJsonKind::Null: return "null";
    case LKJsonKind::Bool: return *o.BoolValue() ? "true" : "false";
    case LKJsonKind::Integer: return std::to_string(*o.IntegerValue());
    case LKJsonKind::Float: return "f" + LKJson::Serialize(o);
    case LKJsonKind::String: return LKJson::Serialize(o);
    case LKJsonKind::List: {
      std::string s = "[";
      for (const auto& e : *o.AsList()) s += (s.size() > 1 ? "," : "") + Shape(e);
      return s + "]";
    }
    case LKJsonKind::Map: {
      std::string s = "{";
      for (const auto& e : *o.AsDictionary()) s += (s.size() > 1 ? "," : "") + e.key + ":" + Shape(e.value);
      return s + "}";
    }
    default: return "?";
  }
}

std::string Read(std::string_view text) {
  auto t = LKJson::Deserialize(text);
  return t ? Shape(*t) : "NULL";
}

TEST(LKJsonReader, LenientRules) {
  struct Case {
    const char* text;
    const char* shape;
  };
  const Case cases[] = {
      {"{\"a\":1}", "{a:1}"},
      {"[1,2,3]", "[1,2,3]"},
      // Commas are skipped wherever they stand and are not needed.
      {"[,1,,2,]", "[1,2]"},
      {"[1 2 3]", "[1,2,3]"},
      {"{\"a\":1 \"b\":2}", "{a:1,b:2}"},
      // Numbers: integers, floats, leading zeros, and the mended exponent and big-integer forms.
      {"[12,-7,007,1.5,1.5e3,1.50]", "[12,-7,7,f1.5,f1500.0,f1.5]"},
      {"[1e3,1E+2,-2e-2]", "[f1000.0,f100.0,f-0.02]"},
      {"[123456789012345678901]", "[f1.2345678901234568e+20]"},
      {"[-9223372036854775808,9223372036854775807]", "[-9223372036854775808,9223372036854775807]"},
      {"[12345678,-1234567890123456,123456789012345678,1234567890123456789,0000000012,12345678.5]",
       "[12345678,-1234567890123456,123456789012345678,1234567890123456789,12,f12345678.5]"},
      {"[12abc,-Infinity,1.5x]", "[0,0,f0.0]"},
      // Words that are not JSON give absent; a value that is no number starts with "." or "+".
      {"tru ", "NULL"},
      {"NaN ", "NULL"},
      {"Infinity ", "NULL"},
      {"-Infinity", "0"},
      {".5 ", "NULL"},
      {"+1 ", "NULL"},
      // Inside an array an unreadable word ends the array as absent.
      {"[1,x]", "NULL"},
      {"'x' ", "NULL"},
      {"/* c */ 1", "NULL"},
      {"{a:1}", "NULL"},
      // Only the first value is read.
      {"{\"a\":1} trailing [", "{a:1}"},
      {"[1,2 ", "NULL"},
      // A missing member value keeps the member as absent and reads on.
      {"{\"a\":,\"b\":2}", "{a:~,b:2}"},
      {"{\"a\":1,\"a\":2,\"b\":3}", "{a:2,b:3}"},
      // Objects of differing sizes at one place, growing, shrinking, empty, repeating a key or ending absent.
      {"[{\"a\":1,\"b\":2,\"c\":3},{\"a\":1},{\"a\":{\"x\":1,\"y\":2},\"b\":[{\"p\":1},{\"p\":1,\"q\":2,\"r\":3}]},{},"
       "{\"a\":1,\"a\":2},{\"a\" x},{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5}]",
       "[{a:1,b:2,c:3},{a:1},{a:{x:1,y:2},b:[{p:1},{p:1,q:2,r:3}]},{},{a:2},~,~,{a:1,b:2,c:3,d:4,e:5}]"},
      // A member without its colon ends the object as absent and consumes the token standing there.
      {"[{\"a\" x},1]", "[~,~,1]"},
      {"[{\"a\" ]},2]", "[~,~,2]"},
      // A number word is read whole: a stray letter or a second point makes it zero.
      {"[1.5e,-0.0e0,2E5,1.5.5,3]", "[f0.0,f-0.0,f200000.0,f0.0,3]"},
      // A colon where an element is expected ends the array as absent.
      {"[1,:2]", "NULL"},
      {"[}1]", "[~,1]"},
      // Strings: escapes, unknown escapes dropped, unterminated to the end, surrogates.
      {"\"a\\u0041\\n\\/\\x\"", "\"aA\\n/\""},
      {"\"\\uD83D\\uDE00\"", "\"\\ud83d\\ude00\""},
      {"\"\\ud800x\"", "\"\\ud800x\""},
      {"\"open", "\"open\""},
      {"\"bad \xff byte\"", "\"bad \\ufffd byte\""},
      {"[\"\xE6\x97\xA5\xE6\x9C\xAC\xff\xE7\xB5\x82\",\"\xC3\xA9\\u00e9\"]", "[\"\\u65e5\\u672c\\ufffd\\u7d42\",\"\\u00e9\\u00e9\"]"},
      // Unicode white space breaks words and separates values.
      {"[true\xE2\x80\xA8" "false\xC2\xA0null]", "[true,false,null]"},
      {"null", "null"},
  };
  for (const Case& c : cases) {
    try {
      EXPECT_EQ(Read(c.text), c.shape) << c.text;
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.text << " failed: " << e.what();
    }
  }
}

// Objects up to 16 members are searched in order, larger ones through their index: in both a repeated
// key keeps its first place and takes the last value, and every key is found.
TEST(LKJsonReader, RepeatedKeysKeepTheirFirstPlace) {
  for (int n : {2, 16, 17, 40}) {
    for (int repeat : {0, n / 2, n - 1}) {
      std::string text = "{";
      for (int k = 0; k < n; ++k) text += "\"k" + std::to_string(k) + "\":" + std::to_string(k) + ",";
      text += "\"k" + std::to_string(repeat) + "\":-1,\"last\":0}";
      auto t = LKJson::Deserialize(text);
      ASSERT_NE(t, nullptr) << text;
      const LKJsonMap& m = *t->AsDictionary();
      ASSERT_EQ(m.size(), std::size_t(n) + 1) << text;
      for (int k = 0; k < n; ++k) {
        EXPECT_EQ(m.at(k).key, "k" + std::to_string(k)) << text;
        const LKJsonObject* v = t->Find("k" + std::to_string(k));
        ASSERT_NE(v, nullptr) << text;
        EXPECT_EQ(*v->IntegerValue(), k == repeat ? -1 : k) << text;
      }
      EXPECT_EQ(m.at(n).key, "last");
      EXPECT_EQ(t->Find("missing"), nullptr);
    }
  }
}

TEST(LKJsonReader, BlankTextAndPlainMode) {
  EXPECT_EQ(LKJson::Deserialize(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(LKJson::Deserialize(""), nullptr);
  EXPECT_EQ(LKJson::Deserialize("   "), nullptr);
  auto n = LKJson::Deserialize("null");
  ASSERT_NE(n, nullptr);
  EXPECT_TRUE(n->Raw().IsNull());
  EXPECT_TRUE(LKJson::DeserializeWithoutWrapper("null").IsNull());
  // Plain mode has no absent entries: they read as null.
  LKJsonObject plain = LKJson::DeserializeWithoutWrapper("{\"a\":,\"b\":[null]}");
  EXPECT_EQ(Shape(plain), "{a:null,b:[null]}");
  // Options reach every wrapper of a tree.
  auto opts = std::make_shared<LKJsonOptions>();
  auto t = LKJson::Deserialize("{\"a\":[1]}", opts);
  EXPECT_EQ(t->Find("a")->AsList()->at(0).Options(), opts);
}

// Walking down a tree by assigning a part of it to the object that holds it: the part is taken first.
TEST(LKJsonReader, APartAssignedToItsHolder) {
  auto opts = std::make_shared<LKJsonOptions>();
  auto t = LKJson::Deserialize("{\"a\":{\"b\":[\"a long enough text\",{\"c\":2}]},\"d\":3}", opts);
  ASSERT_NE(t, nullptr);
  LKJsonObject cur = *t;
  cur = *cur.Find("a");
  EXPECT_EQ(Shape(cur), "{b:[\"a long enough text\",{c:2}]}");
  EXPECT_EQ(cur.Options(), opts);
  cur = std::move((*cur.AsDictionary())["b"]);
  EXPECT_EQ(Shape(cur), "[\"a long enough text\",{c:2}]");
  EXPECT_EQ(cur.Options(), opts);
  cur = cur.AsList()->at(1);
  EXPECT_EQ(Shape(cur), "{c:2}");
  // The same for maps.
  LKJsonMap m = *t->AsDictionary();
  m = *m.Find("a")->AsDictionary();
  EXPECT_EQ(Shape(LKJsonObject(m)), "{b:[\"a long enough text\",{c:2}]}");
  m = std::move(*m["b"].AsList()->at(1).AsDictionary());
  EXPECT_EQ(Shape(LKJsonObject(m)), "{c:2}");
  // The tree it came from is untouched.
  EXPECT_EQ(Shape(*t), "{a:{b:[\"a long enough text\",{c:2}]},d:3}");
}

TEST(LKJsonReader, FailuresCarryTheMessageAndCause) {
  const char* failing[] = {
      "[1,2",             // a token sought right at the end of the text
      "{\"a\":}",         // the brace is taken as the value; the next token meets the end
      "\"\\u12\"",        // a short \u escape
      "\"\\u12",          // the text ends inside the escape
      "\"\\uZZZZ\"",      // not hexadecimal
      "{1:2}",            // the key reader takes the digit as its quote and reads to the end
  };
  for (const char* text : failing) {
    try {
      (void)LKJson::Deserialize(text);
      ADD_FAILURE() << "no failure for " << text;
    } catch (const LKJsonDeserializeException& e) {
      EXPECT_STREQ(e.what(), "无法反序列化当前json字符串");
      EXPECT_TRUE(e.InnerException()) << text;
      EXPECT_FALSE(e.CauseText().empty());
    }
  }
  std::string deep(600, '[');
  EXPECT_THROW((void)LKJson::Deserialize(deep), LKJsonDeserializeException);
  std::string ok = std::string(500, '[') + std::string(500, ']');
  EXPECT_NE(LKJson::Deserialize(ok), nullptr);
}

TEST(LKJsonReader, SafeFormsLogAndGiveNull) {
  std::vector<Engine::LogEntry> logged;
  Engine::Debug::SetSink([&](const Engine::LogEntry& e) { logged.push_back(e); });
  EXPECT_EQ(LKJson::DeserializeSafeMode("[1,2"), nullptr);
  EXPECT_TRUE(LKJson::DeserializeWithoutWrapperSafeMode("[1,2").IsNull());
  Engine::Debug::SetSink({});
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0].type, Engine::LogType::Exception);
  EXPECT_NE(logged[0].message.find("无法反序列化当前json字符串"), std::string::npos);
}

}  // namespace
