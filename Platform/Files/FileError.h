// The failure of a file operation: the system's error number and the path it concerned.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace Engine::Files {

class FileError : public std::system_error {
 public:
  FileError(int errorNumber, const std::string& what, std::filesystem::path path)
      : std::system_error(errorNumber, std::generic_category(), what + " '" + path.string() + "'"),
        path_(std::move(path)) {}

  int ErrorNumber() const { return code().value(); }  // ENOSPC for a full disk, ENOENT, EACCES, ...
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace Engine::Files
