// The environment's life: boot, ticks, GameBase events, restarts and disposes, fold, focus, pause,
// network state, the back key and the failures of scripts.
#include <gmock/gmock.h>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/SceneManager.h"
#include "tests/GameEngine/Framework/Scripts/XLua/LuaRuntimeFixture.h"

namespace Lumeko::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Modules::EventListener::CustomEventListener;
using Modules::EventListener::EventArg;
using Modules::EventListener::EventHandler;
namespace SM = Engine::SceneManagement;

// Drives the manager of the script environment through boot, frames, restart and dispose in a
// headless engine. The first call of XLuaManager::Instance() boots the environment, so whatever
// shapes the boot, such as the script root or the debug flag, is set before it. Results come back
// through the trace that the scripts write, the captured log, and script globals read with Eval.
// Restarts, closing the old core and fold events finish at a later frame, so tests check once
// before Frames() and again after it. Traces and logs of the boot are cleared first where a test
// counts only what follows.
class XLuaManagerTest : public LuaRuntimeFixture {
 protected:
  // Every FOLD_SCREEN_CHANGE_COMPLETE text that reaches the "Local" group.
  std::shared_ptr<std::vector<std::string>> WatchComplete() {
    // The handler stays on the bus after this method returns, so it shares ownership of the
    // vector; capturing a reference to a local would dangle.
    auto seen = std::make_shared<std::vector<std::string>>();
    CustomEventListener::AddEventListener("FOLD_SCREEN_CHANGE_COMPLETE",
                                          EventHandler::Make([seen](const EventArg& a) { seen->push_back(a.value_or("")); }));
    return seen;
  }
};

TEST_F(XLuaManagerTest, FirstLaunchBootsOnceAndStartsTheGame) {
  // This check must come before Instance(), which turns the flag true by booting.
  EXPECT_FALSE(XLuaManager::IsInit);
  auto* m = XLuaManager::Instance();
  EXPECT_TRUE(XLuaManager::IsInit);
  EXPECT_TRUE(m->HasGameStart());
  EXPECT_THAT(Trace(), ElementsAre("boot:framework", "boot:modules", "Start"));
  EXPECT_EQ(CountLog(Engine::LogType::Error, "LUA:"), 0u);
}

TEST_F(XLuaManagerTest, FrameGlobalsRunEveryFrameWithTheirTimes) {
  XLuaManager::Instance();
  Frames(3, 0.02);
  EXPECT_EQ(Eval<int>("frames.update"), 3);
  EXPECT_EQ(Eval<int>("frames.late"), 3);
  // Three frames of 0.02 s make 0.06 s, which holds three whole steps of 1/60 s; the bound of two
  // leaves a step of slack for where the accumulator stands at the start.
  EXPECT_GE(Eval<int>("frames.fixed"), 2);
  EXPECT_NEAR(Eval<double>("frames.dt"), 0.02, 1e-6);
  EXPECT_NEAR(Eval<double>("frames.step"), 1.0 / 60, 1e-6);
}

TEST_F(XLuaManagerTest, AFailingUpdateIsLoggedEveryFrameAndKeptCalled) {
  XLuaManager::Instance();
  // Eval takes an expression, so the assignment to the global is wrapped in a function that is
  // called on the spot.
  Eval<bool>("true and (function() failUpdate = true return true end)()");
  Frames(2);
  // The counter reaches 2, so the error of the first frame did not unhook Update for the second.
  EXPECT_EQ(Eval<int>("frames.update"), 2);
  EXPECT_EQ(CountLog(Engine::LogType::Error, "luaUpdate err : "), 2u);
  // ": " in the message becomes a line break.
  EXPECT_EQ(CountLog(Engine::LogType::Error, "tick\nbroken"), 2u);
}

