// Properties grammar, typed getters, arrays, subsets and layering of the configuration store.
#include <gtest/gtest.h>

#include "GameEngine/Modules/Internal/Configuration/AlreadyExistsException.h"
#include "GameEngine/Modules/Internal/Configuration/CompositeConfiguration.h"
#include "GameEngine/Modules/Internal/Configuration/PropertiesConfiguration.h"
#include "GameEngine/Modules/Internal/Configuration/SubsetConfiguration.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Text/FormatException.h"

using namespace Lumeko::Modules::Configurations;
using Engine::Text::FormatException;

namespace {

// Feeds short property texts to the configuration stores and checks what comes back through
// getters, subsets and composites. Loading only splits lines into pairs; conversion happens on
// reading, so an ill-typed value loads without complaint and fails at its getter. Subsets write
// through to their root, while a composite searches its layers from the newest down, with its
// memory layer on top. Tests that provoke many failed conversions hold a QuietLog, whose
// destructor resets the sink even when an assertion leaves the test early.
struct QuietLog {
  QuietLog() { Engine::Debug::SetSink([](const Engine::LogEntry&) {}); }
  ~QuietLog() { Engine::Debug::SetSink(nullptr); }
};

// Shared ownership lets a test hand the same store to a composite and later compare the pointer it
// gets back.
std::shared_ptr<PropertiesConfiguration> Props(std::string_view text) {
  return std::make_shared<PropertiesConfiguration>(text);
}

}  // namespace

TEST(PropertiesGrammar, AcceptedLines) {
  // The text mixes all three line ends, including a bare \r after the first pair. The line is
  // split at its first =, and both sides are trimmed, so "  key = a=b  " gives key and a=b.
  // Neither // nor # starts a comment inside a value, which keeps the url whole. The last line
  // needs no line end.
  auto p = Props("# comment\r\n\n// also a comment\n  key = a=b  \rurl=http://x/#frag\r\n\t\nlast=1");
  EXPECT_EQ(p->GetKeys(), (std::vector<std::string>{"key", "url", "last"}));
  EXPECT_EQ(p->GetString("key"), "a=b");
  EXPECT_EQ(p->GetString("url"), "http://x/#frag");
  EXPECT_EQ(p->GetInt("last"), 1);
}

