// Starts the desktop host for a run of the player:
//
//   Player::Host::HostSession::Options o;
//   o.dataFolder = Engine::Application::persistentDataPath();
//   o.profilePath = "";                 // empty: the built-in default profile
//   auto session = Player::Host::HostSession::Start(o);   // after the frame loop exists
//
// Start installs the host (with its download service, keeping its jobs in "host_downloads" of the data
// folder), routes the log's lines into the transcript, makes the host-callback object
// "NativePluginEventHandler" under "Boot", runs Info.Initialize, switches the protocol to the
// engine-message channel and reports EngineStart. The host then sends "LoadGame" and "StartGame",
// delivered on the main loop's next drains.
#pragma once

#include <memory>
#include <string>

#include "Player/Host/BackendRelay.h"
#include "Player/Host/DesktopHost.h"
#include "Player/Host/HostDownloads.h"
#include "Player/Host/Transcript.h"

namespace Player::Host {

class HostSession {
 public:
  struct Options {
    std::string dataFolder;
    std::string profilePath;
    // Run Info.Initialize and report EngineStart here. The player leaves that to its first scene, which
    // makes the handshake itself; tests of the host alone keep it.
    bool handshake = true;
    // Replaces the profile's baseUrl (the answer to "base/getBaseUrl") when not empty.
    std::string baseUrl = "";
  };

  static std::unique_ptr<HostSession> Start(const Options& options);
  ~HostSession();

  DesktopHost& Host() { return *host_; }
  Transcript& Log() { return *transcript_; }

 private:
  HostSession() = default;
  std::shared_ptr<Transcript> transcript_;
  std::shared_ptr<DesktopHost> host_;
  std::shared_ptr<HostDownloads> downloads_;
  std::shared_ptr<BackendRelay> relay_;  // declared last: its exchanges end before the host goes
};

}  // namespace Player::Host
