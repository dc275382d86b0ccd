// What the desktop host answers: read from a JSON file, or the built-in default profile.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Android/HostValue.h"

namespace Player::Host {

struct HostProfile {
  // A network change during a download: once the host's job of `url` has received `atBytes` bytes the
  // host reports `networkType` (a "NetState" call-in and its answer to "util/getNetworkType"); with
  // `failTransfer` that job then fails as a lost connection (-999).
  struct NetChange {
    std::string url;
    std::int64_t atBytes = 0;
    std::string networkType;
    bool failTransfer = false;
  };

  std::string language = "zh";
  std::string country = "CN";
  std::string channel = "desktop";
  std::string versionName = "1.0.0";
  bool isDebug = false;  // the default profile plays a release build
  int ram = 4096;
  std::string networkType = "WIFI";  // compared exactly by the runtime
  std::int64_t freeSpaceBytes = 8LL * 1024 * 1024 * 1024;
  bool freeSpaceFails = false;  // the free-space route answers a failure
  int age = 5;
  bool supportBundle = false;
  std::string verifyAnswer = "1";  // what the verify dialog answers
  std::string deviceModel = "desktop";
  std::string appId = "lumeko.desktop";
  std::string baseUrl;
  std::optional<NetChange> netChange;
  std::map<std::string, Engine::Android::HostValue> persist;   // GamePersistHelper values
  std::map<std::string, Engine::Android::HostValue> metaData;  // manifest meta-data
  // The device stand-ins: permissions by mode ("1" camera, "2" microphone: granted?, and what a request
  // answers), and the camera devices in order.
  std::map<std::string, bool> permissions{{"1", true}, {"2", false}};
  struct Camera {
    std::string name;
    bool isFrontFacing = false;
  };
  std::vector<Camera> cameras{{"Back Camera", false}, {"Front Camera", true}};

  // Members absent from the file keep the defaults above. Throws on unreadable or non-object JSON.
  static HostProfile Load(const std::string& path);
  static HostProfile FromJson(const std::string& text);
  // The host's app configuration as it sends it: {"channel",...,"versionName"}.
  std::string AppConfigJson() const;
};

}  // namespace Player::Host
