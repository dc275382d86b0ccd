// The player's run: folders, application paths, the first scene and the frame loop.
#include "Player/PlayerApp.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <system_error>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/App/SubAppSystem/BundleServerInfo.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/SecuritySettings.h"
#include "GameEngine/Framework/Scripts/App/ApplicationHelper.h"
#include "GameEngine/Framework/Scripts/App/InitializationLoader.h"
#include "GameEngine/Framework/Scripts/App/InitializationScene.h"
#include "GameEngine/Framework/Scripts/Tools/ToolsComponents.h"
#include "GameEngine/Framework/Scripts/XLua/ScriptSurface/ScriptSurface.h"
#include "GameEngine/Framework/Scripts/XLua/Support/BackKey.h"
#include "GameEngine/Modules/External/Aqualoom2D/AQSceneComponents.h"
#include "GameEngine/Modules/External/MathLib/MathLibTypes.h"
#include "GameEngine/Modules/External/Slicer2D/Slicer2DTypes.h"
#include "GameEngine/Modules/Internal/Animators/AnimatorAssets.h"
#include "GameEngine/Modules/Internal/Audio/AudioAssets.h"
#include "GameEngine/Modules/Internal/DynamicAtlas/Runtime/DynamicAtlasComponents.h"
#include "GameEngine/Modules/Internal/Effect/EffectComponents.h"
#include "GameEngine/Modules/Internal/HandTracking/HandTrackingTypes.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugInfo/DebugInfoComponents.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DebugLabels/DebugLabelsComponents.h"
#include "GameEngine/Modules/Internal/ScreenAdapter/ScreenAdapterComponents.h"
#include "GameEngine/Modules/Internal/TopTips/Runtime/TopTipsComponents.h"
#include "GameEngine/Modules/Internal/Touch/TouchComponents.h"
#include "Platform/Assets/BuiltinResources.h"
#include "Platform/Audio/AudioOutput.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Core/SceneManager.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/ScriptBehaviour.h"
#include "Platform/Core/Time.h"
#include "Platform/DebugConsole/View/ConsoleView.h"
#include "Platform/Input/Input.h"
#include "Platform/Input/Physics2DTypes.h"
#include "Platform/PlayerPrefs/PlayerPrefs.h"
#include "Platform/Render/Renderer.h"
#include "Platform/Zip/ZipArchive.h"
#include "Player/DemoDoneWatcher.h"
#include "Player/Host/HostSession.h"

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
  // Every store, the log and the transcript are written here: find out now, not at the first save.
  fs::path probe = absolute / (".lumeko-write-check-" + std::to_string(::getpid()));
  errno = 0;
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool written = fd >= 0 && ::write(fd, "x", 1) == 1;
  int error = written ? 0 : (errno ? errno : EIO);
  if (fd >= 0) {
    ::close(fd);
    ::unlink(probe.c_str());
  }
  if (!written) err << "lumeko: cannot write in folder '" << path << "': " << std::strerror(error) << "\n";
  return written;
}

// The package must be a readable ZIP before any frame: otherwise the run would only log, much later,
// that no sub-app could be found.
bool CheckPackage(const std::string& path, std::ostream& err) {
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    err << "lumeko: package '" << path << "': no such file\n";
    return false;
  }
  if (!fs::is_regular_file(path, ec)) {
    err << "lumeko: package '" << path << "': not a file\n";
    return false;
  }
  try {
    Engine::Zip::ZipArchive::Open(path);
  } catch (const std::exception& e) {
    err << "lumeko: package '" << path << "' is not a usable ZIP archive: " << e.what() << "\n";
    return false;
  }
  return true;
}

// The error the launch ended with, if it ended with one.
std::optional<std::string> LaunchFailure() {
  auto launch = Lumeko::Framework::App::InitializationLoader::LaunchTask();
  if (!launch.IsValid() || !launch.IsFaulted()) return std::nullopt;
  try {
    std::rethrow_exception(launch.Exception());
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::string("unknown error");
  }
}

// Ends the run when the launch fails (a damaged package, a configuration text that does not parse):
// without it the player would idle until --frames ran out and exit 0.
class StartupWatcher : public Engine::ScriptBehaviour {
 protected:
  void Update() override {
    if (!LaunchFailure()) return;
    Engine::Application::Quit();
    SetEnabled(false);
  }
};

}  // namespace

