// A fresh engine with the Lua runtime's process-wide state reset, the fixture script roots at hand
// and the scripts' trace file read back.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Scripts/Base/Tools/CoroutineTool.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BuildInModulesCtrl.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/Global.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/SubAppSystem.h"
#include "GameEngine/Framework/Scripts/XLua/LuaBehaviour/GameObjectExtension.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/LuaScriptPathManager.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "GameEngine/Framework/Scripts/XLua/Support/BackKey.h"
#include "GameEngine/Framework/Scripts/XLua/XLuaConfig.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AysncLoaderManger.h"
#include "GameEngine/Modules/Internal/CustomEventListener/Runtime/CustomEventListener.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "Platform/Core/Screen.h"
#include "tests/Support/FakeHost/FakeHost.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {

// Script-visible members the tests drive from Lua.
void RegisterRuntimeTestBindings();

// Gives Lua runtime tests a clean process state, a script root to require from and a text file
// through which scripts report what they did. SetUp resets the statics first and then switches on
// the release chain and registers the "good" root; a test drives scripts with Eval and compares
// the lines from Trace. The state it touches is process-wide, so ResetStatics runs at both ends of
// a test.
class LuaRuntimeFixture : public EngineFixture {
 protected:
  using XLuaManager = Framework::XLuas::XLuaManager;

  void SetUp() override {
    EngineFixture::SetUp();
    RegisterRuntimeTestBindings();
    host_ = Engine::Android::Testing::FakeHost::Install();
    Modules::Native::NativeAndroid::LookUpHostClasses();
    // Must come before the last lines of SetUp: it clears isBundle and releases the script paths,
    // so a later call would undo the release chain and the "good" root.
    ResetStatics();
    // The process id in the name keeps test processes running side by side from writing to one
    // file. Without LUMEKO_BUILD_DIR the file goes to /tmp.
    trace_ = std::filesystem::path(std::getenv("LUMEKO_BUILD_DIR") ? std::getenv("LUMEKO_BUILD_DIR") : "/tmp") /
             ("lua_trace_" + std::to_string(::getpid()) + ".txt");
    // Tests in one process share this path, so lines left by an earlier one are dropped before the
    // path is exported to the scripts.
    std::filesystem::remove(trace_);
    ::setenv("LUMEKO_LUA_TRACE", trace_.c_str(), 1);
    SubAppSys::Global::isBundle = true;  // the release chain: cache, script roots, catalogs
    UseRoot("good");
  }
  void TearDown() override {
    // The engine goes down first, while the statics and the fake host are still in place; the host
    // is removed last.
    EngineFixture::TearDown();
    ResetStatics();
    Engine::Android::Testing::FakeHost::Uninstall();
    std::filesystem::remove(trace_);
  }

  // Puts the runtime's static state back to its starting values. A new static that outlives a test
  // belongs here too, or its value leaks into the next one.
  static void ResetStatics() {
    XLuaManager::IsInit = false;
    XLuaManager::m_AssetsMap.clear();
    Framework::XLuas::XLuaConfig::isXxtea = false;
    Framework::XLuas::LuaScriptPathManager::Instance().Release();
    Framework::XLuas::GameObjectExtension::DeleteAllLuaData();
    Framework::XLuas::BackKey::SetProbe(nullptr);
    Modules::EventListener::CustomEventListener::ClearAll();
    Modules::Addressable::AysncLoaderManger::Release();
    SubAppSys::Global::isBundle = false;
    SubAppSys::SubAppInfo::CurrentModuleKey.reset();
    App::SubAppSystem::ResetForTests();
    App::BuildInModulesCtrl::ResetForTests();
    App::Info::ResetForTests();
    Engine::Screen::Reset();
  }

  static std::filesystem::path Fixtures() {
    return Tests::SourcePath("tests/fixtures/lua/runtime");
  }
  // Registers fixture root `name` as the "Framework" module's script root.
  static void UseRoot(const std::string& name) {
    Framework::XLuas::LuaScriptPathManager::Instance().UpdateLuaPath((Fixtures() / name).string(), "Framework", false);
  }

  // Reads the file afresh on a call, so it shows what scripts have written up to now. "a\nb\n"
  // gives two lines, with no empty one at the end.
  std::vector<std::string> Trace() const {
    std::vector<std::string> lines;
    std::istringstream in(Tests::ReadFileText(trace_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  void ClearTrace() { std::filesystem::remove(trace_); }
  // Counts whole-line matches only: "start" does not match "start 2".
  std::size_t CountTrace(const std::string& line) const {
    std::size_t n = 0;
    for (const auto& l : Trace()) n += l == line ? 1 : 0;
    return n;
  }

  // Runs a chunk in the current environment and returns its one result as T.
  template <class T>
  T Eval(const std::string& expression) {
    // The text is prefixed with "return", so it must be an expression: "1 + 2" runs as "return 1 +
    // 2". Results after the first are ignored.
    auto results = XLuaManager::Instance()->LuaEnvInstance()->DoString("return " + expression);
    return results.at(0).As<T>();
  }

  std::shared_ptr<Engine::Android::Testing::FakeHost> host_;
  std::filesystem::path trace_;
};

}  // namespace Lumeko::Testing
