// The automation bridge: when the agent exists, and what reaches `lk.Cheat.onCommandReceived`.
#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Modules/Internal/Debug/Settings/DevToolsSettings.h"
#include "GameEngine/Modules/Internal/Others/Runtime/AirTest/AirTest.h"
#include "Platform/Async/MainLoop.h"
#include "Platform/Automation/AutomationAgent.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "tests/GameEngine/Framework/Packages/App/Info/PackageFixture.h"
#include "tests/GameEngine/Framework/Scripts/XLua/LuaRuntimeFixture.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

using Engine::Automation::AutomationAgent;
using Modules::AirTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace SM = Engine::SceneManagement;

// Checks the automation bridge from two sides. The startup tests open a package, call Startup or
// Initialize, and count the live AutomationAgent objects to see whether one was made, kept or
// replaced. The command tests put an agent beside a Lua runtime, raise commands on it directly or
// through its server, and compare what a Lua hook traced. The agent takes its address and port
// from the static DevToolsSettings, so the fixtures set these before an agent exists and reset
// them in TearDown.
std::vector<AutomationAgent*> Agents() { return Engine::Object::FindObjectsOfType<AutomationAgent>(true); }

// Every agent of these tests listens on a free port of its own (tests run in parallel).
void UseAFreePort() {
  Modules::Debug::DevToolsSettingsValues settings;
  // Port 0 asks the system for an unused port, so the real number has to be read back through
  // ServerPort().
  settings.agentPort = 0;
  Modules::Debug::DevToolsSettings::Set(settings);
}

class AirTestStartupTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    UseAFreePort();
  }
  void TearDown() override {
    // The package goes while the engine set up by the base fixture still stands; the settings are
    // static and would otherwise carry the test port into the next test.
    package_.reset();
    Modules::Debug::DevToolsSettings::ResetForTests();
    EngineFixture::TearDown();
  }
  void Open(const PackageFixture::Files& files) { package_ = std::make_unique<PackageFixture>(files); }
  std::unique_ptr<PackageFixture> package_;
};

TEST_F(AirTestStartupTest, WithoutTheMarkerNoAgentIsCreated) {
  Open({{"Kv2App/Main/entries.json", "[]"}});
  AirTest::Startup();
  EXPECT_TRUE(Agents().empty());
  // The "Startup" line belongs to the path past the marker check, so its absence shows that
  // Startup returned early.
  EXPECT_EQ(CountLog(Engine::LogType::Log, "Startup"), 0u);
}

TEST_F(AirTestStartupTest, AMarkerAtThePackageRootStartsTheAgentAndItsServer) {
  Open({{"airtest.json", "{}"}, {"Kv2App/Main/entries.json", "[]"}});
  EXPECT_TRUE(Union::QMR::QuillmereLoader::FileExists("airtest.json"));
  AirTest::Startup();
  ASSERT_EQ(Agents().size(), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Log, "Startup"), 1u);
  // Port 0 was requested, so a non-zero value here means the server really bound a port.
  EXPECT_NE(Agents()[0]->ServerPort(), 0);
}

TEST_F(AirTestStartupTest, AMarkerElsewhereStartsNothing) {
  // Both names end in airtest.json, but the lookup takes the path from the package root, so
  // neither counts as the marker.
  Open({{"Kv2App/airtest.json", "{}"}, {"other/airtest.json", "{}"}});
  EXPECT_FALSE(Union::QMR::QuillmereLoader::FileExists("airtest.json"));
  AirTest::Startup();
  EXPECT_TRUE(Agents().empty());
}

TEST_F(AirTestStartupTest, AnAddressItCannotListenOnLeavesTheAgentWithoutServer) {
  // Fresh settings replace those of UseAFreePort, so the port is back at its default, seen as 5001
  // in the log line below.
  Modules::Debug::DevToolsSettingsValues settings;
  settings.agentAddress = "203.0.113.7";  // not an address of this host
  Modules::Debug::DevToolsSettings::Set(settings);
  AirTest::Initialize(false);
  ASSERT_EQ(Agents().size(), 1u);
  EXPECT_EQ(Agents()[0]->ServerPort(), 0);
  EXPECT_EQ(CountLog(Engine::LogType::Error, "cannot listen on 203.0.113.7 port 5001"), 1u);
}

