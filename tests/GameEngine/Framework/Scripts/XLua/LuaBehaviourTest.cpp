// Scripted components: lifecycle order, re-running, shared class tables, inspector values in the
// instance environment, failures, lookups by name and per-object data.
#include <gmock/gmock.h>

#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/DataConverter.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/LuaBehaviour.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Transform.h"
#include "tests/GameEngine/Framework/Scripts/XLua/LuaRuntimeFixture.h"

namespace Lumeko::Testing {
namespace {

using ::testing::ElementsAre;
using Framework::XLuas::DataConverter;
using Framework::XLuas::GameObjectExtension;
using Framework::XLuas::LKVariables;
using Framework::XLuas::LuaBehaviour;
using Framework::XLuas::ScriptReference;
using Framework::XLuas::Variable;
using Framework::XLuas::VariableType;

// Fixture for scripted components. Tests build inactive objects with Make, activate them to run
// the script, and compare the calls the test modules record in the trace kept by the base fixture.
class LuaBehaviourTest : public LuaRuntimeFixture {
 protected:
  void SetUp() override {
    LuaRuntimeFixture::SetUp();
    // Brings the manager up before the trace is cleared, so entries recorded during startup cannot
    // appear in a test's expected list.
    XLuaManager::Instance();
    ClearTrace();
  }
  // An inactive object with a component on `module` whose "tag" is `tag`; activate it to run it.
  LuaBehaviour& Make(const std::string& module, const std::string& tag, Engine::GameObject** out = nullptr) {
    auto& go = Engine::GameObject::Create("obj-" + tag);
    // Must come before AddComponent: a component added to an active object wakes at once, before
    // its script and variables are assigned.
    go.SetActive(false);
    auto& c = go.AddComponent<LuaBehaviour>();
    c.script = std::make_shared<ScriptReference>(module, "@" + module);
    Variable v;
    v.name = "tag";
    v.variableType = VariableType::String;
    // Values travel as encoded text. The argument's C++ type selects the conversion, so it has to
    // agree with variableType above.
    v.dataValue = DataConverter::GetString(std::string(tag));
    c.variables = Framework::XLuas::VariableArray(std::vector<Variable>{v});
    if (out) *out = &go;
    return c;
  }
  Engine::Lua::LuaEnv& Env() { return *XLuaManager::Instance()->LuaEnvInstance(); }
};

// The first activation gives newWith, awake and onEnable, and start follows by the end of the
// frame. Switching off and on again repeats only onDisable and onEnable. Destroying an active
// object ends with onDisable and then onDestroy.
TEST_F(LuaBehaviourTest, LifecycleRunsInEngineOrder) {
  Engine::GameObject* go = nullptr;
  Make("MainGame.Widget", "a", &go);
  go->SetActive(true);
  Frames(1);
  go->SetActive(false);
  go->SetActive(true);
  Engine::Object::Destroy(go);
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("newWith:a", "awake:a", "onEnable:a", "start:a", "onDisable:a", "onEnable:a",
                                   "onDisable:a", "onDestroy:a"));
}

// The whole exchange happens inside the ReSetLua call: the trace is compared before another frame
// runs, and it already holds the old script's ending and the new script's start.
TEST_F(LuaBehaviourTest, ReSetLuaOnAnActiveObjectRunsTheOldEndAndTheNewStart) {
  Engine::GameObject* go = nullptr;
  auto& c = Make("MainGame.Widget", "a", &go);
  go->SetActive(true);
  Frames(1);
  ClearTrace();
  c.ReSetLua("MainGame.Other");
  EXPECT_THAT(Trace(), ElementsAre("onDisable:a", "onDestroy:a", "other:awake", "other:onEnable", "other:start"));
  ClearTrace();
  Frames(1);  // the engine's own start finds the step done
  EXPECT_TRUE(Trace().empty());
}

// The old script's onDisable ran when the object was switched off, before the trace was cleared,
// so only onDestroy remains for it. The new script wakes at once but holds back onEnable and
// start. Both then run within SetActive(true), with no frame in between.
TEST_F(LuaBehaviourTest, ReSetLuaOnAnInactiveObjectLeavesEnableAndStartToTheNextEnable) {
  Engine::GameObject* go = nullptr;
  auto& c = Make("MainGame.Widget", "a", &go);
  go->SetActive(true);
  Frames(1);
  go->SetActive(false);
  ClearTrace();
  c.ReSetLua("MainGame.Other");
  EXPECT_THAT(Trace(), ElementsAre("onDestroy:a", "other:awake"));
  go->SetActive(true);
  EXPECT_THAT(Trace(), ElementsAre("onDestroy:a", "other:awake", "other:onEnable", "other:start"));
}

TEST_F(LuaBehaviourTest, AComponentAddedAtRunTimeRunsThroughReSetLua) {
  auto& go = Engine::GameObject::Create("runtime");
  auto& c = go.AddComponent<LuaBehaviour>();  // created and enabled with no script: inert
  // A component without a script still counts as awake, unlike one whose script failed to
  // initialise. The nil table is what tells that it has no script yet.
  EXPECT_TRUE(c.isAwake);
  EXPECT_TRUE(c.GetLuaTable().IsNil());
  c.ReSetLua("MainGame.Other");
  Frames(1);
  // The frame after ReSetLua adds no second start.
  EXPECT_THAT(Trace(), ElementsAre("other:awake", "other:onEnable", "other:start"));
}

// Covers both script sources. A module is loaded once and its class table is shared, while a text
// chunk is run again for each component. In both cases every component gets an environment of its
// own.
TEST_F(LuaBehaviourTest, ComponentsOfOneModuleShareTheClassTableButNotTheEnvironment) {
  Engine::GameObject *a = nullptr, *b = nullptr;
  auto& ca = Make("MainGame.Widget", "a", &a);
  auto& cb = Make("MainGame.Widget", "b", &b);
  a->SetActive(true);
  b->SetActive(true);
  EXPECT_EQ(ca.metatable.Pointer(), cb.metatable.Pointer());
  EXPECT_NE(ca.GetLuaTable().Pointer(), cb.GetLuaTable().Pointer());
  // The counter lives on the class table, so the value read through the first component includes
  // the second one.
  EXPECT_EQ(ca.metatable.Get<int>("instances"), 2);
  // The last dot of the module name is taken as the start of an extension, so "MainGame.Widget"
  // loses ".Widget" here, while path keeps the full text.
  EXPECT_EQ(ca.GetLuaTable().Get<std::string>("name"), "MainGame");  // the file name without extension
  EXPECT_EQ(ca.GetLuaTable().Get<std::string>("path"), "MainGame.Widget");
  EXPECT_EQ(ca.GetLuaTable().Get<Engine::GameObject*>("gameObject"), a);
  EXPECT_EQ(ca.GetLuaTable().Get<LuaBehaviour*>("monoBehaviour"), &ca);
  // Lookups fall through to the globals.
  EXPECT_EQ(ca.GetLuaTable().Get<Engine::Lua::LuaTable>("GameBase").Pointer(),
            Env().Global().Get<Engine::Lua::LuaTable>("GameBase").Pointer());

  // A text chunk runs afresh for each component, with the instance environment as its globals.
  auto text = std::make_shared<Engine::Assets::TextAsset>(
      "Counter", "ran = (ran or 0) + 1 counterRuns = (counterRuns or 0) + 1 return { newWith = function() end }");
  // The chunk adds one to ran on each run. Were the environment shared, the second pass would read
  // 2, so a value of 1 both times shows a fresh one.
  for (int i = 0; i < 2; ++i) {
    auto& go = Engine::GameObject::Create("text");
    go.SetActive(false);
    auto& c = go.AddComponent<LuaBehaviour>();
    c.script = std::make_shared<ScriptReference>(text, "@Counter");
    go.SetActive(true);
    EXPECT_EQ(c.GetLuaTable().Get<int>("ran"), 1);
  }
  // The chunk's plain assignments stayed in the instance environments and did not leak into the
  // globals.
  EXPECT_TRUE(Env().Global().Get<Engine::Lua::LuaValue>("ran").IsNil());
}

TEST_F(LuaBehaviourTest, InspectorValuesAreInTheEnvironmentBeforeNewWith) {
  Engine::GameObject* go = nullptr;
  auto& c = Make("MainGame.Widget", "a", &go);
  auto add = [&](std::string name, VariableType kind, std::string data) {
    Variable v;
    v.name = std::move(name);
    v.variableType = kind;
    v.dataValue = std::move(data);
    // Appends to the array Make created, so the "tag" entry stays in front and the widget still
    // finds it.
    c.variables->variables->push_back(v);
  };
  // The padded name has to arrive trimmed, as it is read back below as "speed" with the value 1.
  add(" speed ", VariableType::Integer, "AQAAAA==");
  // A name of blanks only must not stop the entries after it: flag and target are still expected
  // in the environment.
  add("   ", VariableType::Integer, "AQAAAA==");
  add("flag", VariableType::Boolean, "AQ==");
  add("flag", VariableType::Boolean, "AA==");  // a repeated name keeps the last value
  Variable target;
  target.name = "target";
  target.variableType = VariableType::GameObject;
  // An object reference travels in objectValue as a handle and not as encoded text in dataValue.
  target.objectValue = Engine::Handle<Engine::Object>(go);
  c.variables->variables->push_back(target);
  LKVariables list;
  list.name = "scores";
  list.variableType = VariableType::Integer;
  // A list encodes each element separately. The explicit std::int32_t selects the integer
  // conversion that matches the list's variableType.
  list.dataValues = {DataConverter::GetString(std::int32_t{7}), DataConverter::GetString(std::int32_t{9})};
  c.lkVariableses = Framework::XLuas::LKVariableses(std::vector<LKVariables>{list});
  // Activation comes last because the script starts here, and values added later would miss its
  // initialisation.
  go->SetActive(true);

  auto env = c.GetLuaTable();
  EXPECT_EQ(env.Get<int>("speed"), 1);
  EXPECT_EQ(env.Get<int>("seenBeforeNew"), 1);
  EXPECT_FALSE(env.Get<bool>("flag"));
  EXPECT_EQ(env.Get<Engine::GameObject*>("target"), go);
  auto scores = env.Get<Engine::Lua::LuaValue>("scores");
  EXPECT_EQ(scores.Type(), LUA_TUSERDATA);  // a host array, not a script table
  EXPECT_EQ(scores.As<std::vector<int>>(), (std::vector<int>{7, 9}));
}

// Each module fails in a different way, yet the outcome must be the same: exactly one logged
// exception containing the given text, no awake flag, no stored awake function and no lifecycle
// call in the trace.
TEST_F(LuaBehaviourTest, AFailingInitialisationReachesTheEngineLogAndLeavesTheComponentInert) {
  struct Case {
    const char* module;
    const char* logged;
  };
  const Case cases[] = {
      {"MainGame.TwoResults", "errorMainGame.TwoResults"},
      {"MainGame.Nowhere", "MainGame.Nowhere"},
      {"MainGame.NoNew", "newWith"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.module);
    // Log and trace are emptied for each case, so the count of one cannot include the previous
    // case's exception or its object's ending.
    ClearLog();
    ClearTrace();
    Engine::GameObject* go = nullptr;
    auto& comp = Make(c.module, "x", &go);
    go->SetActive(true);
    Frames(1);
    EXPECT_EQ(CountLog(Engine::LogType::Exception, c.logged), 1u);
    EXPECT_FALSE(comp.isAwake);
    EXPECT_TRUE(comp.onAwake.IsNil());
    EXPECT_TRUE(Trace().empty());
    Engine::Object::Destroy(go);
    Frames(1);
  }
}

TEST_F(LuaBehaviourTest, ATextChunkCompiledOnceRunsAsIfLoadedAfresh) {
  // Functions made by one component's run keep reading that component's environment, whatever ran later.
  auto text = std::make_shared<Engine::Assets::TextAsset>(
      "Who", "local C = {} function C.newWith() end function C.who() return who end return C");
  std::vector<LuaBehaviour*> made;
  for (const char* who : {"a", "b", "c"}) {
    auto& go = Engine::GameObject::Create(who);
    go.SetActive(false);
    auto& c = go.AddComponent<LuaBehaviour>();
    c.script = std::make_shared<ScriptReference>(text, "@Who");
    Variable v;
    v.name = "who";
    v.variableType = VariableType::String;
    v.dataValue = DataConverter::GetString(std::string(who));
    c.variables = Framework::XLuas::VariableArray(std::vector<Variable>{v});
    go.SetActive(true);
    made.push_back(&c);
  }
  // The source is compiled once but run for each component, so each run builds a new class table.
  EXPECT_NE(made[0]->metatable.Pointer(), made[1]->metatable.Pointer());
  // All three components exist before the first check. The first must still answer "a" although
  // the runs for "b" and "c" came later.
  for (std::size_t i = 0; i < made.size(); ++i)
    EXPECT_EQ(made[i]->metatable.Get<Engine::Lua::LuaFunction>("who").Call<std::string>(), std::string(1, "abc"[i]));

  // Straight on the environment: a run nested in a run of the same chunk, failures, compile errors.
  auto& env = Env();
  // The chunk reads who before and after a possible nested run. If running the cached chunk again
  // replaced the environment of the run in progress, after would differ from before in the outer
  // result.
  const std::string chunk =
      "local r = {before = who} if who == 'outer' then spawn() end "
      "if who == 'bad' then error('boom') end "
      "r.after = who r.get = function() return who end return r";
  // A metatable whose __index is the global table. Each environment holds only its own who and
  // finds spawn and error through this fallback.
  auto globals = env.NewTable();
  globals.Set("__index", env.Global());
  auto envWith = [&](const char* who) {
    auto t = env.NewTable();
    t.SetMetaTable(globals);
    t.Set("who", who);
    return t;
  };
  Engine::Lua::LuaTable inner;
  // The outer run calls this halfway through, which starts the same cached chunk again while its
  // first run is still active.
  env.Global().Set("spawn", std::function<void()>([&] {
    inner = env.DoCachedString(chunk, "@Cell", envWith("inner")).at(0).As<Engine::Lua::LuaTable>();
  }));
  auto outer = env.DoCachedString(chunk, "@Cell", envWith("outer")).at(0).As<Engine::Lua::LuaTable>();
  EXPECT_EQ(outer.Get<std::string>("after"), "outer");
  EXPECT_EQ(inner.Get<std::string>("before"), "inner");
  try {
    env.DoCachedString(chunk, "@Cell", envWith("bad"));
    ADD_FAILURE() << "the run should fail";
  } catch (const Engine::Lua::LuaException& e) {
    // The chunk name "@Cell" is reported without its marker. The line is 1 because the joined
    // literals contain no line break.
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Cell:1: boom"));
    EXPECT_THAT(e.StackTrace(), ::testing::HasSubstr("in main chunk"));
  }
  // A run after the failed one must see its own environment, and the functions made by the earlier
  // runs must keep theirs.
  auto later = env.DoCachedString(chunk, "@Cell", envWith("later")).at(0).As<Engine::Lua::LuaTable>();
  EXPECT_EQ(later.Get<Engine::Lua::LuaFunction>("get").Call<std::string>(), "later");
  EXPECT_EQ(outer.Get<Engine::Lua::LuaFunction>("get").Call<std::string>(), "outer");
  EXPECT_EQ(inner.Get<Engine::Lua::LuaFunction>("get").Call<std::string>(), "inner");
  // Without an environment the chunk runs on the globals.
  EXPECT_EQ(env.DoCachedString("cachedRuns = (cachedRuns or 0) + 1 return cachedRuns", "@Count").at(0).As<int>(), 1);
  // The same text runs again rather than returning its first result: the global counter goes from
  // 1 to 2.
  EXPECT_EQ(env.DoCachedString("cachedRuns = (cachedRuns or 0) + 1 return cachedRuns", "@Count").at(0).As<int>(), 2);
  // The second attempt must raise as well, so a failed compile may not leave behind an entry that
  // later counts as usable.
  for (int i = 0; i < 2; ++i) EXPECT_THROW(env.DoCachedString("return +", "@Broken"), Engine::Lua::LuaException);
}

// The chunk itself installs __newindex, so the inspector values have to be written after the chunk
// has run and by ordinary assignment. With "speed" the handler stores the value and adds
// stored_speed. With "bad" it raises, and the component's initialisation fails.
TEST_F(LuaBehaviourTest, InspectorValuesAndLifecycleFunctionsGoThroughTheScriptsMetamethods) {
  // The chunk gives its environment a __newindex and its class table an __index base; one class raises.
  auto text = std::make_shared<Engine::Assets::TextAsset>(
      "Meta",
      "setmetatable(_ENV, {__index = _G, __newindex = function(t, k, v) "
      "  if k == 'bad' then error('no bad') end rawset(t, k, v) rawset(t, 'stored_' .. k, true) end}) "
      "local Base = {start = function(env) env.started = true end} "
      "return setmetatable({newWith = function() end}, {__index = Base})");
  struct Case {
    const char* name;
    bool fails;
  };
  for (const Case& k : {Case{"speed", false}, Case{"bad", true}}) {
    SCOPED_TRACE(k.name);
    ClearLog();
    auto& go = Engine::GameObject::Create("meta");
    go.SetActive(false);
    auto& c = go.AddComponent<LuaBehaviour>();
    c.script = std::make_shared<ScriptReference>(text, "@Meta");
    Variable v;
    v.name = k.name;
    v.variableType = VariableType::Integer;
    v.dataValue = DataConverter::GetString(std::int32_t{4});
    c.variables = Framework::XLuas::VariableArray(std::vector<Variable>{v});
    go.SetActive(true);
    // The script's start sets the started mark checked below, so a frame has to pass first.
    Frames(1);
    if (k.fails) {
      EXPECT_EQ(CountLog(Engine::LogType::Exception, "no bad"), 1u);
      EXPECT_FALSE(c.isAwake);
      continue;
    }
    auto env = c.GetLuaTable();
    EXPECT_EQ(env.Get<int>("speed"), 4);
    // Only the __newindex handler sets this mark. A raw write would store speed but leave it out.
    EXPECT_TRUE(env.Get<bool>("stored_speed"));
    EXPECT_TRUE(env.Get<bool>("started"));  // found through the class table's __index
  }
}

TEST_F(LuaBehaviourTest, LookupsFindEnvironmentsByFileNameOrModuleName) {
  auto& root = Engine::GameObject::Create("root");
  auto& child = Engine::GameObject::Create("child");
  child.transform()->SetParent(root.transform(), false);
  auto add = [](Engine::GameObject& go, const std::string& module, const std::string& path) -> LuaBehaviour& {
    auto& c = go.AddComponent<LuaBehaviour>();
    c.ReSetLua(module);
    // Set after the script has run, so the file name and the module name differ: the root
    // component answers to both "Panel" and "MainGame.Widget".
    c.script->SetPath(path);
    return c;
  };
  auto& w = add(root, "MainGame.Widget", "Scripts/Panel.lua");
  auto& o = add(child, "MainGame.Other", "Scripts/Other.lua");
  EXPECT_EQ(GameObjectExtension::GetLuaTable(root).Pointer(), w.GetLuaTable().Pointer());
  EXPECT_EQ(GameObjectExtension::GetLuaTable(root, "Panel").Pointer(), w.GetLuaTable().Pointer());
  EXPECT_EQ(GameObjectExtension::GetLuaTable(root, "MainGame.Widget").Pointer(), w.GetLuaTable().Pointer());
  EXPECT_TRUE(GameObjectExtension::GetLuaTable(root, "Nothing").IsNil());
  EXPECT_TRUE(GameObjectExtension::GetLuaTables(root, "Nothing").empty());
  EXPECT_EQ(GameObjectExtension::GetLuaTableInChildren(root, "Other").Pointer(), o.GetLuaTable().Pointer());
  // The search includes the object it starts from, so both the root's and the child's tables are
  // returned.
  EXPECT_EQ(GameObjectExtension::GetLuaTablesInChildren(root).size(), 2u);
  EXPECT_EQ(GameObjectExtension::GetLuaTableInParent(child, "Panel").Pointer(), w.GetLuaTable().Pointer());
  child.SetActive(false);
  // Inactive children are skipped unless the last argument asks for them, as the next line does.
  EXPECT_TRUE(GameObjectExtension::GetLuaTableInChildren(root, "Other").IsNil());
  EXPECT_FALSE(GameObjectExtension::GetLuaTableInChildren(root, "Other", true).IsNil());
}

TEST_F(LuaBehaviourTest, PerObjectDataLivesUntilDeletedOrDisposed) {
  auto& a = Engine::GameObject::Create("a");
  auto t1 = GameObjectExtension::GetLuaData(a);
  EXPECT_EQ(GameObjectExtension::GetLuaData(a).Pointer(), t1.Pointer());
  EXPECT_TRUE(GameObjectExtension::HasLuaData(a));
  GameObjectExtension::DeleteLuaData(a);
  EXPECT_FALSE(GameObjectExtension::HasLuaData(a));
  // Asking again after deletion creates a new table. It also puts an entry for this object back,
  // which the counts below include.
  EXPECT_NE(GameObjectExtension::GetLuaData(a).Pointer(), t1.Pointer());

  auto& b = Engine::GameObject::Create("b");
  GameObjectExtension::GetLuaData(b);
  Engine::Object::Destroy(&b);
  Frames(1);
  EXPECT_EQ(GameObjectExtension::LuaDataCount(), 2u);  // destroying the object keeps its entry
  GameObjectExtension::DeleteDieLuaData();
  EXPECT_EQ(GameObjectExtension::LuaDataCount(), 1u);  // only the destroyed object's entry goes

  // Disposing the manager drops the remaining data too, even though its object is still alive. One
  // frame is enough for the asynchronous work to finish.
  auto done = XLuaManager::Instance()->DisposeAsync();
  Frames(1);
  ASSERT_TRUE(done.IsDone());
  EXPECT_EQ(GameObjectExtension::LuaDataCount(), 0u);
}

}  // namespace
}  // namespace Lumeko::Testing
