// The public conformance suite: no file crashes or hangs the reader, failures are only the library's
// own, and every y_ file gives the tree Python's json module gives (computed by conformance_expect.py).
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"
#include "Platform/Reflection/JsonText.h"
#include "tests/Support/Files/Files.h"

namespace {

using namespace Lumeko;
namespace fs = std::filesystem;

// Turns UTF-8 into UTF-16 units of four hex digits each, so trees are compared by character
// content and not by how a string was escaped.
std::string Hex16(const std::string& s) {
  std::string out;
  char buf[8];
  const char* p = s.data();
  const char* end = p + s.size();
  auto unit = [&](std::uint32_t u) {
    std::snprintf(buf, sizeof buf, "%04x", u);
    out += buf;
  };
  while (p < end) {
    std::uint32_t cp;
    // The returned byte count is what moves p on, so it must be at least 1 for the loop to end.
    p += Engine::Reflection::JsonText::DecodeUtf8(p, end, cp);
    if (cp >= 0x10000) {
      // Characters above 0xFFFF become a surrogate pair. U+1F600 leaves 0xF600 after the
      // subtraction; its top bits give d83d and its low ten bits de00.
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// The text must match what conformance_expect.py prints, character for character, so both have to
// change together. A leading letter keeps types apart: {"a":[1,true]} becomes {s0061;:[i1,t]}.
std::string Canon(const LKJsonObject& o) {
  char buf[32];
  switch (o.Kind()) {
    case LKJsonKind::Absent: return "ABSENT";
    case LKJsonKind::Null: return "n";
    case LKJsonKind::Bool: return *o.BoolValue() ? "t" : "f";
    case LKJsonKind::Integer: return "i" + std::to_string(*o.IntegerValue());
    case LKJsonKind::Float: {
      double d = *o.FloatValue();
      std::uint64_t bits;
      // Comparing the raw bits avoids rounding in decimal text and keeps 0.0 and -0.0 distinct.
      // 1.5 becomes d3ff8000000000000.
      std::memcpy(&bits, &d, sizeof bits);
      std::snprintf(buf, sizeof buf, "d%016llx", static_cast<unsigned long long>(bits));
      return buf;
    }
    case LKJsonKind::String: return "s" + Hex16(*o.StringPtr()) + ";";
    case LKJsonKind::List: {
      std::string s = "[";
      bool first = true;
      for (const auto& e : *o.AsList()) {
        s += (first ? "" : ",") + Canon(e);
        first = false;
      }
      return s + "]";
    }
    case LKJsonKind::Map: {
      std::string s = "{";
      bool first = true;
      // Members are written in stored order, so the order of keys is part of the comparison.
      for (const auto& e : *o.AsDictionary()) {
        s += (first ? "s" : ",s") + Hex16(e.key) + ";:" + Canon(e.value);
        first = false;
      }
      return s + "}";
    }
    default: return "?";
  }
}

fs::path Suite() {
  const char* shared = std::getenv("LUMEKO_SHARED_DIR");
  // Without the environment variable the path is relative to the working directory.
  return fs::path(shared ? shared : "../shared") / "data" / "json-conformance" / "test_parsing";
}

std::map<std::string, std::string> PythonTrees() {
  fs::path script = Tests::SourcePath("tests/GameEngine/Framework/Packages/LKJSON/Runtime/conformance_expect.py");
  std::map<std::string, std::string> out;
  std::istringstream lines(Tests::RunCommand("python3 '" + script.string() + "' '" + Suite().string() + "'").out);
  std::string line;
  while (std::getline(lines, line)) {
    // A line holds the file name, a tab and the tree. Lines without a tab are skipped, so a failed
    // script gives an empty map, which the test catches by its size.
    auto tab = line.find('\t');
    if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return out;
}

TEST(LKJsonConformance, EveryFileReadsSafelyAndYFilesMatchPython) {
  ASSERT_TRUE(fs::is_directory(Suite())) << Suite();
  auto expected = PythonTrees();
  ASSERT_GT(expected.size(), 50u) << "python3 gave no expectations";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(Suite())) {
    std::string name = entry.path().filename().string();
    std::string text = Tests::ReadFileText(entry.path());
    ++files;
    std::shared_ptr<LKJsonObject> tree;
    try {
      // Both readers run in one try block, so a failure of the plain one also clears the tree. An
      // exception of another type is not caught and fails the test.
      tree = LKJson::Deserialize(text);
      (void)LKJson::DeserializeWithoutWrapper(text);
    } catch (const LKJsonDeserializeException&) {
      tree = nullptr;
    }
    if (tree) {
      // Whatever was read writes out and reads back to the same text.
      std::string written = LKJson::Serialize(*tree);
      EXPECT_EQ(LKJson::Serialize(*LKJson::Deserialize(written)), written) << name;
    }
    auto it = expected.find(name);
    // Files without an expected tree are done here: they had only to be read or refused properly.
    if (it == expected.end()) continue;
    ASSERT_NE(tree, nullptr) << name;
    EXPECT_EQ(Canon(*tree), it->second) << name;
  }
  // Guards against passing on an almost empty folder.
  EXPECT_GT(files, 300);
}

}  // namespace