TEST_F(AirTestStartupTest, InitializeKeepsTheAgentUnlessForced) {
  // No package is open here: Initialize makes the agent without looking for the marker, which is
  // Startup's part.
  AirTest::Initialize(false);
  ASSERT_EQ(Agents().size(), 1u);
  AutomationAgent* first = Agents()[0];
  // The handle can be asked about the object after its destruction; the raw pointer `first` must
  // not be followed once the forced call has run.
  Engine::Handle<AutomationAgent> firstHandle(first);
  EXPECT_TRUE(first->HasCommandListeners());
  SM::SceneManager::RegisterScene("Next", [](SM::Scene&) {});
  SM::SceneManager::LoadScene("Next");
  Frames(2);
  ASSERT_EQ(Agents().size(), 1u);  // kept across the load

  AirTest::Initialize(false);
  ASSERT_EQ(Agents().size(), 1u);
  EXPECT_EQ(Agents()[0], first);

  AirTest::Initialize(true);
  EXPECT_TRUE(firstHandle.IsNull());  // destroyed at once, not at the end of the frame
  ASSERT_EQ(Agents().size(), 1u);
  EXPECT_TRUE(Agents()[0]->HasCommandListeners());
  // One more frame gives a leftover agent or a delayed destruction the chance to change the count.
  Frames(1);
  EXPECT_EQ(Agents().size(), 1u);

  // An agent destroyed elsewhere is made again.
  Engine::Object::DestroyImmediate(Agents()[0]->gameObject());
  // Even the unforced call makes a new agent here, so the decision follows the live object and not
  // a remembered earlier call.
  AirTest::Initialize(false);
  EXPECT_EQ(Agents().size(), 1u);
}

// The agent is made before any XLuaManager exists, so each test chooses when the script side
// starts. Run() calls XLuaManager::Instance() itself, so defining a hook also creates the manager.
class AirTestCommandTest : public LuaRuntimeFixture {
 protected:
  void SetUp() override {
    LuaRuntimeFixture::SetUp();
    UseAFreePort();
    AirTest::Initialize(false);
    // A fatal failure in SetUp skips the test body, so no test runs with a null agent_.
    ASSERT_EQ(Agents().size(), 1u);
    agent_ = Agents()[0];
  }
  void TearDown() override {
    Modules::Debug::DevToolsSettings::ResetForTests();
    LuaRuntimeFixture::TearDown();
  }
  void Run(const std::string& chunk) { XLuaManager::Instance()->LuaEnvInstance()->DoString(chunk); }
  // A python3 stdlib driver sends `frames` to the agent while the main loop turns; its output lines.
  std::string Drive(const std::vector<std::string>& frames) {
    std::string cmd = "python3 " + Lumeko::Tests::SourcePath("tests/Platform/Automation/rpc_client.py").string() + " " +
                      std::to_string(agent_->ServerPort());
    // Single quotes keep the JSON's double quotes intact on the command line; a frame must
    // therefore not contain a single quote.
    for (const auto& f : frames) cmd += " '" + f + "'";
    // The driver runs on a second thread because this one has to keep draining the main loop;
    // blocking here would leave the driver waiting for its replies.
    auto run = std::async(std::launch::async, [cmd] { return Lumeko::Tests::RunCommand(cmd); });
    while (run.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) Engine::Async::MainLoop::Instance().Drain();
    return run.get().out;
  }
  // A hook that traces "group|button|arg".
  void DefineHook() {
    // tostring() is needed for a command without an argument: joining nil with .. raises an error
    // in Lua.
    Run("lk = { Cheat = { onCommandReceived = function(g, b, a) hostTrace(g .. '|' .. b .. '|' .. tostring(a)) end } }");
  }
  AutomationAgent* agent_ = nullptr;
};

TEST_F(AirTestCommandTest, TheScriptHookReceivesEveryCommandAfterTheStart) {
  XLuaManager::Instance();
  DefineHook();
  ClearTrace();
  EXPECT_TRUE(agent_->RaiseCommand("ui", "ok", "3"));
  EXPECT_TRUE(agent_->RaiseCommand("ui", "ok", std::nullopt));
  AirTest::OnCommandReceived("", "", "");
  // A missing argument arrives as nil, while empty texts stay empty texts and leave just the two
  // separators.
  EXPECT_THAT(Trace(), ElementsAre("ui|ok|3", "ui|ok|nil", "||"));
  EXPECT_EQ(CountLog(Engine::LogType::Error, "AirTest"), 0u);
}

