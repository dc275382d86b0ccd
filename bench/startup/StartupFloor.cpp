// The start-up floor: a process that boots the platform and its renderer, makes an empty scene and runs
// (and draws) one frame.
#include <cstdio>

#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Screen.h"
#include "Platform/Render/Renderer.h"

int main() {
  Engine::PlayerLoop loop;
  Engine::Screen::SetResolution(1280, 720);
  Engine::Render::Renderer::Start();
  Engine::SceneManagement::SceneManager::CreateScene("Empty");
  loop.RunFrame(1.0 / 60);
  std::puts("floor: one frame");
  Engine::Render::Renderer::Stop();
  return 0;
}
