// Query, header and form maps: text to text, kept in the caller's order.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Lumeko::Net {

using StringMap = std::vector<std::pair<std::string, std::string>>;

}  // namespace Lumeko::Net
