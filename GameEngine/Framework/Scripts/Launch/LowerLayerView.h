// Fills the small view of the sub-app host that the Lua runtime reads (Packages/SubAppSys/Runtime/Host)
// from the full model: built-in module roots and the module-store manager slot.
#pragma once

namespace Lumeko::Framework::Launch {

class LowerLayerView {
 public:
  // Again after a built-in module switched between the archive and its persistent copy.
  static void Publish();
};

}  // namespace Lumeko::Framework::Launch
