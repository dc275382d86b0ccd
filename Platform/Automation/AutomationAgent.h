// The UI-automation agent on a scene object: its command event, raised on the main loop, and its request
// server, whose one method "SendCommand" raises it.
#pragma once

#include <memory>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Core/Behaviour.h"

namespace Engine::Automation {

class AutomationServer;

class AutomationAgent : public Behaviour {
 public:
  AutomationAgent();
  ~AutomationAgent() override;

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

  // Starts answering requests on address:port (port 0: any free one), replacing a running server.
  // Throws std::system_error or std::invalid_argument when it cannot listen there.
  void StartServer(const std::string& address, std::uint16_t port);
  void StopServer();
  // The port the server listens on; 0 when it is not running.
  std::uint16_t ServerPort() const;

  // "SendCommand": params[0] must be an array; its nulls are dropped and the rest made texts (strings as
  // they are, other values as their JSON text). Two or more texts raise the command (group, button, the
  // third or none) and answer true; anything else, or no listener, answers false and raises nothing.
  bool SendCommand(const nlohmann::json& params);

  void OnDestroy() override;

 private:
  void Deliver(const std::string& groupName, const std::string& buttonName, const std::optional<std::string>& arg);

  // Guarded so that a driver thread can ask for listeners; handlers only ever run on the main thread.
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, CommandHandler>> handlers_;
  std::uint64_t nextId_ = 1;
  std::unique_ptr<AutomationServer> server_;
};

}  // namespace Engine::Automation
