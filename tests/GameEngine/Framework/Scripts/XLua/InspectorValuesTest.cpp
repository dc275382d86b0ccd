// Inspector values: the stored Base64 form per kind, defaults for unreadable texts, typed access and
// the errors of wrong types and unsupported kinds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/DataConverter.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LKVariables.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/VariableArray.h"
#include "Platform/Core/Color.h"
#include "Platform/Crypto/Base64.h"
#include "Platform/Core/Vector2.h"
#include "Platform/Core/Vector3.h"
#include "Platform/Core/Vector4.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

using Framework::XLuas::DataConverter;
using Framework::XLuas::InvalidCastException;
using Framework::XLuas::LKVariables;
using Framework::XLuas::LKVariableses;
using Framework::XLuas::NotSupportedException;
using Framework::XLuas::Variable;
using Framework::XLuas::VariableArray;
using Framework::XLuas::VariableType;

// Fills a variable with its stored text directly, so tests can start from any kind and text,
// including ones SetValue would not produce.
Variable Make(VariableType kind, std::string data, std::string name = "v") {
  Variable v;
  v.name = std::move(name);
  v.variableType = kind;
  v.dataValue = std::move(data);
  return v;
}

// Reads each stored text as its kind and renders the value for comparison.
std::string Render(VariableType kind, const std::string& text) {
  // The expected texts are made with std::to_string as well, so floats are compared in the same
  // fixed form.
  auto f = [](float x) { return std::to_string(x); };
  switch (kind) {
    case VariableType::Boolean: return DataConverter::ToBoolean(text) ? "true" : "false";
    case VariableType::Integer: return std::to_string(DataConverter::ToInt32(text));
    case VariableType::Float: return f(DataConverter::ToSingle(text));
    case VariableType::String: return DataConverter::ToString(text);
    case VariableType::Color: {
      auto c = DataConverter::ToColor(text);
      return f(c.r) + "," + f(c.g) + "," + f(c.b) + "," + f(c.a);
    }
    case VariableType::Vector2: {
      auto v = DataConverter::ToVector2(text);
      return f(v.x) + "," + f(v.y);
    }
    case VariableType::Vector3: {
      auto v = DataConverter::ToVector3(text);
      return f(v.x) + "," + f(v.y) + "," + f(v.z);
    }
    // A kind without a branch renders as "?", so a row that uses one fails visibly.
    default: return "?";
  }
}

TEST(InspectorValuesTest, StoredTextsReadAsTheirKind) {
  const std::string one = std::to_string(1.0f), zero = std::to_string(0.0f);
  struct Case {
    VariableType kind;
    std::string text, expected;
  };
  // An unreadable or too short text never throws but gives the default of its kind: false, 0, an
  // empty string, a zero vector, or all ones for a color. A partly filled value is not returned.
  const Case cases[] = {
      {VariableType::Boolean, "AQ==", "true"},
      {VariableType::Boolean, "AA==", "false"},
      {VariableType::Boolean, "Ag==", "true"},  // any non-zero byte
      {VariableType::Boolean, "", "false"},
      {VariableType::Integer, "AQAAAA==", "1"},
      {VariableType::Integer, "/////w==", "-1"},
      {VariableType::Integer, "AQ==", "0"},          // too short
      {VariableType::Integer, "not base64!", "0"},  // not Base64
      {VariableType::Integer, "AQAAAAIAAAA=", "1"},  // extra bytes ignored
      {VariableType::Float, "AACAPw==", one},
      {VariableType::Float, "", zero},
      {VariableType::String, "aGVsbG8=", "hello"},
      {VariableType::String, "5L2g5aW9", "你好"},
      {VariableType::String, "@@", ""},
      {VariableType::Color, "", one + "," + one + "," + one + "," + one},
      {VariableType::Color, "AACAPw==", one + "," + one + "," + one + "," + one},
      {VariableType::Vector2, "AACAPwAAAAA=", one + "," + zero},
      {VariableType::Vector3, "AACAPwAAgD8=", zero + "," + zero + "," + zero},  // eight bytes for twelve
      {VariableType::Integer, " AQAA\r\n\tAA== ", "1"},  // blanks skipped
      {VariableType::Integer, "AQAAAA==AQAAAA==", "0"},  // padding before the end
      {VariableType::Integer, "AQAAAAIAAA!", "0"},       // a bad character past the bytes read
      {VariableType::Boolean, "AQ=A", "false"},
      {VariableType::Boolean, "A===", "false"},
      {VariableType::String, "aGk", ""},  // not whole quads
  };
  for (const auto& c : cases) EXPECT_EQ(Render(c.kind, c.text), c.expected) << c.text;
}

TEST(InspectorValuesTest, ReadersAcceptExactlyWhatTheBase64DecoderAccepts) {
  // Every text of up to six characters over letters, padding, a blank and a stray character.
  const std::string alphabet = "AQ/=! ";
  std::vector<std::string> texts = {""};
  for (std::size_t begin = 0, length = 0; length < 6; ++length) {
    // The range from begin to end holds the texts of the previous length, and each is extended by
    // every character. The end is fixed beforehand because the vector grows inside the loop.
    const std::size_t end = texts.size();
    for (std::size_t i = begin; i < end; ++i)
      for (char c : alphabet) texts.push_back(texts[i] + c);
    begin = end;
  }
  for (const auto& text : texts) {
    std::string expected;
    bool valid = true;
    // The decoder refuses a text by throwing. The expected bytes are then still empty, which is
    // also what ToString returns for such a text.
    try {
      auto bytes = Engine::Crypto::Base64::Decode(text);
      expected.assign(bytes.begin(), bytes.end());
    } catch (const std::exception&) {
      valid = false;
    }
    ASSERT_EQ(DataConverter::ToString(text), expected) << '"' << text << '"';
    // True needs a valid text, at least one byte, and a first byte other than zero.
    ASSERT_EQ(DataConverter::ToBoolean(text), valid && !expected.empty() && expected[0] != 0) << '"' << text << '"';
    // Four bytes are enough and further ones are ignored; with fewer the result is 0. The bytes
    // are copied with memcpy because a char buffer need not be aligned for an integer.
    if (valid && expected.size() >= 4) {
      std::int32_t word;
      std::memcpy(&word, expected.data(), 4);
      ASSERT_EQ(DataConverter::ToInt32(text), word) << '"' << text << '"';
    } else {
      ASSERT_EQ(DataConverter::ToInt32(text), 0) << '"' << text << '"';
    }
  }
}

