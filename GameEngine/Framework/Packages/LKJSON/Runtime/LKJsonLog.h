// The one place the JSON library reports a swallowed failure (safe forms, generic To, list and map steps).
#pragma once

#include <exception>

namespace Lumeko::LKJsonLog {

// Writes the failure as an exception entry.
void Exception(std::exception_ptr e);

}  // namespace Lumeko::LKJsonLog
