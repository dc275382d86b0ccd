// Kinds of engine log entries.
#pragma once

namespace Engine {

// Values as the engine numbers them; crash-report code maps them by value.
enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

const char* LogTypeName(LogType type);

}  // namespace Engine
