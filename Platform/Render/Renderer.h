// The frame renderer: SDL2's software renderer drawing the screen (Screen::width x height) into a surface,
// no display. Each frame, before the end-of-frame waits: the main camera's clear colour, the sprite
// renderers through its orthographic view (100 texture pixels per world unit), then the screen canvases
// by sorting order with their UI images (the sprite's texture, else the material's main texture, else a
// plain quad), tinted by `color`.
//
// SDL2 is opened on first use (Platform/SharedLibrary) and only its video subsystem is started, so an
// audio module opening SDL2 through a table of its own coexists with it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Render {

class Renderer {
 public:
  // Installs the renderer as the frame renderer and as the screen source of Texture2D::ReadPixels;
  // false (the reason logged once) when SDL2 cannot be opened.
  static bool Start();
  // Removes it and frees the surface.
  static void Stop();
  static bool IsRunning();
  // Draws one frame now (Start does not need to have run, only SDL2 to open).
  static bool RenderFrame();
  // The w x h pixels at (x, y) of the last frame, RGBA rows top to bottom; false before the first frame.
  static bool ReadScreen(int x, int y, int w, int h, std::vector<std::uint8_t>& rgba);
  // The last frame as a PNG file, written through a temporary name; throws Engine::Files::FileError or
  // std::runtime_error before the first frame.
  static void SaveFrame(const std::string& path);
  // Frames drawn since start (tests and benchmarks).
  static std::uint64_t FrameCount();
};

}  // namespace Engine::Render
