/*
 * Refuses a folder before reading anything, then appends pieces until a read returns 0, so the end
 * comes from the reads and not from the reported size.
 */
#include "Platform/Files/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/Files/FileError.h"

namespace Engine::Files {

std::string ReadWholeFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw FileError(errno, "cannot open", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    // st starts zeroed, so after a failed fstat it does not look like a folder and errno is used,
    // taken before close can change it.
    int code = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    throw FileError(code, "cannot read", path);
  }
  std::string out;
  // The size is a hint only: the file may grow or shrink while it is read.
  if (S_ISREG(st.st_mode) && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before it delivered bytes; try again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int code = errno;
      ::close(fd);
      throw FileError(code, "cannot read", path);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace Engine::Files
