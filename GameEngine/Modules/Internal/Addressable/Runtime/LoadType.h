// The lifetime of a tracked asset.
#pragma once

namespace Lumeko::Modules::Addressable {

enum class LoadType { Follow = 0, Manual = 1, Global = 2 };

}  // namespace Lumeko::Modules::Addressable
