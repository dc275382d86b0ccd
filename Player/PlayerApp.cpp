// The player's run: folders, application paths, the first scene and the frame loop.
#include "Player/PlayerApp.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "GameEngine/Framework/Packages/Prefs/Runtime/SecuritySettings.h"
#include "GameEngine/Framework/Scripts/App/ApplicationHelper.h"
#include "GameEngine/Framework/Scripts/App/InitializationScene.h"
#include "GameEngine/Framework/Scripts/XLua/ScriptSurface/ScriptSurface.h"
#include "Player/DemoDoneWatcher.h"
#include "Player/Host/HostSession.h"
#include "Platform/PlayerPrefs/PlayerPrefs.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Time.h"

namespace Player {

namespace fs = std::filesystem;

namespace {

bool MakeFolder(const std::string& path, fs::path& absolute, std::ostream& err) {
  std::error_code ec;
  fs::create_directories(path, ec);
  if (ec) {
    err << "lumeko: cannot create folder '" << path << "': " << ec.message() << "\n";
    return false;
  }
  absolute = fs::absolute(path, ec).lexically_normal();
  return true;
}

}  // namespace

int RunPlayer(const PlayerOptions& options, std::ostream& out, std::ostream& err) {
  fs::path data, cache;
  if (!MakeFolder(options.data, data, err) || !MakeFolder(options.cache, cache, err)) return 1;

  Engine::Application::SetPersistentDataPath(data.string());
  Engine::Application::SetTemporaryCachePath(cache.string());
  if (!options.package.empty()) {
    std::error_code ec;
    Engine::Application::SetDataPath(fs::absolute(options.package, ec).lexically_normal().string());
  }
  // Stored secrets and the engine preferences live in the data folder.
  Lumeko::Prefs::SecuritySettings::LoadFrom(data.string());
  Engine::PlayerPrefs::SetFolder(data.string());
  if (options.window) out << "lumeko: no window backend is built yet; running headless\n";

  Engine::PlayerLoop loop;
  // Scripts reach the engine's types under CS.Engine and the system's own under their full names.
  Lumeko::Framework::XLuas::RegisterScriptSurface();
  // The application log: "app.log" in the data folder, from the first frame on.
  Lumeko::Framework::App::ApplicationHelper::Instance();

  // The desktop host answers the protocol and writes the transcript; scene changes go there too.
  Player::Host::HostSession::Options hostOptions;
  hostOptions.dataFolder = data.string();
  hostOptions.handshake = false;  // the first scene's controller makes it
  auto session = Player::Host::HostSession::Start(hostOptions);
  Player::Host::Transcript* transcript = &session->Log();
  // The start-up benchmark asks for a stop at the entry scene with LUMEKO_EXIT_AT_ENTRY=1.
  const bool exitAtEntry = std::getenv("LUMEKO_EXIT_AT_ENTRY") != nullptr;
  auto sceneLoaded = Engine::SceneManagement::SceneManager::AddSceneLoaded(
      [transcript, exitAtEntry](Engine::SceneManagement::Scene scene, Engine::SceneManagement::LoadSceneMode) {
        transcript->Line("scene loaded: " + scene.name());
        if (scene.name() == Lumeko::Framework::App::InitializationScene::Name) return;
        transcript->Line("entry scene at frame " + std::to_string(Engine::Time::frameCount()));
        if (exitAtEntry) Engine::Application::Quit();
      });

  // The first scene, at once: the host's "LoadGame" and "StartGame" are delivered at the first frame
  // and must find its handler. The persistent manager watches for the demo's own end.
  Lumeko::Framework::App::InitializationScene::CreateNow(
      [](Engine::GameObject& manager) { manager.AddComponent<DemoDoneWatcher>(); });

  // Without --frames the run ends when the demo's script says it is done (Application::Quit).
  long long frames = options.frames.value_or(0);
  bool paced = !options.unpaced && !options.frames;
  long long ran = loop.Run(frames, paced);
  Engine::SceneManagement::SceneManager::RemoveSceneLoaded(sceneLoaded);
  Engine::PlayerPrefs::Save();
  out << "lumeko: ran " << ran << " frame" << (ran == 1 ? "" : "s") << "\n";
  return 0;
}

}  // namespace Player