TEST_F(AirTestCommandTest, ADriverReachesTheScriptHookThroughTheServer) {
  XLuaManager::Instance();
  DefineHook();
  ClearTrace();
  // Three shapes of call: a request whose number 5 reaches the hook as "5", a notification without
  // id that gets no reply, and a command with too few parts, which is answered with false and
  // never traced.
  auto out = Drive({R"({"jsonrpc": "2.0", "id": 1, "method": "SendCommand", "params": [["ui", "ok", 5]]})",
                    R"({"jsonrpc": "2.0", "method": "SendCommand", "params": [["ui", "quiet"]]})",
                    R"({"jsonrpc": "2.0", "id": 2, "method": "SendCommand", "params": [["ui"]]})"});
  EXPECT_EQ(out, "{\"id\":1,\"jsonrpc\":\"2.0\",\"result\":true}\n<none>\n{\"id\":2,\"jsonrpc\":\"2.0\",\"result\":false}\n");
  EXPECT_THAT(Trace(), ElementsAre("ui|ok|5", "ui|quiet|nil"));

  // Before the game starts a command is answered (the agent raised it) but dropped by the bridge.
  XLuaManager::Instance()->Exit();
  ClearTrace();
  Drive({R"({"jsonrpc": "2.0", "id": 3, "method": "SendCommand", "params": [["ui", "late"]]})"});
  EXPECT_THAT(Trace(), ElementsAre());
}

TEST_F(AirTestCommandTest, ACommandBeforeTheGameStartedIsDropped) {
  // No environment at all: dropped, and looking does not create the manager.
  AirTest::OnCommandReceived("ui", "ok", std::nullopt);
  EXPECT_FALSE(XLuaManager::HasInstance());

  // An environment whose game is not running (after quit).
  auto* m = XLuaManager::Instance();
  // The hook is in place before Exit, so the empty trace below cannot come from a missing hook.
  DefineHook();
  m->Exit();
  ASSERT_FALSE(m->HasGameStart());
  ClearTrace();
  agent_->RaiseCommand("ui", "ok", std::nullopt);
  EXPECT_THAT(Trace(), ElementsAre());
  EXPECT_EQ(CountLog(Engine::LogType::Error, "AirTest"), 0u);
}

TEST_F(AirTestCommandTest, AMissingHookDoesNothing) {
  XLuaManager::Instance();
  // The lookup ends at a different depth: no lk, no Cheat, no function. A nil field in a Lua table
  // constructor is the same as an absent one, so the last two chunks must behave alike.
  for (const char* chunk : {"lk = nil", "lk = {}", "lk = { Cheat = {} }", "lk = { Cheat = { onCommandReceived = nil } }"}) {
    SCOPED_TRACE(chunk);
    Run(chunk);
    ClearTrace();
    ClearLog();
    agent_->RaiseCommand("ui", "ok", "x");
    EXPECT_THAT(Trace(), ElementsAre());
    EXPECT_TRUE(Log().empty());  // nothing logged either
  }
}

TEST_F(AirTestCommandTest, AScriptFailureIsLoggedAndStaysInTheBridge) {
  XLuaManager::Instance();
  // The message contains the group, so "cheat ui broken" in the log also shows that the argument
  // arrived before the hook failed.
  Run("lk = { Cheat = { onCommandReceived = function(g) error('cheat ' .. g .. ' broken') end } }");
  ClearLog();
  EXPECT_NO_THROW(agent_->RaiseCommand("ui", "ok", std::nullopt));
  // ASSERT rather than EXPECT, because Log().back() below needs an entry.
  ASSERT_EQ(CountLog(Engine::LogType::Error), 1u);
  const auto entry = Log().back();
  EXPECT_THAT(entry.message, HasSubstr("AirTest - LUA: "));
  EXPECT_THAT(entry.message, HasSubstr("cheat ui broken\n stack traceback:"));
  EXPECT_EQ(CountLog(Engine::LogType::Exception), 0u);  // never reached the agent's guard

  // The bridge keeps working after a failure.
  DefineHook();
  ClearTrace();
  agent_->RaiseCommand("ui", "again", std::nullopt);
  EXPECT_THAT(Trace(), ElementsAre("ui|again|nil"));
}

}  // namespace
}  // namespace Lumeko::Testing
