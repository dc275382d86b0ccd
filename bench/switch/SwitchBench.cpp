// The switch benchmark's driver: the player's start-up on a package whose sub-apps do nothing by
// themselves, then 20 switches between "DemoGarden" and "DemoRiver" made from here, headless and unpaced,
// with the desktop host (which answers at once). Prints one line per switch (milliseconds from
// LoadModuleAsync to the end of the new entry scene's first frame) and the Lua heap and resident memory
// after the 1st and the 20th.
//
// usage: switch_bench PACKAGE DATA_DIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Host/SubAppInfo.h"
#include "GameEngine/Framework/Scripts/App/InitializationScene.h"
#include "GameEngine/Framework/Scripts/XLua/ScriptSurface/ScriptSurface.h"
#include "GameEngine/Framework/Scripts/XLua/LuaScriptManager/XLuaManager.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Screen.h"
#include "Platform/Log/Debug.h"
#include "Platform/Lua/LuaEnv.h"
#include "Platform/Render/Renderer.h"
#include "Player/Host/HostSession.h"

namespace {

long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double LuaHeapKb() {
  using Lumeko::Framework::XLuas::XLuaManager;
  if (!XLuaManager::HasInstance() || !XLuaManager::Instance()->LuaEnvInstance()) return 0;
  auto r = XLuaManager::Instance()->LuaEnvInstance()->DoString("return collectgarbage('count')");
  return r.empty() ? 0 : r[0].As<double>();
}

std::string Active() { return Engine::SceneManagement::SceneManager::GetActiveScene().name(); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: switch_bench PACKAGE DATA_DIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  fs::path data = fs::absolute(argv[2]);
  fs::create_directories(data);
  Engine::Application::SetPersistentDataPath(data.string());
  Engine::Application::SetTemporaryCachePath(data.string() + "-cache");
  Engine::Application::SetDataPath(fs::absolute(argv[1]).string());
  Engine::PlayerLoop loop;
  Engine::Screen::SetResolution(1280, 720);
  if (!Engine::Render::Renderer::Start()) return 1;
  Lumeko::Framework::XLuas::RegisterScriptSurface();
  Player::Host::HostSession::Options host;
  host.dataFolder = data.string();
  host.handshake = false;
  auto session = Player::Host::HostSession::Start(host);
  Engine::Debug::SetSink([](const Engine::LogEntry&) {});
  Lumeko::Framework::App::InitializationScene::CreateNow();
  const double frame = 1.0 / 60;
  for (int i = 0; i < 2000 && Active() != "Garden"; ++i) loop.RunFrame(frame);
  if (Active() != "Garden") {
    std::fprintf(stderr, "switch_bench: the entry scene never came\n");
    return 1;
  }
  loop.RunFrame(frame);
  const char* targets[][2] = {{"DemoRiver", "River"}, {"DemoGarden", "Garden"}};
  for (int n = 1; n <= 20; ++n) {
    const auto& [module, scene] = targets[(n - 1) % 2];
    auto t0 = std::chrono::steady_clock::now();
    Lumeko::SubAppSys::SubAppInfo::LoadModuleAsync(module, "");
    int frames = 0;
    while (Active() != scene && frames < 2000) loop.RunFrame(frame), ++frames;
    loop.RunFrame(frame);  // the new entry scene's first frame, drawn
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (Active() != scene) {
      std::fprintf(stderr, "switch_bench: switch %d to %s did not arrive\n", n, module);
      return 1;
    }
    std::printf("switch %d to %s: %.3f ms (%d frames)\n", n, module, ms, frames + 1);
    if (n == 1 || n == 20) std::printf("memory after switch %d: lua %.1f KB, resident %ld KB\n", n, LuaHeapKb(), ResidentKb());
  }
  Engine::Render::Renderer::Stop();
  return 0;
}
