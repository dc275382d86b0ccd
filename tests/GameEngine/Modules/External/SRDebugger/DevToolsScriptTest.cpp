// The developer tools as scripts reach them: exactly the registered members, and a script fixture that
// adds console buttons, uses the WebDAV client's helpers and flips the package page's toggle.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <set>
#include <sstream>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Scripts/XLua/ScriptSurface/ScriptSurface.h"
#include "GameEngine/Modules/Internal/Debug/PackageManager/DebugConsoleOptions.h"
#include "Platform/DebugConsole/OptionsRegistry.h"
#include "Platform/Net/Uri.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/LuaTable.h"
#include "tests/GameEngine/Modules/Internal/BoundMembers.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

using Engine::DebugConsole::OptionsRegistry;

// Loads a Lua script that returns a table of functions. A test runs one by name and then reads
// what it stored in the same table, so the table is the channel for results in both directions.
class DevToolsScriptTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The options registry and the current page are shared by the whole process, so they are
    // emptied before and after each test; otherwise buttons from one test would show up in the
    // next.
    OptionsRegistry::Instance().Clear();
    Modules::Debug::DebugConsoleOptions::Current.reset();
    // Registered before the script runs, because the script looks up these types by name.
    Framework::XLuas::RegisterScriptSurface();
    env = std::make_unique<Engine::Lua::LuaEnv>();
    // LUMEKO_SOURCE_DIR must be set to the source root, since the fixture is read from the source
    // tree.
    std::ifstream in(std::string(std::getenv("LUMEKO_SOURCE_DIR")) + "/tests/fixtures/lua/devtools/console.lua");
    std::stringstream text;
    text << in.rdbuf();
    // The leading @ tells Lua that the chunk name is a file name, so error messages show
    // console.lua instead of the source text.
    auto results = env->DoString(text.str(), "@console.lua");
    // The script must return its table as the first result; at(0) throws if it returns nothing.
    script = std::make_unique<Engine::Lua::LuaTable>(Engine::Lua::LuaTable::Take(std::move(results.at(0))));
  }
  void TearDown() override {
    // The table refers to the Lua state and the registered buttons may hold script functions, so
    // both are let go before the environment is destroyed.
    script.reset();
    OptionsRegistry::Instance().Clear();
    Modules::Debug::DebugConsoleOptions::Current.reset();
    env.reset();
    EngineFixture::TearDown();
  }
  void Run(const char* name) { script->Get<Engine::Lua::LuaFunction>(std::string(name)).Call<void>(); }
  // Declared before script, so that even without TearDown the members are destroyed in the right
  // order: the table first, then its environment.
  std::unique_ptr<Engine::Lua::LuaEnv> env;
  std::unique_ptr<Engine::Lua::LuaTable> script;
};

TEST_F(DevToolsScriptTest, ScriptsSeeExactlyTheRegisteredMembers) {
  struct Case {
    const char* type;
    std::set<std::string> members;
  } cases[] = {
      {"Lumeko.Modules.SRDebugger.SRDebuggerManager", {"Init", "FromMethod"}},
      {"Lumeko.Modules.AirTest", {"Startup", "Initialize", "OnCommandReceived"}},
      {"Lumeko.Modules.Debug.DebugConsoleOptions",
       {"OnStartup", "Current", "UpdatPackageList", "IgnoreMD5Check", "CreateOptions", "UnZipFile"}},
      {"Lumeko.Modules.WebDav.WebDavClient",
       {"UploadFileAsync", "UploadDirectoryAsync", "DeleteAsync", "MakeCol", "GetFileFromUrl", "DownloadFile",
        "GetContentFromUrl", "GetAuth", "GetFtpListDirectory", "DownloadFtpFile", "test", "HttpMethodPropFind",
        "HttpMethodMkCol", "RecursiveDepth"}},
      {"Lumeko.Modules.WebDav.WebDavClient.Result", {"Success", "ErrorMessage", "Succeed", "Failed"}},
      {"Engine.DebugConsole.OptionDefinition", {}},
  };
  // Compares whole sets, so an extra member fails just as a missing one does. Anyone who changes
  // the registration has to update the lists above. The empty set means that scripts can hold an
  // OptionDefinition but reach nothing in it.
  for (const auto& c : cases) EXPECT_EQ(BoundMembers(c.type), c.members) << c.type;
}

