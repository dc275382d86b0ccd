/*
 * Runs a UI-automation agent inside the game and passes its commands to a Lua function. Startup
 * checks for the marker file and calls Initialize, which builds a persistent game object with the
 * agent, subscribes OnCommandReceived and then opens the server. One shared handle records the
 * current agent and keeps a second from being created beside it. Commands are dropped silently
 * until the game and its scripts are ready, and standard exceptions from listening or from the
 * script call are logged instead of passed on.
 */
#include "GameEngine/Modules/Internal/Others/Runtime/AirTest/AirTest.h"

#include <exception>
#include <memory>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Modules/Internal/Debug/Settings/DevToolsSettings.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "Platform/Automation/AutomationAgent.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/Handle.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Lua/LuaException.h"
#include "Platform/Lua/LuaFunction.h"
#include "Platform/Lua/LuaTable.h"
#include "Platform/Text/Format.h"

namespace Lumeko::Modules {

using Engine::Automation::AutomationAgent;
using Framework::XLuas::XLuaManager;

namespace {

const std::shared_ptr<Log::ILog>& _log() {
  static const std::shared_ptr<Log::ILog> log = Log::LogManager::GetTypeLogger("Lumeko.Modules.AirTest");
  return log;
}

// The agent, or none; a handle, so an agent destroyed elsewhere reads as none.
Engine::Handle<AutomationAgent>& _instance() {
  static Engine::Handle<AutomationAgent> instance;
  return instance;
}

}  // namespace

void AirTest::Startup() {
  if (!Union::QMR::QuillmereLoader::FileExists("airtest.json")) return;
  _log()->Info("Startup");
  Initialize(false);
}

void AirTest::Initialize(bool force) {
  if (force) {
    // Destruction is immediate, not deferred to the end of the frame, so the old agent is gone
    // before its successor is created below.
    if (AutomationAgent* agent = _instance().Get()) Engine::Object::DestroyImmediate(agent->gameObject());
    _instance() = {};
  }
  // The handle also reads as null when the agent was destroyed elsewhere, so a new one is then
  // built even without `force`.
  if (!_instance().IsNull()) return;
  Engine::GameObject& go = Engine::GameObject::Create("AirTest");
  AutomationAgent& agent = go.AddComponent<AutomationAgent>();
  _instance() = Engine::Handle<AutomationAgent>(&agent);
  // Subscribed before the server starts, so no command can arrive without a receiver.
  agent.AddCommandReceived(&AirTest::OnCommandReceived);
  Engine::Object::DontDestroyOnLoad(&go);
  // Only the configured address (loopback unless set otherwise): the agent obeys whoever reaches it.
  const auto& settings = Debug::DevToolsSettings::Get();
  try {
    // When this throws, the agent and its handle stay in place: Initialize(false) then does
    // nothing, and only Initialize(true) tries to listen again.
    agent.StartServer(settings.agentAddress, settings.agentPort);
  } catch (const std::exception& e) {
    _log()->Error(Engine::Text::Format("automation agent cannot listen on {0} port {1}: {2}", settings.agentAddress,
                                       std::to_string(settings.agentPort), std::string(e.what())));
  }
}

void AirTest::OnCommandReceived(const std::string& groupName, const std::string& buttonName,
                                const std::optional<std::string>& arg) {
  // Looking must not create the manager: before the first launch there is nothing to call.
  if (!XLuaManager::IsInit || !XLuaManager::HasInstance()) return;
  XLuaManager* manager = XLuaManager::Instance();
  if (!manager->HasGameStart()) return;
  Engine::Lua::LuaEnv* env = manager->LuaEnvInstance();
  if (!env || env->IsDisposed()) return;
  try {
    // Each level of lk.Cheat.onCommandReceived may be undefined, so each is tested before the next
    // lookup.
    auto lk = env->Global().Get<Engine::Lua::LuaTable>("lk");
    if (lk.IsNil()) return;
    auto cheat = lk.Get<Engine::Lua::LuaTable>("Cheat");
    if (cheat.IsNil()) return;
    auto fn = cheat.Get<Engine::Lua::LuaFunction>("onCommandReceived");
    if (fn.IsNil()) return;
    fn.Call<void>(groupName, buttonName, arg);
  } catch (const std::exception& e) {
    // Only a LuaException carries a script stack trace; for other exceptions the second line of
    // the message stays empty.
    const auto* le = dynamic_cast<const Engine::Lua::LuaException*>(&e);
    _log()->Error(Engine::Text::Format("LUA: {0}\n {1}", std::string(e.what()), le ? le->StackTrace() : std::string()));
  }
}

}  // namespace Lumeko::Modules