TEST(PropertiesGrammar, BadLinesStopLoadingAndKeepEarlierPairs) {
  struct Case {
    const char* text;
    const char* message;
    bool duplicate;
  };
  // Each text has a good pair before and after the bad line, so finding just the key a afterwards
  // proves both that loading stopped and that nothing was rolled back. The message quotes the
  // trimmed line: " a = 2 " is reported as "a = 2", and its trimmed key collides with the first a.
  const Case cases[] = {
      {"a=1\nkey=\nb=2", "This line is not formatted correctly.line:key=", false},
      {"a=1\n=value\nb=2", "This line is not formatted correctly.line:=value", false},
      {"a=1\nno separator\nb=2", "This line is not formatted correctly.line:no separator", false},
      {"a=1\n a = 2 \nb=2", "This key already exists.line:a = 2", true},
  };
  for (const auto& c : cases) {
    // Load is called on an existing object because a constructor that throws would leave no store
    // to inspect.
    PropertiesConfiguration p;
    try {
      p.Load(c.text);
      ADD_FAILURE() << c.text;
    } catch (const AlreadyExistsException& e) {
      EXPECT_TRUE(c.duplicate) << c.text;
      EXPECT_STREQ(e.what(), c.message);
    } catch (const FormatException& e) {
      EXPECT_FALSE(c.duplicate) << c.text;
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(p.GetKeys(), std::vector<std::string>{"a"}) << c.text;
  }
}

TEST(TypedGetters, ConversionsAndDefaults) {
  QuietLog quiet;
  auto p = Props("y1=Yes\ny2= TRUE\nn=no\nmaybe=maybe\nnum=42\nneg=-7\nbig=99999999999\nabc=abc\nf=1.5\nv2=(1.5, 2)\n"
                 "v3=1,2,3\nrect=(0,1,2,3)\ncolor=#ff000080\nname=red\nver=2.1.3\nwhen=2024-02-29 13:45:00\nbadver=1.x");
  EXPECT_EQ(p->GetDateTime("when").ToString(), "2024-02-29 13:45:00");
  EXPECT_THROW(p->GetVersion("badver"), FormatException);
  EXPECT_TRUE(p->GetBoolean("y1"));
  EXPECT_TRUE(p->GetBoolean("y2"));
  EXPECT_FALSE(p->GetBoolean("n"));
  EXPECT_THROW(p->GetBoolean("maybe"), FormatException);
  EXPECT_EQ(p->GetInt("num"), 42);
  EXPECT_EQ(p->GetShort("neg"), -7);
  // 99999999999 is above the int limit of 2147483647 but fits a 64-bit long, so the same text
  // succeeds here and fails as an int.
  EXPECT_EQ(p->GetLong("big"), 99999999999LL);
  EXPECT_THROW(p->GetInt("big"), FormatException);  // overflow becomes the conversion failure
  EXPECT_EQ(p->GetInt("missing", 7), 7);
  EXPECT_EQ(p->GetInt("missing"), 0);
  EXPECT_THROW(p->GetInt("abc", 7), FormatException);  // a default never hides a bad value
  EXPECT_FLOAT_EQ(p->GetFloat("f"), 1.5f);
  EXPECT_EQ(p->GetString("missing"), std::nullopt);
  EXPECT_EQ(p->GetProperty<Engine::Vector2>("v2", {}), Engine::Vector2(1.5f, 2));
  // The number of components must match: 1,2,3 is refused as a Vector2 instead of dropping the 3.
  // The parentheses are optional, as v2 has them and v3 does not.
  EXPECT_THROW(p->GetProperty<Engine::Vector2>("v3", {}), FormatException);
  EXPECT_EQ(p->GetProperty<Engine::Vector3>("v3", {}), Engine::Vector3(1, 2, 3));
  EXPECT_EQ(p->GetProperty<Engine::Rect>("rect", {}), Engine::Rect(0, 1, 2, 3));
  auto c = p->GetProperty<Engine::Color>("color", {});
  EXPECT_FLOAT_EQ(c.r, 1);
  // The last hex pair is alpha: 80 is 128, so the value is 128/255, about 0.502.
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(p->GetProperty<Engine::Color>("name", {}), Engine::Color(1, 0, 0, 1));
  EXPECT_EQ(p->GetVersion("ver").ToString(), "2.1.3");
  // Without a default from the caller, a missing version reads as 1.0.0 and not as an empty
  // version.
  EXPECT_EQ(p->GetVersion("missing").ToString(), "1.0.0");
  EXPECT_EQ(p->GetDateTime("missing").Ticks(), 0);
}

TEST(TypedGetters, FailureMessages) {
  QuietLog quiet;
  auto p = Props("v=(1,2,3)");
  try {
    p->GetProperty<Engine::Vector2>("v", {});
    FAIL();
  } catch (const FormatException& e) {
    EXPECT_STREQ(e.what(), "This value \"(1,2,3)\" cannot be converted to the type \"Vector2\"");
  }
  // A type without a converter fails with a different exception than a text that does not fit a
  // known type, though the wording is the same. The message carries the bare type name, even for
  // this local struct.
  struct Unknown {};
  try {
    p->GetProperty<Unknown>("v", {});
    FAIL();
  } catch (const Engine::NotSupportedException& e) {
    EXPECT_STREQ(e.what(), "This value \"(1,2,3)\" cannot be converted to the type \"Unknown\"");
  }
}

TEST(Arrays, CommaListsAndBracketedLists) {
  QuietLog quiet;
  auto p = Props("plain=a, b\nmods=[\"Main\", \"Common\"]\nempty=[]\nblank=[   ]\nshort=[\"a\", b]\nnums=1,2,3");
  // The plain list is split at commas without trimming the elements, so the second one keeps its
  // space.
  EXPECT_EQ(p->GetArray<std::string>("plain"), (std::vector<std::string>{"a", " b"}));
  EXPECT_EQ(p->GetArray<int>("nums"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p->GetCocosArray<std::string>("mods"), (std::vector<std::string>{"Main", "Common"}));
  // An empty list is a value of its own: the default is used for a missing key, as in the last
  // check, and not for [].
  EXPECT_TRUE(p->GetCocosArray<std::string>("empty", {"default"}).empty());
  EXPECT_TRUE(p->GetCocosArray<std::string>("blank").empty());
  // The bare b fails the whole read; the caller does not get a shorter list with just "a".
  EXPECT_THROW(p->GetCocosArray<std::string>("short"), FormatException);
  EXPECT_EQ(p->GetCocosArray<std::string>("missing", {"d"}), std::vector<std::string>{"d"});
}

TEST(Subsets, ViewTheRootWithJoinedPrefixes) {
  auto p = Props("application.logLevel=2\napplication.ui.scale=3\napplication=x\nother.k=1");
  auto app = p->Subset("application");
  EXPECT_EQ(app->GetInt("logLevel"), 2);
  // The prefix is joined with a dot, so the key "application" itself lies outside the subset. Keys
  // come back relative to the prefix.
  EXPECT_EQ(app->GetKeys(), (std::vector<std::string>{"logLevel", "ui.scale"}));
  auto ui = app->Subset("ui");
  EXPECT_EQ(ui->GetInt("scale"), 3);
  // A nested subset adds up its prefixes: added under ui under application is stored in the root
  // as application.ui.added.
  ui->SetProperty("added", std::string("5"));
  EXPECT_EQ(p->GetInt("application.ui.added"), 5);
  // Clearing a subset removes just the root's keys under its prefix, here logLevel, ui.scale and
  // ui.added.
  app->Clear();
  EXPECT_EQ(p->GetKeys(), (std::vector<std::string>{"application", "other.k"}));
  EXPECT_THROW(p->Subset(""), Engine::ArgumentException);
  try {
    // The check above has already shown that this call throws, so the try block needs no failure
    // branch of its own.
    p->Subset("");
  } catch (const Engine::ArgumentException& e) {
    EXPECT_STREQ(e.what(), "the prefix is null or empty");
    EXPECT_EQ(e.ParamName(), "prefix");
  }
}

TEST(Composite, LayeringOrder) {
  auto base = Props("k=base\nonlyBase=1\nshared=base");
  auto over = Props("k=override\nshared=over");
  CompositeConfiguration c({base});
  c.AddConfiguration(over);
  c.AddConfiguration(over);  // already present: ignored
  // The three are the built-in memory layer, base and over; adding over twice counts once.
  EXPECT_EQ(c.getNumberOfConfigurations(), 3);
  EXPECT_EQ(c.GetString("k"), "override");
  EXPECT_EQ(c.GetString("onlyBase"), "1");
  // Writes go to the memory layer, which is searched first, so they hide the value in over without
  // changing that store.
  c.SetProperty("k", std::string("memory"));
  EXPECT_EQ(c.GetString("k"), "memory");
  // Keys are listed from the top layer down, each at its first appearance: k from memory, shared
  // from over, onlyBase from base.
  EXPECT_EQ(c.GetKeys(), (std::vector<std::string>{"k", "shared", "onlyBase"}));
  EXPECT_EQ(c.GetFirstConfiguration("shared"), over);
  // Removing the memory layer reports success, yet the count stays at 3.
  EXPECT_TRUE(c.RemoveConfiguration(c.getMemoryConfiguration()));
  EXPECT_EQ(c.getNumberOfConfigurations(), 3);
  EXPECT_EQ(c.GetConfiguration(9), nullptr);
  c.Clear();
  EXPECT_EQ(c.getNumberOfConfigurations(), 1);
  EXPECT_TRUE(c.IsEmpty());
}

TEST(Stores, AddTwiceAndTextForm) {
  auto m = std::make_shared<MemoryConfiguration>();
  m->AddProperty("a", std::string("1"));
  // AddProperty refuses an existing key and leaves its value alone, as the text form below still
  // shows a = 1. SetProperty is the call that may overwrite.
  EXPECT_THROW(m->AddProperty("a", std::string("2")), AlreadyExistsException);
  m->SetProperty("b", 2);
  EXPECT_EQ(m->ToString(), "MemoryConfiguration{ \r\n  a = 1\r\n  b = 2\r\n}");
  EXPECT_TRUE(m->RemoveProperty("a"));
  EXPECT_FALSE(m->RemoveProperty("a"));
  EXPECT_EQ(m->GetInt("b"), 2);
}

TEST(Stores, FormattedString) {
  auto p = Props("msg=hello {0}, {1}");
  EXPECT_EQ(p->GetFormattedString("msg", {"a", 3}), "hello a, 3");
  EXPECT_EQ(p->GetFormattedString("missing", {}), std::nullopt);
  // The text refers to {1} but gets one argument; the gap is an error and is not left blank.
  EXPECT_THROW(p->GetFormattedString("msg", {"only one"}), FormatException);
}

TEST(Stores, FormatAlignmentIsBounded) {
  struct Case {
    const char* text;
    std::size_t length;  // of the result; 0: FormatException
  } cases[] = {
      {"{0,5}", 5},
      {"{0,-5}", 5},
      {"{0,999999}", 999999},  // the largest alignment still served
      {"{0,-999999}", 999999},
      {"{0,1000000}", 0},
      {"{0,-1000000}", 0},
      {"{0,2147483647}", 0},   // would build a 2 GiB text
      {"{0,-2147483648}", 0},  // its magnitude overflows an int
      {"{0,99999999999}", 0},  // no int at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto p = Props(std::string("msg=") + c.text);
    // The text is nothing but the placeholder and the argument is one character, so the result is
    // exactly as long as the alignment's magnitude.
    if (c.length) EXPECT_EQ(p->GetFormattedString("msg", {"x"})->size(), c.length);
    else EXPECT_THROW(p->GetFormattedString("msg", {"x"}), FormatException);
  }
  // The bar shows where the field ends: a width of 4 is three spaces and the x, with the spaces in
  // front for a positive alignment and behind for a negative one.
  auto p = Props("right={0,4}|\nleft={0,-4}|");
  EXPECT_EQ(p->GetFormattedString("right", {"x"}), "   x|");
  EXPECT_EQ(p->GetFormattedString("left", {"x"}), "x   |");
}