TEST_F(XLuaManagerTest, RestartFromAScriptRunsAtTheEndOfTheFrameAfterDisposingTheOldEnvironment) {
  auto* m = XLuaManager::Instance();
  Engine::Lua::LuaEnv* old = m->LuaEnvInstance();
  // Keeps a handle on the core itself, because the environment around it is gone when IsOpen() is
  // asked after the restart.
  auto oldCore = old->Core();
  ClearTrace();
  // The trace after the Restart call is the proof of deferral: if the environment were torn down
  // inside the call, the rest of this chunk could not run in order.
  m->SafeDoString("CS.Lumeko.Framework.XLuas.XLuaManager.Instance:Restart() hostTrace('after call')", "chunk");
  EXPECT_THAT(Trace(), ElementsAre("after call"));  // nothing happened under the script
  Frames(1);                                         // end of frame: GameBase.Dispose, then a frame passes
  Frames(1);
  EXPECT_THAT(Trace(), ElementsAre("after call", "Dispose", "boot:framework", "boot:modules", "Start"));
  EXPECT_FALSE(oldCore->IsOpen());
  ASSERT_NE(m->LuaEnvInstance(), nullptr);
  EXPECT_TRUE(m->HasGameStart());

  // Scene events are registered once: each reaches GameBase once.
  ClearTrace();
  // The scene is loaded after the restart, when handlers have been set up for a second time. A
  // second registration on top of the first would make the counts below 2.
  SM::SceneManager::RegisterScene("Next", [](SM::Scene&) {});
  SM::SceneManager::LoadScene("Next");
  Frames(1);
  EXPECT_EQ(CountTrace("Loaded:0"), 1u);
  EXPECT_EQ(CountTrace("Active"), 1u);
}

TEST_F(XLuaManagerTest, DisposeAskedByARunningScriptWaitsUntilTheScriptReturns) {
  auto* m = XLuaManager::Instance();
  auto core = m->LuaEnvInstance()->Core();
  m->SafeDoString(
      "CS.Lumeko.Framework.XLuas.XLuaManager.Instance:Dispose() local t = {} for i = 1, 100 do t[i] = i end "
      "hostTrace('still running ' .. #t)",
      "chunk");
  EXPECT_EQ(CountTrace("still running 100"), 1u);
  // The manager lets go of the environment at once, while its core stays open under the running
  // script. Code called after Dispose must therefore expect a null LuaEnvInstance().
  EXPECT_EQ(m->LuaEnvInstance(), nullptr);
  EXPECT_TRUE(core->IsOpen());  // closed only once the stack is clear
  Frames(1);
  EXPECT_FALSE(core->IsOpen());
}

TEST_F(XLuaManagerTest, ARefusedStrictDisposeIsLoggedAndForced) {
  // Has to be set before Instance() creates the environment; the assertion below confirms that
  // strict dispose is on.
  App::Info::IsDebug = true;
  auto* m = XLuaManager::Instance();
  ASSERT_TRUE(m->LuaEnvInstance()->StrictDispose());
  // A host-held callable that nobody releases, like a bus handler never removed.
  auto held = m->LuaEnvInstance()->Global().Get<Engine::Lua::LuaFunction>("Update");
  auto core = m->LuaEnvInstance()->Core();
  // The held function is what makes the strict dispose refuse. The log must name exactly one live
  // callable, and the core must be closed all the same.
  auto done = m->DisposeAsync();
  Frames(2);
  EXPECT_TRUE(done.IsDone());
  EXPECT_FALSE(core->IsOpen());
  EXPECT_EQ(m->LuaEnvInstance(), nullptr);
  EXPECT_EQ(CountLog(Engine::LogType::Error, "live callables: 1"), 1u);
  held.Call<void>(0.0f, 0.0f);  // a logged no-op now
}

TEST_F(XLuaManagerTest, ABrokenBootIsLoggedAndTheNextLaunchStartsClean) {
  // The root is chosen before Instance(), since that call already loads the boot modules.
  UseRoot("broken");
  auto* m = XLuaManager::Instance();
  // Syntax error in the framework module, the modules module failing, GameBase.Start throwing.
  EXPECT_EQ(CountLog(Engine::LogType::Error, "LUA: "), 3u);
  EXPECT_GE(CountLog(Engine::LogType::Error, "start: broken"), 1u);
  EXPECT_TRUE(XLuaManager::IsInit);
  // A throwing GameBase.Start still counts as a started game, so later code cannot read
  // HasGameStart() as proof that the scripts came up well.
  EXPECT_TRUE(m->HasGameStart());
  Frames(2);  // the frame goes on without Update

  // The preloader's relaunch: dispose, then a new environment on the good root.
  UseRoot("good");
  // Frames(1) is needed for the dispose to finish; InitLuaEnv runs only after IsDone() is
  // confirmed.
  auto done = m->DisposeAsync();
  Frames(1);
  ASSERT_TRUE(done.IsDone());
  // The instance already exists, so Instance() would not boot again. The new launch takes both
  // calls in this order: InitLuaEnv makes the environment, then OnInit starts the game in it.
  m->InitLuaEnv();
  m->OnInit();
  EXPECT_THAT(Trace(), ElementsAre("boot:framework", "boot:modules", "Start"));
  Frames(1);
  // The count is 1 after a single frame, so Update from the good root is hooked to the frame loop
  // again.
  EXPECT_EQ(Eval<int>("frames.update"), 1);
}

