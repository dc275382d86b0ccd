// A fresh engine and Lua environment with the script surface registered; loads the Lua fixtures of
// tests/fixtures/lua/surface and evaluates script expressions.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "GameEngine/Framework/Scripts/XLua/ScriptSurface/ScriptSurface.h"
#include "Platform/Input/Input.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Lua/LuaException.h"
#include "Platform/Tween/TweenEngine.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace Lumeko::Testing {

// Gives each test its own LuaEnv, created after the base fixture is up and destroyed before it
// goes down. Tweens and input are reached through static calls, outside `env`, so they are reset
// on both sides of a test. The helpers run code through `env` and work only between SetUp and
// TearDown.
class SurfaceFixture : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    Framework::XLuas::RegisterScriptSurface();
    Engine::Tweening::TweenEngine::Clear();
    Engine::Input::Reset();
    env = std::make_unique<Engine::Lua::LuaEnv>();
  }
  void TearDown() override {
    // Goes before env.reset() so that no tween started by a script outlives its environment.
    Engine::Tweening::TweenEngine::Clear();
    env.reset();
    Engine::Input::Reset();
    EngineFixture::TearDown();
  }
  // Runs tests/fixtures/lua/surface/<name>.lua; its chunk's results are returned.
  std::vector<Engine::Lua::LuaValue> Load(const std::string& name) {
    const auto path = Lumeko::Tests::SourcePath("tests/fixtures/lua/surface/" + name + ".lua");
    // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failure the
    // method carries on.
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    return env->DoString(Lumeko::Tests::ReadFileText(path), "@" + name + ".lua");
  }
  Engine::Lua::LuaValue Eval(const std::string& expr) {
    // `expr` must be valid after "return": "1, 2" yields 1, and a call without results yields a
    // default LuaValue.
    auto r = env->DoString("return " + expr);
    return r.empty() ? Engine::Lua::LuaValue() : r[0];
  }
  std::string ErrorOf(const std::string& code) {
    try {
      env->DoString(code);
    } catch (const Engine::Lua::LuaException& e) {
      return e.what();
    }
    return "(no error)";
  }
  template <class T>
  void SetGlobal(const std::string& name, T value) {
    env->Global().Set(name, value);
  }

  std::unique_ptr<Engine::Lua::LuaEnv> env;
};

}  // namespace Lumeko::Testing
