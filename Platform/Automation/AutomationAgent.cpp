/*
 * Passes commands, each a group name, a button name and an optional argument, to registered
 * listeners. A request from the server enters at SendCommand, which turns its JSON into texts;
 * RaiseCommand then picks a direct call or a post to the main loop, and both ways end in Deliver.
 * The listener list and its id counter are shared between threads under one mutex, which is not
 * held while a listener runs.
 */
#include "Platform/Automation/AutomationAgent.h"

#include <algorithm>
#include <exception>
#include <map>

#include "Platform/Async/MainLoop.h"
#include "Platform/Automation/AutomationServer.h"
#include "Platform/Core/Handle.h"
#include "Platform/Log/Debug.h"

namespace Engine::Automation {

// Both are defined here because the header only forward-declares AutomationServer, and destroying
// the unique_ptr needs the complete type.
AutomationAgent::AutomationAgent() = default;
AutomationAgent::~AutomationAgent() = default;

void AutomationAgent::StartServer(const std::string& address, std::uint16_t port) {
  // The old server goes first so that its port is free when the new one binds the same one. If the
  // new one throws, the agent is left without a server.
  server_.reset();
  std::map<std::string, AutomationServer::Method> methods;
  // The server calls methods on the main loop and never after it stopped, which happens before the
  // agent goes (OnDestroy, or the destructor at the latest).
  methods["SendCommand"] = [this](const nlohmann::json& params) { return nlohmann::json(SendCommand(params)); };
  server_ = std::make_unique<AutomationServer>(address, port, std::move(methods));
}

void AutomationAgent::StopServer() { server_.reset(); }

std::uint16_t AutomationAgent::ServerPort() const { return server_ ? server_->Port() : 0; }

void AutomationAgent::OnDestroy() { StopServer(); }

bool AutomationAgent::SendCommand(const nlohmann::json& params) {
  if (!params.is_array() || params.empty() || !params[0].is_array()) return false;
  std::vector<std::string> texts;
  // For example [["Menu", null, 5, "x", "y"]] gives "Menu", "5" and "x"; the loop stops at the
  // third text, so "y" is ignored.
  for (const auto& value : params[0]) {
    if (value.is_null()) continue;
    texts.push_back(value.is_string() ? value.get<std::string>() : value.dump());
    if (texts.size() == 3) break;
  }
  if (texts.size() < 2) return false;
  std::optional<std::string> arg;
  if (texts.size() == 3) arg = std::move(texts[2]);
  return RaiseCommand(std::move(texts[0]), std::move(texts[1]), std::move(arg));
}

std::uint64_t AutomationAgent::AddCommandReceived(CommandHandler handler) {
  if (!handler) return 0;
  std::lock_guard lock(mutex_);
  std::uint64_t id = nextId_++;
  handlers_.emplace_back(id, std::move(handler));
  return id;
}

void AutomationAgent::RemoveCommandReceived(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [id](const auto& h) { return h.first == id; }),
                  handlers_.end());
}

bool AutomationAgent::HasCommandListeners() const {
  std::lock_guard lock(mutex_);
  return !handlers_.empty();
}

bool AutomationAgent::RaiseCommand(std::string groupName, std::string buttonName, std::optional<std::string> arg) {
  // True means only that a listener was registered at this moment; a posted command may find none
  // left when it runs.
  if (!HasCommandListeners()) return false;
  auto& loop = Async::MainLoop::Instance();
  if (loop.IsMainThread()) {
    Deliver(groupName, buttonName, arg);
    return true;
  }
  // The object may be destroyed before the post runs: look it up again by id there.
  loop.Post([self = Handle<AutomationAgent>::FromId(GetInstanceID()), group = std::move(groupName),
             button = std::move(buttonName), a = std::move(arg)] {
    if (AutomationAgent* agent = self.Get()) agent->Deliver(group, button, a);
  });
  return true;
}

void AutomationAgent::Deliver(const std::string& groupName, const std::string& buttonName,
                              const std::optional<std::string>& arg) {
  std::vector<std::pair<std::uint64_t, CommandHandler>> snapshot;
  {
    std::lock_guard lock(mutex_);
    // Handlers run on a copy, outside the lock, so one may add or remove listeners without
    // deadlocking on the mutex. A listener removed during the loop still gets this command, and
    // one added gets only later ones.
    snapshot = handlers_;
  }
  // One failing listener is logged and the others still run, as with every engine callback.
  for (auto& [id, handler] : snapshot) {
    try {
      handler(groupName, buttonName, arg);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
}

}  // namespace Engine::Automation