TEST_F(DevToolsScriptTest, FromMethodBeforeInitIsAScriptError) {
  Run("beforeInit");
  // The script catches the error itself and records it in its table, so Run returns normally.
  EXPECT_FALSE(script->Get<bool>(std::string("earlyOk")));
  EXPECT_NE(script->Get<std::string>(std::string("earlyError")).find("SRDebuggerManager.Init"), std::string::npos);
  // The failed call must leave no option behind.
  EXPECT_TRUE(OptionsRegistry::Instance().Options().empty());
}

TEST_F(DevToolsScriptTest, ScriptButtonsTakeTheDefaultsAndRunTheirFunction) {
  Run("buttons");
  auto& console = OptionsRegistry::Instance();
  EXPECT_TRUE(console.IsStarted());
  EXPECT_EQ(script->Get<std::string>(std::string("plainType")), "userdata");
  auto plain = console.Find("script button");
  auto placed = console.Find("placed button");
  ASSERT_TRUE(plain && placed);
  // The plain button passes neither category nor priority, so these are the defaults; the placed
  // one gives both.
  EXPECT_EQ(plain->category, "Default");
  EXPECT_EQ(plain->sortPriority, 0);
  EXPECT_EQ(placed->category, "脚本");
  EXPECT_EQ(placed->sortPriority, 7);
  plain->Control()->Press();
  plain->Control()->Press();
  // Each press runs the script function once.
  EXPECT_EQ(script->Get<int>(std::string("presses")), 2);
  // A script failure is the console's to log; the console goes on.
  placed->Control()->Press();
  // The failure may be logged as an error or as an exception, but the two counts together must be
  // exactly one.
  EXPECT_EQ(CountLog(Engine::LogType::Error, "button broke") + CountLog(Engine::LogType::Exception, "button broke"), 1u);
}

TEST_F(DevToolsScriptTest, WebDavHelpersAndThePageToggleFromAScript) {
  Run("helpers");
  EXPECT_EQ(script->Get<std::string>(std::string("auth")), "Basic dXNlcjrlr4bnoIE=");  // UTF-8 of "user:密码"
  EXPECT_EQ(script->Get<int>(std::string("depth")), 10);
  EXPECT_EQ(script->Get<std::string>(std::string("propFind")), "PROPFIND");
  EXPECT_EQ(script->Get<std::string>(std::string("mkCol")), "MKCOL");

  Run("page");
  // Storing nil in a Lua table creates no key, so the missing key means that there was no current
  // page before the script made one.
  EXPECT_FALSE(script->ContainsKey(std::string("currentBefore")));
  EXPECT_TRUE(script->Get<bool>(std::string("ignoreOn")));
  EXPECT_FALSE(script->Get<bool>(std::string("ignoreOff")));
  // Checks the native flag behind the toggle. It is static and outlives the test, so the script
  // has to leave it off.
  EXPECT_FALSE(::Lumeko::App::SubAppSystem::ignoreCheckMD5);
  ASSERT_EQ(OptionsRegistry::Instance().Containers().size(), 1u);
}

TEST_F(DevToolsScriptTest, AScriptAwaitsAWebDavResult) {
  // libcurl (and OpenSSL) set up on this thread before a worker first uses it, so their per-thread
  // state is not a worker's left at exit.
  Engine::Net::Uri::Parse("http://127.0.0.1/");
  // Nothing is expected to listen on port 1, so the request fails quickly and without outside
  // network access. The failure must arrive as a result with a message.
  script->Get<Engine::Lua::LuaFunction>(std::string("unreachable")).Call<void>(std::string("http://127.0.0.1:1/nothing"));
  auto outcome = script->Get<Engine::Lua::LuaFunction>(std::string("outcome"));
  bool done = false;
  // Polls up to 600 times with a 10 ms pause, about 6 seconds plus frame time. The frames let the
  // script's waiting code go on, and the pause gives the transfer real time, which frames alone
  // would not.
  for (int i = 0; i < 600 && !done; ++i) {
    Frames(1);
    done = outcome.Call<bool>();
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Stops here if the wait ran out, because the fields read below are only filled in once the
  // result has arrived.
  ASSERT_TRUE(done);
  EXPECT_FALSE(script->Get<bool>(std::string("success")));
  EXPECT_FALSE(script->Get<std::string>(std::string("message")).empty());
}

}  // namespace
}  // namespace Lumeko::Testing
