// The debug console on screen: its options drawn with Dear ImGui over the finished frame (the screen
// overlay pass of Platform/Render, headless too), one collapsible section per category, action options
// as buttons and toggles as check boxes; its input is the pointer (mouse, else the first touch) and the
// keys of Platform/Input.
//
// Invariants:
//  - Drawn only while the console shows at least one option; no settings file is written.
//  - A press runs its option after the frame is drawn, never while the lists are being built, so an
//    action that changes the options (the package page's refresh) changes the next frame.
//  - The font atlas holds the ASCII range and every character the titles have used so far: a title with
//    a new character rebuilds it before the next frame. Chinese titles need the font file (by default
//    WenQuanYi Micro Hei); without it they show as '?', logged once.
//  - Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Core/Rect.h"

namespace Engine::DebugConsole {

class ConsoleView {
 public:
  struct Options {
    std::string fontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    float fontSize = 18;
  };

  // Installs the view as the screen overlay pass; a second call replaces the first view.
  static ConsoleView& Install(Options options);
  static ConsoleView& Install() { return Install(Options{}); }
  // Removes it and its pass.
  static void Uninstall();
  // The installed view, or null.
  static ConsoleView* Current();

  // Whether the last drawn frame showed the console.
  bool Shown() const;
  // Where the last drawn frame showed the control titled `title`: pixels from the screen's top-left.
  std::optional<Rect> ControlRect(const std::string& title) const;
  // Whether the font file was loaded (so Chinese titles have their glyphs).
  bool HasFontFile() const;

  ~ConsoleView();
  ConsoleView(const ConsoleView&) = delete;
  ConsoleView& operator=(const ConsoleView&) = delete;

 private:
  explicit ConsoleView(Options options);
  struct State;
  std::unique_ptr<State> state_;  // the ImGui context and its font texture
};

}  // namespace Engine::DebugConsole
