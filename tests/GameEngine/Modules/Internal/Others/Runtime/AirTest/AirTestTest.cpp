// The automation bridge: when the agent exists, and what reaches `lk.Cheat.onCommandReceived`.
#include <gmock/gmock.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Modules/Internal/Others/Runtime/AirTest/AirTest.h"
#include "Platform/Automation/AutomationAgent.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/SceneManager.h"
#include "tests/GameEngine/Framework/Packages/App/Info/PackageFixture.h"
#include "tests/GameEngine/Framework/Scripts/XLua/LuaRuntimeFixture.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {
namespace {

using Engine::Automation::AutomationAgent;
using Modules::AirTest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace SM = Engine::SceneManagement;

std::vector<AutomationAgent*> Agents() { return Engine::Object::FindObjectsOfType<AutomationAgent>(true); }

class AirTestStartupTest : public EngineFixture {
 protected:
  void TearDown() override {
    package_.reset();
    EngineFixture::TearDown();
  }
  void Open(const PackageFixture::Files& files) { package_ = std::make_unique<PackageFixture>(files); }
  std::unique_ptr<PackageFixture> package_;
};

TEST_F(AirTestStartupTest, WithoutTheMarkerNoAgentIsCreated) {
  Open({{"Kv2App/Main/entries.json", "[]"}});
  AirTest::Startup();
  EXPECT_TRUE(Agents().empty());
  EXPECT_EQ(CountLog(Engine::LogType::Log, "Startup"), 0u);
}

TEST_F(AirTestStartupTest, AMarkerAtThePackageRootIsOutsideTheReadersIndex) {
  // The package reader indexes its whitelisted folders and "uno.cfg" only, so the marker is not seen
  // there and no agent starts.
  Open({{"airtest.json", "{}"}, {"Kv2App/Main/entries.json", "[]"}});
  EXPECT_FALSE(Union::QMR::QuillmereLoader::FileExists("airtest.json"));
  AirTest::Startup();
  EXPECT_TRUE(Agents().empty());
}

TEST_F(AirTestStartupTest, InitializeKeepsTheAgentUnlessForced) {
  AirTest::Initialize(false);
  ASSERT_EQ(Agents().size(), 1u);
  AutomationAgent* first = Agents()[0];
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
  Frames(1);
  EXPECT_EQ(Agents().size(), 1u);

  // An agent destroyed elsewhere is made again.
  Engine::Object::DestroyImmediate(Agents()[0]->gameObject());
  AirTest::Initialize(false);
  EXPECT_EQ(Agents().size(), 1u);
}

class AirTestCommandTest : public LuaRuntimeFixture {
 protected:
  void SetUp() override {
    LuaRuntimeFixture::SetUp();
    AirTest::Initialize(false);
    ASSERT_EQ(Agents().size(), 1u);
    agent_ = Agents()[0];
  }
  void Run(const std::string& chunk) { XLuaManager::Instance()->LuaEnvInstance()->DoString(chunk); }
  // A hook that traces "group|button|arg".
  void DefineHook() {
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
  EXPECT_THAT(Trace(), ElementsAre("ui|ok|3", "ui|ok|nil", "||"));
  EXPECT_EQ(CountLog(Engine::LogType::Error, "AirTest"), 0u);
}

TEST_F(AirTestCommandTest, ACommandBeforeTheGameStartedIsDropped) {
  // No environment at all: dropped, and looking does not create the manager.
  AirTest::OnCommandReceived("ui", "ok", std::nullopt);
  EXPECT_FALSE(XLuaManager::HasInstance());

  // An environment whose game is not running (after quit).
  auto* m = XLuaManager::Instance();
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
  Run("lk = { Cheat = { onCommandReceived = function(g) error('cheat ' .. g .. ' broken') end } }");
  ClearLog();
  EXPECT_NO_THROW(agent_->RaiseCommand("ui", "ok", std::nullopt));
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
