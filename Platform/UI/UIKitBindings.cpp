// Members scripts use on the UI types added with scalers, raw images and input modules.
#include "Platform/UI/UIKitBindings.h"

namespace Engine {
void RegisterUIKitBindings() {}
}  // namespace Engine