TEST_F(XLuaManagerTest, AModuleMissingFromEveryRootIsLogged) {
  auto* m = XLuaManager::Instance();
  // Drops what the boot logged, so the counts below belong to LoadScript alone.
  ClearLog();
  m->LoadScript("GameEngine.Nowhere.Missing", "chunk");
  EXPECT_EQ(CountLog(Engine::LogType::Error, "LUA: "), 1u);
  EXPECT_EQ(CountLog(Engine::LogType::Error, "GameEngine.Nowhere.Missing"), 1u);
}

TEST_F(XLuaManagerTest, ModuleNamesReachRequireAsLiterals) {
  auto* m = XLuaManager::Instance();
  ClearLog();
  // Pasted unescaped between quotes in a require call, this name would close the string and run
  // hostTrace. Taken as a literal it is just a module that does not exist, hence no trace and one
  // error.
  m->LoadScript("a'); hostTrace('injected", "chunk");
  EXPECT_EQ(CountTrace("injected"), 0u);
  EXPECT_EQ(CountLog(Engine::LogType::Error, "LUA: "), 1u);
}

TEST_F(XLuaManagerTest, AppEventsReachGameBaseOnlyWhileTheGameRuns) {
  bool back = false;
  // The probe reads the local flag, so the back key counts as pressed during the frames that run
  // while the flag is true.
  Framework::XLuas::BackKey::SetProbe([&] { return back; });
  auto* m = XLuaManager::Instance();
  ClearTrace();
  Engine::Application::SetFocus(false);
  Engine::Application::SetPause(true);
  back = true;
  Frames(1);
  back = false;
  // Exit leaves "Quit" in the trace and ends the game. The focus, pause and key events after it
  // must add nothing to the list.
  m->Exit();
  Engine::Application::SetFocus(true);
  Engine::Application::SetPause(false);
  back = true;
  Frames(2);
  EXPECT_THAT(Trace(), ElementsAre("Focus:false", "Pause:true", "Keypad", "Quit"));
  // One frame before Exit and two after it make 3.
  EXPECT_EQ(Eval<int>("frames.update"), 3);  // the environment still ticks after quit
}

TEST_F(XLuaManagerTest, AFailingPauseHandlerIsLoggedAndTheEventGoesOn) {
  XLuaManager::Instance();
  Eval<bool>("(function() failPause = true return true end)()");
  Engine::Application::SetPause(true);
  EXPECT_EQ(CountLog(Engine::LogType::Error, "pause: broken"), 1u);
  // Sent after the failed pause to show that one throwing handler does not block the next event.
  Engine::Application::SetFocus(false);
  EXPECT_EQ(CountTrace("Focus:false"), 1u);
}

TEST_F(XLuaManagerTest, NetworkStateComesFromTheParamsMember) {
  XLuaManager::Instance();
  CustomEventListener::DispatchEvent("CommonCallback", "NetState", std::string(R"({"params":"WIFI"})"));
  EXPECT_EQ(App::Info::NetState, "WIFI");
  // A message without the params member leaves the old value in place instead of clearing it.
  CustomEventListener::DispatchEvent("CommonCallback", "NetState", std::string(R"({"other":1})"));
  EXPECT_EQ(App::Info::NetState, "WIFI");
}

TEST_F(XLuaManagerTest, AFoldAfterThreeStartsGivesOneCompleteEventAFrameLater) {
  auto* m = XLuaManager::Instance();
  // With the start made by Instance() this is the second of three. Listeners added anew at each
  // start would answer one fold event several times.
  m->OnInit();
  m->OnInit();
  auto complete = WatchComplete();
  CustomEventListener::DispatchEvent("FOLD_SCREEN_CHANGE", std::string(R"({"x":2200.5,"y":1000.4})"));
  // The stored size changes within the dispatch, while the complete event waits for the next
  // frame.
  EXPECT_EQ(App::Info::ScreenSize().x, 2200.0f);  // nearest, halves to even
  EXPECT_EQ(App::Info::ScreenSize().y, 1000.0f);
  EXPECT_TRUE(complete->empty());
  Frames(1);
  EXPECT_THAT(*complete, ElementsAre(R"({"x":2200,"y":1000})"));
  // Two more frames give a late duplicate the chance to appear.
  Frames(2);
  EXPECT_EQ(complete->size(), 1u);
}