TEST(InspectorValuesTest, WritersRoundTripThroughTheReaders) {
  EXPECT_EQ(DataConverter::GetString(true), "AQ==");
  EXPECT_EQ(DataConverter::GetString(std::int32_t{1}), "AQAAAA==");
  EXPECT_EQ(DataConverter::GetString(1.0f), "AACAPw==");
  // This value and the color parts below are exact in binary, so plain equality is right here.
  EXPECT_EQ(DataConverter::ToSingle(DataConverter::GetString(-2.5f)), -2.5f);
  Engine::Color c{0.25f, 0.5f, 0.75f, 1.0f};
  auto back = DataConverter::ToColor(DataConverter::GetString(c));
  EXPECT_EQ(back.r, c.r);
  EXPECT_EQ(back.a, c.a);
  // Checking the last component shows that the whole value went through and not just its
  // beginning.
  auto v4 = DataConverter::ToVector4(DataConverter::GetString(Engine::Vector4{1, 2, 3, 4}));
  EXPECT_EQ(v4.w, 4.0f);
  auto r = DataConverter::ToRect(DataConverter::GetString(Engine::Rect{1, 2, 3, 4}));
  EXPECT_EQ(r.height, 4.0f);
  // An asset reference is stored in the same form as a string, so a written string reads back as
  // its GUID.
  EXPECT_EQ(DataConverter::ToAssetReference(DataConverter::GetString(std::string("guid-1"))).m_AssetGUID, "guid-1");
}

class InspectorObjectsTest : public EngineFixture {};

TEST_F(InspectorObjectsTest, ValuesAreTypedAndRefuseOtherTypes) {
  Variable i = Make(VariableType::Integer, "");
  // Setting a value rewrites the stored text at once, in the form the converter writes.
  i.SetValue(std::int32_t{42});
  EXPECT_EQ(i.dataValue, DataConverter::GetString(std::int32_t{42}));
  EXPECT_EQ(i.GetValue<std::int32_t>(), 42);
  // The text "42" is not parsed into a number. The type is checked before anything is stored, so
  // the old value stays.
  EXPECT_THROW(i.SetValue(std::string("42")), InvalidCastException);
  EXPECT_EQ(i.dataValue, DataConverter::GetString(std::int32_t{42}));  // nothing stored
  // Reading is just as strict: an integer is not converted to float.
  EXPECT_THROW(i.GetValue<float>(), InvalidCastException);

  auto& go = Engine::GameObject::Create("target");
  Variable g = Make(VariableType::GameObject, "");
  g.SetValue(&go);
  EXPECT_EQ(g.GetValue<Engine::GameObject*>(), &go);
  EXPECT_EQ(g.ValueType(), Engine::Reflection::TypeOf<Engine::GameObject>());
  // An empty value clears the reference to null, while a value of another type is refused below.
  g.SetValue(Engine::Reflection::Value());
  EXPECT_EQ(g.GetValue<Engine::GameObject*>(), nullptr);
  EXPECT_THROW(g.SetValue(std::int32_t{1}), InvalidCastException);

  // A kind the class does not support fails on reading and on writing alike, instead of giving a
  // default.
  Variable bad = Make(static_cast<VariableType>(99), "");
  EXPECT_THROW(bad.GetValue(), NotSupportedException);
  EXPECT_THROW(bad.SetValue(std::int32_t{1}), NotSupportedException);
}

TEST_F(InspectorObjectsTest, ListValuesAndLookupsByExactName) {
  LKVariables list;
  list.name = "flags";
  list.variableType = VariableType::Boolean;
  list.SetValue({Engine::Reflection::Value::From(true), Engine::Reflection::Value::From(false)});
  EXPECT_EQ(list.Size(), 2u);
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(list.GetValue<bool>(), (std::vector<bool>{true, false}));
  LKVariables assets;
  // Lists do not support this kind although the converter can read a single one. Even an empty
  // list is refused.
  assets.variableType = VariableType::AssetReference;
  EXPECT_THROW(assets.GetValue(), NotSupportedException);
  EXPECT_THROW(assets.SetValue({}), NotSupportedException);

  LKVariableses lists(std::vector<LKVariables>{list});
  EXPECT_EQ(lists.Get<bool>("flags").size(), 2u);
  // The lookup is case-sensitive, and a miss gives a null value instead of an exception.
  EXPECT_TRUE(lists.Get("Flags").IsNull());

  // The blanks around the name are deliberate test data: only a lookup with the same blanks finds
  // the entry.
  VariableArray values(std::vector<Variable>{Make(VariableType::Integer, "AQAAAA==", " speed ")});
  EXPECT_TRUE(values.Get("speed").IsNull());  // Get compares the stored name as it is
  EXPECT_EQ(values.Get<std::int32_t>(" speed "), 1);
  EXPECT_TRUE(VariableArray().Get("x").IsNull());
}

}  // namespace
}  // namespace Lumeko::Testing
