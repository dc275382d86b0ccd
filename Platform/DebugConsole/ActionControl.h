// The console's button of an action option: a title that pages read and rewrite, and a press.
#pragma once

#include <functional>
#include <string>

namespace Engine::DebugConsole {

class ActionControl {
 public:
  ActionControl(std::string title, std::function<void()> action) : title_(std::move(title)), action_(std::move(action)) {}

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  // Runs the action, as a click does; a failure is logged and the console goes on.
  void Press();

 private:
  std::string title_;
  std::function<void()> action_;
};

}  // namespace Engine::DebugConsole
