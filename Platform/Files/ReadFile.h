// A whole file read into memory in one call.
#pragma once

#include <filesystem>
#include <string>

namespace Engine::Files {

// The file's bytes. Throws FileError (ENOENT when it is missing, EISDIR for a folder, ...).
std::string ReadWholeFile(const std::filesystem::path& path);

}  // namespace Engine::Files
