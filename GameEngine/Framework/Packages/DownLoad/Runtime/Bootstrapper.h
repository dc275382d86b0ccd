// The download engine's start-up routine, registered as "DL" in the bootstrap registry at launch.
#pragma once

#include "GameEngine/Framework/Packages/App/Util/IBootstrapper.h"

namespace Lumeko::DownLoad {

class Bootstrapper final : public Lumeko::App::Util::IBootstrapper {
 public:
  // Installs the statistics, the complex and the queue manager into DL, then registers the "md5",
  // "sha1" and "crc32" verifiers (a second run fails there, after replacing the members).
  void Execute() override;
};

}  // namespace Lumeko::DownLoad
