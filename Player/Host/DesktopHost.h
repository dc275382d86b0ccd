// The desktop host: answers the protocol routes and direct calls from its profile, keeps shared
// preferences in "shared_prefs.json" in the data folder (replaced whole under the host's lock through
// Engine::Files; a damaged file is moved aside to "shared_prefs.json.bad"),
// writes every exchange to the transcript, and after the handshake ("gameStatus" EngineStart) sends the
// U3D_NCI actions "LoadGame" then "StartGame".
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Platform/Android/IHostBridge.h"
#include "Player/Host/HostProfile.h"
#include "Player/Host/Transcript.h"

namespace Player::Host {

class DesktopHost : public Engine::Android::IHostBridge {
 public:
  // A route's answer: the whole reply envelope text. `query` is the text after "?" (may be empty).
  using RouteHandler = std::function<std::string(const std::string& query)>;

  DesktopHost(HostProfile profile, std::string dataFolder, std::shared_ptr<Transcript> transcript);

  // Adds or replaces a route (other services of the host, such as the relay of back-end requests).
  void AddRoute(const std::string& route, RouteHandler handler);

  // Changes the host's answer to "util/getNetworkType" and reports it as the call-in of the event
  // "NetState" (group "CommonCallback").
  void SetNetworkType(const std::string& type);

  // A call-in to "NativePluginEventHandler", written to the transcript; delivered on the main loop.
  void SendCallIn(const std::string& method, const std::optional<std::string>& text);

  // Envelope helpers: data written as a JSON string.
  static std::string Success(const std::string& data);
  static std::string Failure(const std::string& message);

  bool HasClass(const std::string& className) override;
  // The player's current activity (an object the media scanner is handed); the scanner's scanFile only
  // lands in the transcript.
  Engine::Android::HostValue GetStaticField(const std::string& className, const std::string& field,
                                            Engine::Android::ResultKind result) override;
  Engine::Android::HostValue CallStatic(const std::string& className, const std::string& method,
                                        const std::vector<Engine::Android::HostValue>& args,
                                        Engine::Android::ResultKind result) override;
  std::optional<std::map<std::string, Engine::Android::HostValue>> ManifestMetaData() override;

 private:
  std::string Answer(const std::string& url);
  Engine::Android::HostValue Direct(const std::string& shortClass, const std::string& method,
                                    const std::vector<Engine::Android::HostValue>& args,
                                    Engine::Android::ResultKind result);
  void LoadPreferences();
  void SavePreferences();  // with mutex_ held

  HostProfile profile_;
  std::string dataFolder_;
  std::shared_ptr<Transcript> transcript_;
  std::mutex mutex_;
  std::string networkType_;
  std::map<std::string, RouteHandler> routes_;
  std::map<std::string, std::string> preferences_;
  bool handshakeDone_ = false;
};

}  // namespace Player::Host
