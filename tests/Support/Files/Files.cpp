// Temporary folders, whole-file reads and writes, and shell commands for the tests.
#include "tests/Support/Files/Files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace Lumeko::Tests {

TempDir::TempDir(const std::string& prefix) {
  // Shared by all instances in the process and atomic, so folders made at the same time on several
  // threads get different numbers.
  static std::atomic<unsigned> counter{0};
  const fs::path base = fs::temp_directory_path();
  // A folder left behind by an earlier process with the same id is skipped, never reused.
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path p = base / (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // False means that the folder exists already or could not be created. Both lead to the next
    // number, up to 100 tries.
    if (fs::create_directory(p, ec)) {
      ::chmod(p.c_str(), 0755);
      path_ = std::move(p);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder below " + base.string());
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::vector<unsigned char> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators copy raw bytes without skipping white space. On a file that did not
  // open, the first iterator already equals the end, which gives the empty result.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const void* data, std::size_t size) {
  // A bare name such as "a.txt" has an empty parent, and there is no folder to create for it.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // The stream buffers its output, so a full disk may show only at the flush. A failed open or
  // write is caught here too, because the stream stays in its failed state.
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  std::fflush(nullptr);  // what the test printed so far comes before the command's own output
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[4096];
  std::size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) r.out.append(buf, n);
  const int status = ::pclose(pipe);
  // The wait status is not the exit code itself: a command ending with 3 gives 3 through
  // WEXITSTATUS, while one killed by a signal gives -1. A command the shell cannot find gives the
  // shell's own 127.
  r.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

fs::path SourcePath(const std::string& relative) {
  const char* top = std::getenv("LUMEKO_SOURCE_DIR");
  if (!top) throw std::runtime_error("LUMEKO_SOURCE_DIR is not set (run the test through ctest)");
  return fs::path(top) / relative;
}

std::string Hex(const std::vector<unsigned char>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    // High half first: 0x2f gives "2" and then "f".
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

std::string RandomPayload(std::size_t size, unsigned seed) {
  // The standard fixes the sequence of mt19937, so a seed gives the same bytes on every platform,
  // and a shorter payload is the start of a longer one with that seed.
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
  return s;
}

}  // namespace Lumeko::Tests
