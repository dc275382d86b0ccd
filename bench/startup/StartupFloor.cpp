// The start-up floor: a process that boots the platform, makes an empty scene and runs one frame.
#include <cstdio>

#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/SceneManager.h"

int main() {
  Engine::PlayerLoop loop;
  Engine::SceneManagement::SceneManager::CreateScene("Empty");
  loop.RunFrame(1.0 / 60);
  std::puts("floor: one frame");
  return 0;
}
