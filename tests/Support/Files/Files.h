// Test support on real files: a temporary folder that cleans up after itself, whole-file reads and
// writes, and a command line run through the shell with its output collected.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Lumeko::Tests {

// A fresh folder "<system temp>/<prefix>-<pid>-<n>" (mode 0755, so a peer running as another user can
// read it), removed with everything in it by the destructor.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "lumeko-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// The whole file, as bytes or as text; empty when it cannot be read.
std::vector<unsigned char> ReadFile(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);

// Replaces the file with exactly these bytes, creating its folders first.
void WriteFile(const std::filesystem::path& path, const void* data, std::size_t size);
inline void WriteFile(const std::filesystem::path& path, std::string_view text) {
  WriteFile(path, text.data(), text.size());
}
template <class Container>
  requires requires(const Container& c) {
    c.data();
    c.size();
  }
void WriteFile(const std::filesystem::path& path, const Container& bytes) {
  WriteFile(path, bytes.data(), bytes.size() * sizeof(*bytes.data()));
}

struct CommandResult {
  int exitCode = -1;  // the command's exit status; -1 when it could not run or was killed
  std::string out;    // its standard output (standard error goes to the test's own)
};

// Runs `command` through /bin/sh and waits for it.
CommandResult RunCommand(const std::string& command);

// The path of a file of the source tree: "$LUMEKO_SOURCE_DIR/<relative>" (ctest sets the variable).
std::filesystem::path SourcePath(const std::string& relative);

// Lower-case hexadecimal, two digits a byte (for command lines such as openssl's -K).
std::string Hex(const std::vector<unsigned char>& bytes);

// A deterministic pseudo-random payload of `size` bytes.
std::string RandomPayload(std::size_t size, unsigned seed = 1);

}  // namespace Lumeko::Tests
