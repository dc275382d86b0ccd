// Whether the back key (Escape) went down this frame. The platform input has no key state yet, so the
// player or a test installs the probe; without one the key never goes down.
#pragma once

#include <functional>

namespace Lumeko::Framework::XLuas {

class BackKey {
 public:
  static bool GetDown() { return Probe() ? Probe()() : false; }
  static void SetProbe(std::function<bool()> probe) { Probe() = std::move(probe); }

 private:
  static std::function<bool()>& Probe() {
    static std::function<bool()> probe;
    return probe;
  }
};

}  // namespace Lumeko::Framework::XLuas
