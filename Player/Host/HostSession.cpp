// Start of the desktop host for a player run.
#include "Player/Host/HostSession.h"

#include <filesystem>
#include <map>
#include <memory>

#include "Platform/Devices/WebCam.h"

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeAndroid.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativePluginEventHandler.h"
#include "GameEngine/Modules/Internal/NativeProtocal/Runtime/NativeProtocol.h"
#include "GameEngine/Modules/Internal/Others/Runtime/DataHelper/GamePersistHelper.h"
#include "Platform/Android/HostBridge.h"
#include "Platform/Log/Debug.h"

namespace Player::Host {

std::unique_ptr<HostSession> HostSession::Start(const Options& options) {
  // If a later step throws, for example on an unreadable profile, this pointer runs the
  // destructor, which accepts members that are still null.
  std::unique_ptr<HostSession> s(new HostSession());
  s->transcript_ = std::make_shared<Transcript>(options.dataFolder);
  HostProfile profile = options.profilePath.empty() ? HostProfile{} : HostProfile::Load(options.profilePath);
  if (!options.baseUrl.empty()) profile.baseUrl = options.baseUrl;
  // The device's permissions and cameras stand in from the profile.
  Engine::Devices::Provider devices;
  // One copy shared by both callbacks, since the profile is moved into the host below. With the
  // default profile mode 1 is granted, mode 2 refused, and an unlisted mode 3 refused as well.
  auto permissions = std::make_shared<std::map<std::string, bool>>(profile.permissions);
  devices.hasAuthorization = [permissions](int mode) {
    auto it = permissions->find(std::to_string(mode));
    return it != permissions->end() && it->second;
  };
  devices.requestAuthorization = devices.hasAuthorization;
  for (const auto& c : profile.cameras) devices.cameras.push_back({c.name, c.isFrontFacing});
  Engine::Devices::SetProvider(std::move(devices));
  // Copied out before the profile is moved from.
  auto netChange = profile.netChange;
  s->host_ = std::make_shared<DesktopHost>(std::move(profile), options.dataFolder, s->transcript_);
  s->relay_ = BackendRelay::Install(*s->host_);
  s->downloads_ = HostDownloads::Install(*s->host_, (std::filesystem::path(options.dataFolder) / "host_downloads").string(),
                                         netChange);
  // The sink stays set after this call, so it holds the transcript weakly and drops lines once
  // that is gone.
  std::weak_ptr<Transcript> transcript = s->transcript_;
  Engine::Debug::SetSink([transcript](const Engine::LogEntry& e) {
    if (auto t = transcript.lock()) t->Line(std::string("[") + Engine::LogTypeName(e.type) + "] " + e.message);
  });
  Engine::Android::HostBridge::SetHost(s->host_);
  Lumeko::Modules::Native::NativeAndroid::LookUpHostClasses();
  Lumeko::Modules::Data::GamePersistHelper::LookUpHostClass();

  NativePluginEventHandler::Instance();
  if (!options.handshake) return s;
  Lumeko::App::Info::Initialize();
  Lumeko::Modules::Native::NativeAndroid::SupportEngineProtocol = Lumeko::App::Info::SupportEngineProtocol;
  if (Lumeko::App::Info::SupportEngineProtocol) {
    Lumeko::Modules::Native::NativeProtocol::GameStatus(GameEngine::Framework::GameStatus::EngineStart);
  } else {
    Lumeko::Modules::Native::NativeProtocol::StartSplash();
  }
  return s;
}

HostSession::~HostSession() {
  relay_.reset();
  downloads_.reset();
  Engine::Debug::SetSink(nullptr);
  Engine::Android::HostBridge::SetHost(nullptr);
  // Looked up again now that no host is set, as Start did once one was.
  Lumeko::Modules::Native::NativeAndroid::LookUpHostClasses();
}

}  // namespace Player::Host