int RunPlayer(const PlayerOptions& options, std::ostream& out, std::ostream& err) {
  fs::path data, cache;
  if (!MakeFolder(options.data, data, err) || !MakeFolder(options.cache, cache, err)) return 1;
  if (!options.package.empty() && !CheckPackage(options.package, err)) return 1;

  Engine::Application::SetPersistentDataPath(data.string());
  Engine::Application::SetTemporaryCachePath(cache.string());
  if (!options.package.empty()) {
    std::error_code ec;
    Engine::Application::SetDataPath(fs::absolute(options.package, ec).lexically_normal().string());
  }
  // Stored secrets and the engine preferences live in the data folder.
  Lumeko::Prefs::SecuritySettings::LoadFrom(data.string());
  Lumeko::App::BundleServerInfo::LoadSettings(data.string());
  Engine::PlayerPrefs::SetFolder(data.string());
  Engine::PlayerLoop loop;
  Engine::Screen::SetResolution(options.width, options.height);
  if (options.safeArea) {
    const auto& a = *options.safeArea;
    Engine::Screen::SetSafeArea(Engine::Rect(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                                             static_cast<float>(a[3])));
  }
  // Every frame is drawn (headless) before the end-of-frame waits: captures read the finished frame.
  if (!Engine::Render::Renderer::Start()) out << "lumeko: no renderer (SDL2 could not be opened); frames are not drawn\n";
  if (options.window) {
    std::string error;
    if (Engine::Render::Renderer::OpenWindow("lumeko", error))
      out << "lumeko: window open (" << Engine::Render::Renderer::ScreenRendererName() << " renderer)\n";
    else
      err << "lumeko: --window: " << error << "; running headless\n";
  }
  // The debug console shows over every frame once a debug launch or a script gives it options.
  Engine::DebugConsole::ConsoleView::Install();
  // Escape is the back key.
  Lumeko::Framework::XLuas::BackKey::SetProbe([] { return Engine::Input::GetKeyDown(Engine::KeyCode::Escape); });
  Engine::Input::InstallStep();
  // The application's built-in resources (the tips' templates) come from the package archive.
  Engine::Assets::BuiltinResources::SetFileReader([](const std::string& path) -> std::optional<std::string> {
    if (!Lumeko::Union::QMR::QuillmereLoader::IsInitialized() || !Lumeko::Union::QMR::QuillmereLoader::FileExists(path))
      return std::nullopt;
    auto bytes = Lumeko::Union::QMR::QuillmereLoader::ReadAllBytes(path);
    return std::string(bytes.begin(), bytes.end());
  });
  // Sound goes through our mixer to SDL2's output, opened by the first sound: the default device with a
  // window, else SDL's silent "dummy" driver (which keeps real time) unless SDL_AUDIODRIVER names one.
  Engine::Audio::AudioOutput::UseDevice(options.window || std::getenv("SDL_AUDIODRIVER") ? "" : "dummy");
  // The kits' asset formats (mixers, clips, controllers, sync data) and their scene components.
  Lumeko::Modules::Audio::RegisterAudioAssets();
  Lumeko::Modules::Animators::RegisterAnimatorAssets();
  Lumeko::Modules::Touch::RegisterTouchComponents();
  Lumeko::Modules::ScreenAdapter::RegisterScreenAdapterComponents();
  Lumeko::Modules::TopTips::RegisterTopTipsComponents();
  Lumeko::Others::RegisterDebugInfoComponents();
  Lumeko::Others::RegisterDebugLabelsComponents();
  Orbitex::RegisterDynamicAtlasComponents();
  Lumeko::Framework::Tools::RegisterToolsComponents();
  Lumeko::Modules::Effect::RegisterEffectComponents();
  // Scripts reach the engine's types under CS.Engine and the system's own under their full names.
  Lumeko::Framework::XLuas::RegisterScriptSurface();
  // The physics components: scene documents make them, scripts reach them by their bare names.
  Aqualoom2D::RegisterSceneComponents();
  // Slicing, its geometry, the 2D colliders and joints, and hand tracking: reached by full name.
  Engine::RegisterPhysics2DTypes();
  Lumeko::Modules::External::MathLib::RegisterTypes();
  Lumeko::Modules::External::Slice2D::RegisterTypes();
  Lumeko::Modules::HandTracking::RegisterTypes();
  // The application log: "app.log" in the data folder, from the first frame on.
  Lumeko::Framework::App::ApplicationHelper::Instance();

  // The desktop host answers the protocol and writes the transcript; scene changes go there too.
  Player::Host::HostSession::Options hostOptions;
  hostOptions.dataFolder = data.string();
  hostOptions.handshake = false;  // the first scene's controller makes it
  hostOptions.profilePath = options.hostProfile;
  hostOptions.baseUrl = options.packageServer;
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

  auto& watcher = Engine::GameObject::Create("StartupWatcher");
  Engine::Object::DontDestroyOnLoad(&watcher);
  watcher.AddComponent<StartupWatcher>();

  // Without --frames the run ends when the demo's script says it is done (Application::Quit).
  long long frames = options.frames.value_or(0);
  bool paced = !options.unpaced && !options.frames;
  long long ran = loop.Run(frames, paced);
  Engine::SceneManagement::SceneManager::RemoveSceneLoaded(sceneLoaded);
  Engine::PlayerPrefs::Save();
  Engine::Render::Renderer::Stop();
  out << "lumeko: ran " << ran << " frame" << (ran == 1 ? "" : "s") << "\n";
  if (auto failure = LaunchFailure()) {
    err << "lumeko: start-up failed: " << *failure << "\n";
    return 1;
  }
  return 0;
}

}  // namespace Player
