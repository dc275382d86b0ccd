// A hook that makes file writes fail at a chosen step, so tests can show that a failure midway leaves
// the old file (a full disk cannot be made on demand everywhere the tests run).
#pragma once

#include <filesystem>
#include <functional>

namespace Engine::Files {

enum class FaultPoint { Create, Write, Flush, Rename };

// Called before each step of every FileReplacer; a non-zero result is the error number that step then
// fails with. Pass an empty function to remove the hook. Tests only.
void SetFaultHookForTesting(std::function<int(FaultPoint, const std::filesystem::path& target)> hook);

}  // namespace Engine::Files
