// Rebuilds layouts: the sizes children first, then the rectangles parents first, horizontal before
// vertical.
//
// A rectangle marked for rebuild queues its layout root: itself, or the topmost of the unbroken chain of
// layout groups above it; a root with no controller is not queued. The queue is rebuilt once a frame,
// after LateUpdate and before the canvases draw, shallowest roots first, each root once however often
// it was marked. That step also marks the layouts whose inputs changed since their last rebuild: a
// controller's rectangle size, its children (which, active or not, their sizes) or what their text and
// images report. Main thread only.
#pragma once

#include <cstddef>

namespace Engine {
class RectTransform;
}

namespace Engine::UI {

class LayoutRebuilder {
 public:
  static void MarkLayoutForRebuild(RectTransform* rect);
  // Rebuilds the layout below `rect` now (`rect` as its root), whether marked or not. Null: nothing.
  static void ForceRebuildLayoutImmediate(RectTransform* rect);

  // Installs the frame step (done by the first layout component enabled).
  static void InstallStep();
  // The queued roots rebuilt, then the queue cleared; the frame step calls it.
  static void RebuildQueued();
  // Roots rebuilt since the process started (tests read the difference).
  static std::size_t rebuildCount();
};

}  // namespace Engine::UI
