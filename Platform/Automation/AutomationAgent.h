// The UI-automation agent on a scene object: its command event, raised on the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Core/Behaviour.h"

namespace Engine::Automation {

class AutomationAgent : public Behaviour {
 public:
  using CommandHandler =
      std::function<void(const std::string& groupName, const std::string& buttonName, const std::optional<std::string>& arg)>;

  // Returns an id for RemoveCommandReceived; 0 for an empty handler (nothing added).
  std::uint64_t AddCommandReceived(CommandHandler handler);
  void RemoveCommandReceived(std::uint64_t id);
  bool HasCommandListeners() const;

  // Raises the command event: at once on the main thread, else posted to the main loop. Returns false,
  // raising nothing, when no listener is registered. A driver thread calls it only while the agent lives
  // (its server stops before the agent goes); the posted delivery looks the agent up again.
  bool RaiseCommand(std::string groupName, std::string buttonName, std::optional<std::string> arg);

 private:
  void Deliver(const std::string& groupName, const std::string& buttonName, const std::optional<std::string>& arg);

  // Guarded so that a driver thread can ask for listeners; handlers only ever run on the main thread.
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, CommandHandler>> handlers_;
  std::uint64_t nextId_ = 1;
};

}  // namespace Engine::Automation
