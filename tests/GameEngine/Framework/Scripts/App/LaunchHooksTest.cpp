// The first scene's launch starts the developer tools: the package page only in debug builds, the
// automation agent only with its marker.
#include <gtest/gtest.h>

#include "GameEngine/Modules/Internal/Debug/PackageManager/DebugConsoleOptions.h"
#include "Platform/Automation/AutomationAgent.h"
#include "Platform/DebugConsole/OptionsRegistry.h"
#include "tests/GameEngine/Framework/Scripts/App/LaunchFixture.h"

using Engine::DebugConsole::OptionsRegistry;
using Lumeko::Framework::App::InitializationLoader;
using Lumeko::Framework::App::InitializationScene;
using Lumeko::Modules::Debug::DebugConsoleOptions;

namespace {

class LaunchHooksTest : public Lumeko::Testing::LaunchFixture {
 protected:
  void ResetStatics() override {
    LaunchFixture::ResetStatics();
    DebugConsoleOptions::Current.reset();
    OptionsRegistry::Instance().Clear();
  }
  // Opens the demo package, answers the host's debug flag and runs the launch to its end.
  void Launch(bool debug) {
    Open(DemoFiles());
    host_->ReplyData("base/getDebug", debug ? "true" : "false");
    InitializationScene::CreateNow();
    Action("LoadGame");
    RunLaunchToItsEnd();
    ASSERT_TRUE(InitializationLoader::LaunchTask().IsCompletedSuccessfully());
  }
};

TEST_F(LaunchHooksTest, ThePackagePageStartsOnlyInDebugBuilds) {
  for (bool debug : {true, false}) {
    SCOPED_TRACE(debug ? "debug build" : "release build");
    TearDown();
    SetUp();
    Launch(debug);
    EXPECT_EQ(Lumeko::App::Info::IsDebug, debug);
    EXPECT_EQ(DebugConsoleOptions::Current != nullptr, debug);
    ASSERT_EQ(OptionsRegistry::Instance().Containers().size(), debug ? 1u : 0u);
    if (debug) {
      EXPECT_EQ(OptionsRegistry::Instance().Containers()[0], DebugConsoleOptions::Current);
    }
  }
}

TEST_F(LaunchHooksTest, WithoutTheMarkerTheLaunchCreatesNoAgent) {
  Launch(false);
  EXPECT_TRUE(Engine::Object::FindObjectsOfType<Engine::Automation::AutomationAgent>(true).empty());
}

}  // namespace
