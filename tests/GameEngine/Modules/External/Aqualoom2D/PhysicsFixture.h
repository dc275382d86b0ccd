// A headless scene for the physics components: a clean engine per test, captured log lines, scenes
// built in one go (so the manager's start finds everything), fixed steps, and a recorder that sits in
// front of liquidfundll to see the arguments callers send.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "GameEngine/Modules/External/Aqualoom2D/API/AQAPINative.h"
#include "Platform/Core/GameObject.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Time.h"
#include "Platform/Log/Debug.h"
#include "Platform/Render/Renderer.h"

namespace PhysicsTest {

struct Pixel {
  int r, g, b;
};
// The last rendered frame of size x size pixels, bottom row first so that row y is screen y.
inline std::vector<Pixel> ScreenPixels(int size) {
  std::vector<std::uint8_t> rgba;
  EXPECT_TRUE(Engine::Render::Renderer::ReadScreen(0, 0, size, size, rgba));
  std::vector<Pixel> px(static_cast<std::size_t>(size) * size);
  for (int row = 0; row < size && !rgba.empty(); ++row)
    for (int x = 0; x < size; ++x) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(row) * size + x) * 4];
      px[static_cast<std::size_t>(size - 1 - row) * size + x] = {p[0], p[1], p[2]};
    }
  return px;
}

class PhysicsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::PlayerLoop::ResetEngine();
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { log.push_back(e.message); });
    loop = std::make_unique<Engine::PlayerLoop>();
  }
  void TearDown() override {
    AQAPINative::Override(nullptr);
    Engine::SceneManagement::SceneManager::Reset();
    loop.reset();
    Engine::PlayerLoop::ResetEngine();
    Engine::Debug::SetSink({});
  }
  // Builds a scene with `fill` and loads it; objects wake (and the manager starts) after the build.
  void Scene(std::function<void()> fill) {
    using Engine::SceneManagement::SceneManager;
    SceneManager::RegisterScene("Physics", [fill](Engine::SceneManagement::Scene&) { fill(); });
    SceneManager::LoadScene("Physics");
    loop->RunFrame(0);
  }
  // Frames of one fixed step each.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) loop->RunFrame(Engine::Time::fixedDeltaTime());
  }
  bool Logged(const std::string& fragment) const {
    for (auto& l : log)
      if (l.find(fragment) != std::string::npos) return true;
    return false;
  }
  static Engine::GameObject& Object(const std::string& name, Engine::Vector3 at = {}, float degrees = 0) {
    auto& go = Engine::GameObject::Create(name);
    go.transform()->SetPosition(at);
    go.transform()->SetEulerAngles({0, 0, degrees});
    return go;
  }

  std::unique_ptr<Engine::PlayerLoop> loop;
  std::vector<std::string> log;
};

}  // namespace PhysicsTest
