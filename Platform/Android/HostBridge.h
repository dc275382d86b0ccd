// The process-wide host: which IHostBridge answers, and whether there is one at all.
//
// No host installed is the development run without a host: every class lookup fails and calls are
// skipped by their callers. Install the host before the first lookup; class handles keep the host
// they were found on.
#pragma once

#include <memory>

#include "Platform/Android/IHostBridge.h"

namespace Engine::Android {

class HostBridge {
 public:
  static void SetHost(std::shared_ptr<IHostBridge> host);  // null removes it
  static std::shared_ptr<IHostBridge> Host();
  static bool IsHostPresent();
};

}  // namespace Engine::Android