TEST_F(XLuaManagerTest, ScriptsThatClearTheBusGetTheListenersBackAtTheNextStart) {
  auto* m = XLuaManager::Instance();
  // Removes the manager's own listeners too; the dispatch below works only because OnInit
  // registers them again.
  CustomEventListener::ClearAll();
  m->OnInit();
  CustomEventListener::DispatchEvent("CommonCallback", "NetState", std::string(R"({"params":"4G"})"));
  EXPECT_EQ(App::Info::NetState, "4G");
}

TEST_F(XLuaManagerTest, ResumeSendsAFoldEventOnlyForALandscapeSizeChange) {
  struct Case {
    const char* what;
    int screenW, screenH;
    Engine::Vector2 stored;
    bool sends;
  };
  // A change within 0.1 in one dimension is enough to suppress the event, even when the other
  // differs widely: 1920.05 against 1920 is 0.05 off, and 1080.1f lies just under 0.1 from 1080.
  // An event needs both dimensions to differ by more.
  const Case cases[] = {
      {"portrait sends nothing", 1080, 1920, {500, 500}, false},
      {"landscape, both dimensions changed", 1920, 1080, {1000, 500}, true},
      {"landscape, width within 0.1", 1920, 1080, {1920.05f, 500}, false},
      {"landscape, height within 0.1", 1920, 1080, {1000, 1080.1f}, false},
      {"landscape right after a dispose stores the screen size", 1920, 1080, {0, 0}, false},
  };
  XLuaManager::Instance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto sent = std::make_shared<std::vector<std::string>>();
    CustomEventListener::AddEventListener(
        "Global", "FOLD_SCREEN_CHANGE", EventHandler::Make([sent](const EventArg& a) { sent->push_back(a.value_or("")); }));
    Engine::Screen::SetResolution(c.screenW, c.screenH);
    // The live resolution and the stored size are set apart from each other, which gives
    // SendFoldScreenChange a difference to find.
    App::Info::SetScreenSize(c.stored);
    XLuaManager::SendFoldScreenChange();
    EXPECT_EQ(sent->size(), c.sends ? 1u : 0u);
    if (c.sends) {
      EXPECT_EQ(sent->front(), R"({"x":1920,"y":1080})");
      EXPECT_EQ(App::Info::ScreenSize().x, 1920.0f);
    }
    CustomEventListener::RemoveEventListener("Global", "FOLD_SCREEN_CHANGE", {});
  }
}

TEST_F(XLuaManagerTest, DisposeWithoutAnEnvironmentStillEmptiesDataAndSceneHandlers) {
  auto* m = XLuaManager::Instance();
  auto& go = Engine::GameObject::Create("holder");
  Framework::XLuas::GameObjectExtension::GetLuaData(go);
  m->Dispose();
  EXPECT_EQ(Framework::XLuas::GameObjectExtension::LuaDataCount(), 0u);
  // The first call removes the environment, so this one takes the path with none left and must not
  // fail on it.
  m->Dispose();  // again, with no environment
  ClearTrace();
  SM::SceneManager::RegisterScene("Next", [](SM::Scene&) {});
  SM::SceneManager::LoadScene("Next");
  Frames(1);
  // The scene load would trace "Loaded" and "Active" if a handler had outlived the dispose.
  EXPECT_TRUE(Trace().empty());
}

TEST_F(XLuaManagerTest, GameBaseDisposeRunsOnlyWhenTheGameStarted) {
  auto* m = XLuaManager::Instance();
  // Exit ends the started state, so the dispose below skips GameBase.Dispose but still resets the
  // stored screen size.
  m->Exit();
  auto done = m->DisposeAsync();
  Frames(1);
  EXPECT_TRUE(done.IsDone());
  EXPECT_EQ(CountTrace("Dispose"), 0u);
  EXPECT_EQ(App::Info::m_screenSize.x, 0.0f);
}

TEST_F(XLuaManagerTest, ReCacheWithAnEmptyListForgetsTheMaps) {
  XLuaManager::m_AssetsMap = {"old"};
  auto& tool = *Framework::Base::Tools::CoroutineTool::Instance();
  // The map is checked with no frame in between, so with an empty list the clearing must happen
  // before the coroutine first yields.
  tool.StartCoroutine(XLuaManager::ReCacheLua(std::vector<std::string>{}));
  EXPECT_TRUE(XLuaManager::m_AssetsMap.empty());
  auto done = XLuaManager::CacheLuas(std::string("Assets/NotInAnyCatalog.bytes"));
  Frames(1);
  // An asset path found in no catalog still completes without an error.
  EXPECT_TRUE(done.IsCompletedSuccessfully());
}

}  // namespace
}  // namespace Lumeko::Testing
