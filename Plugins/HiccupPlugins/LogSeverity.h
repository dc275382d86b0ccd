// Severities of crash-report lines.
#pragma once

// HandleLine compares these numbers, so their order ranks the severities.
enum class LogSeverity { Log = 0, LogDebug = 1, LogInfo = 2, LogWarning = 3, LogAssert = 4, LogError = 5, LogException = 6 };

const char* LogSeverityName(LogSeverity severity);
