// Log levels: a message of level L is written when the process-wide level is at most L.
#pragma once

#include <cstdint>

namespace Lumeko::Log {

enum class Level : std::int32_t { ALL = 0, DEBUG = 1, INFO = 2, WARN = 3, ERROR = 4, FATAL = 5, OFF = 6 };

}  // namespace Lumeko::Log
