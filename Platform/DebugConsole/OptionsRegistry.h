// The debug console's options: the containers registered with it, each once, in registration order, and
// the options it shows, grouped by category in the order categories first appear, then by sort
// priority, then by the order they were added.
//
// Invariants:
//  - Adding an action option gives it its control (ActionControl) unless it already has one; removing it
//    drops it from the list but leaves the control to whoever holds the definition.
//  - A registered container's options are made once, at registration, from its registered type, and go
//    with it on removal.
//  - Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/DebugConsole/OptionContainer.h"
#include "Platform/DebugConsole/OptionDefinition.h"

namespace Engine::DebugConsole {

class OptionsRegistry {
 public:
  static OptionsRegistry& Instance();

  // The console's service; later calls do nothing more.
  void Start() { started_ = true; }
  bool IsStarted() const { return started_; }

  // Adding a container already registered, or null, changes nothing.
  void AddOptionContainer(std::shared_ptr<OptionContainer> container);
  // False when the container was not registered.
  bool RemoveOptionContainer(const OptionContainer* container);
  const std::vector<std::shared_ptr<OptionContainer>>& Containers() const { return containers_; }

  // Adding an option already shown, or null, changes nothing.
  void AddOption(std::shared_ptr<OptionDefinition> option);
  // False when the option was not shown.
  bool RemoveOption(const OptionDefinition* option);
  // Every shown option in display order.
  std::vector<std::shared_ptr<OptionDefinition>> Options() const;
  std::vector<std::shared_ptr<OptionDefinition>> OptionsIn(const std::string& category) const;
  // The first shown option with this title, or null (for tests and scripted clicks).
  std::shared_ptr<OptionDefinition> Find(const std::string& title) const;

  // Forgets every container and option and stops the service (tests start each case clean).
  void Clear();

 private:
  OptionsRegistry() = default;
  struct Shown {
    std::shared_ptr<OptionDefinition> option;
    const OptionContainer* owner;  // the container it came from, or null
  };
  void Show(std::shared_ptr<OptionDefinition> option, const OptionContainer* owner);

  bool started_ = false;
  std::vector<std::shared_ptr<OptionContainer>> containers_;
  std::vector<Shown> options_;
};

}  // namespace Engine::DebugConsole
