// The I/O failures of the package asset reader: bad paths, missing files and folders, a stale index.
#pragma once

#include <stdexcept>
#include <string>

namespace Lumeko::Union::QMR {

class IOException : public std::runtime_error {
 public:
  explicit IOException(const std::string& message = "I/O error occurred.") : std::runtime_error(message) {}
};

class FileNotFoundException : public IOException {
 public:
  FileNotFoundException(const std::string& message, std::string fileName)
      : IOException(message), fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

 private:
  std::string fileName_;
};

class DirectoryNotFoundException : public IOException {
 public:
  explicit DirectoryNotFoundException(const std::string& message = "Could not find a part of the path.")
      : IOException(message) {}
};

}  // namespace Lumeko::Union::QMR
