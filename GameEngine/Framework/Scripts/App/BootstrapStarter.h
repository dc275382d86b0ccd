// Registers the lazily started modules: the download engine ("DL") and the request layer ("Request").
#pragma once

namespace Lumeko::Framework::App {

class BootstrapStarter {
 public:
  static void Execute();
};

}  // namespace Lumeko::Framework::App
