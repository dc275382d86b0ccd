#include "Platform/Automation/AutomationAgent.h"

#include <algorithm>
#include <exception>

#include "Platform/Async/MainLoop.h"
#include "Platform/Core/Handle.h"
#include "Platform/Log/Debug.h"

namespace Engine::Automation {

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
