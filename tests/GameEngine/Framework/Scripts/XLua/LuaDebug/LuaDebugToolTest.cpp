// The object lister called from scripts, and its rows for lists, null elements and failing reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameEngine/Framework/Scripts/XLua/LuaDebug/LuaDebugTool.h"
#include "tests/Support/Surface/SampleTypes.h"
#include "tests/Support/Surface/SurfaceFixture.h"

namespace {

using Lumeko::Framework::LuaDebug::LuaDebugTool;
using Lumeko::Framework::LuaDebug::LuaValueInfo;
using SurfaceSamples::Sample;
namespace R = Engine::Reflection;

std::string Rows(const std::vector<LuaValueInfo>& rows) {
  std::string out;
  for (auto& r : rows) out += r.name + "=" + r.valueStr + "|" + r.valueType + "|" + (r.isValue ? "1" : "0") + ";";
  return out;
}

class LuaDebug : public Lumeko::Testing::SurfaceFixture {
 protected:
  void SetUp() override {
    SurfaceFixture::SetUp();
    SurfaceSamples::RegisterSampleBindings();
  }
};

TEST_F(LuaDebug, SampleObjectRowsFromAScript) {
  auto rows = env->DoString(R"(
    local list = CS.Lumeko.Framework.LuaDebug.LuaDebugTool.getUserDataInfo(CS.Lumeko.Test.Sample())
    local out = {}
    for i = 0, list.Count - 1 do
      local r = list[i]
      out[#out + 1] = r.name .. "=" .. r.valueStr .. "|" .. r.valueType .. "|" .. (r.isValue and "1" or "0")
    end
    return table.concat(out, ";") .. ";"
  )")[0].As<std::string>();
  // Properties first (a raising getter gives a Null row and the listing goes on), then fields.
  EXPECT_EQ(rows,
            "Label=sample|System.String|0;"
            "Broken=Null| |0;"
            "Mood=Busy|SurfaceSamples.Mood|0;"
            "Where=Engine.Vector2|Engine.Vector2|1;"
            "count=3|System.Int32|0;"
            "child=Null| |0;");
}

TEST_F(LuaDebug, ListsGiveOneRowPerElement) {
  struct Case {
    const char* what;
    R::Value list;
    const char* expect;
  };
  std::vector<std::shared_ptr<Sample>> withNull{std::make_shared<Sample>(5), nullptr};
  const Case cases[] = {
      {"texts", R::Value::From(std::vector<std::string>{"a", "b", "c"}),
       "[0]=a|System.String|0;[1]=b|System.String|0;[2]=c|System.String|0;"},
      {"empty", R::Value::From(std::vector<int>{}), ""},
      // A null element is listed, not a failure.
      {"null element", R::Value::From(withNull), "[0]=Lumeko.Test.Sample|Lumeko.Test.Sample|1;[1]=Null| |0;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Rows(LuaDebugTool::getUserDataInfo(c.list)), c.expect) << c.what;
  // A generic type that is no indexable list still fails.
  EXPECT_THROW(LuaDebugTool::getUserDataInfo(R::Value::From(std::map<std::string, int>{{"k", 1}})),
               std::invalid_argument);
}

}  // namespace
