// The frame renderer: SDL2's renderer drawing the screen (Screen::width x height) into a surface with no
// display, or into a window (OpenWindow). Each frame, before the end-of-frame waits: every enabled camera
// by depth into its target (the screen or its render texture; cleared as its clear kind says), drawing
// the renderers of the layers in its culling mask and its camera canvases sorted back to front (sorting
// layer, order in layer, then far to near), post-processed by the image effects on its object; then the
// overlay canvases by sorting order. Everything goes through SDL_RenderGeometry, one draw per renderer
// or graphic.
//
// SDL2 is opened on first use (Platform/SharedLibrary) and only its video subsystem is started, so an
// audio module opening SDL2 through a table of its own coexists with it. Render textures are drawn by
// software renderers over their own pixels. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Engine::Render {

class Renderer {
 public:
  // Installs the renderer as the frame renderer, as the source of Texture2D::ReadPixels and as the
  // drawing of Camera::Render; false (the reason logged once) when SDL2 cannot be opened.
  static bool Start();
  // Removes it and frees the surface (and the window).
  static void Stop();
  static bool IsRunning();
  // Opens a window of the screen's size showing every frame (SDL's accelerated renderer where the machine
  // has one, else its software renderer), its mouse, finger, focus and key events fed to Input and its
  // close button quitting. False with `error` set when there is no display; the renderer stays headless.
  static bool OpenWindow(const std::string& title, std::string& error);
  static bool HasWindow();
  // The name of the renderer drawing the screen ("software", "opengl", ...).
  static std::string ScreenRendererName();
  // Draws one frame now (Start does not need to have run, only SDL2 to open).
  static bool RenderFrame();
  // The w x h pixels at (x, y) from the top-left of the last frame, RGBA rows top to bottom, alpha 255;
  // false before the first frame.
  static bool ReadScreen(int x, int y, int w, int h, std::vector<std::uint8_t>& rgba);
  // The last frame as a PNG file, written through a temporary name; throws Engine::Files::FileError or
  // std::runtime_error before the first frame.
  static void SaveFrame(const std::string& path);
  // Frames drawn since start (tests and benchmarks).
  static std::uint64_t FrameCount();
};

}  // namespace Engine::Render
