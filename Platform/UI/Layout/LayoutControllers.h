// The layout groups and content size fitters alive, each list in creation order. Their constructors
// and destructors keep the lists, so the layout step finds its controllers without walking every
// object of the scenes each frame (0.4 ms for a 3,000-object UI, most of it failed casts).
#pragma once

#include <vector>

namespace Engine::UI {

class LayoutGroup;
class ContentSizeFitter;

namespace LayoutControllers {

std::vector<LayoutGroup*>& Groups();
std::vector<ContentSizeFitter*>& Fitters();

}  // namespace LayoutControllers

}  // namespace Engine::UI
