// Fuzz target: any bytes opened as an archive fail only with ZipError; in one that opens, every entry
// reads whole or fails with ZipError, a stream read in small pieces gives the same bytes as ReadAll,
// and every name is found again by Locate (exactly and ignoring case).
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Zip/ZipArchive.h"
#include "Platform/Zip/ZipError.h"

namespace {

using Engine::Zip::ZipArchive;
using Engine::Zip::ZipError;

// The archive is a file in memory: the reader opens paths, and a disk file per input would be slow.
const std::string& ArchivePath(int& fd) {
  static int file = ::memfd_create("fuzz.zip", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(file);
  if (file < 0) std::abort();
  fd = file;
  return path;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

std::optional<std::vector<std::uint8_t>> ReadInPieces(const ZipArchive& zip, std::int64_t index, std::size_t piece) {
  try {
    auto stream = zip.OpenStream(index);
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[97];
    while (std::size_t n = stream.Read(buffer, std::min(piece, sizeof buffer))) out.insert(out.end(), buffer, buffer + n);
    // A stream at its end stays there.
    Check(stream.Read(buffer, 1) == 0);
    return out;
  } catch (const ZipError&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  int fd = -1;
  const std::string& path = ArchivePath(fd);
  Check(::ftruncate(fd, 0) == 0);
  Check(::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

  std::optional<ZipArchive> opened;
  try {
    opened = ZipArchive::Open(path);
  } catch (const ZipError&) {
    return 0;
  }
  const ZipArchive& zip = *opened;
  const std::int64_t count = zip.EntryCount();
  auto entries = zip.Entries();
  Check(static_cast<std::int64_t>(entries.size()) == count);
  try {
    (void)zip.Entry(count);
    std::abort();
  } catch (const ZipError&) {
  }

  // Enough entries to reach every kind of damage; a directory of thousands adds nothing but time.
  for (std::int64_t i = 0; i < std::min<std::int64_t>(count, 64); ++i) {
    const auto& e = entries[static_cast<std::size_t>(i)];
    Check(e.index == i && e.size >= 0);
    auto exact = zip.Locate(e.name);
    Check(exact && *exact <= i && zip.Entry(*exact).name == e.name);
    auto folded = zip.Locate(e.name, true);
    Check(folded && *folded <= i && SameIgnoringCase(zip.Entry(*folded).name, e.name));

    std::optional<std::vector<std::uint8_t>> all;
    try {
      all = zip.ReadAll(i);
      Check(static_cast<std::int64_t>(all->size()) == e.size);
    } catch (const ZipError&) {
    }
    auto pieces = ReadInPieces(zip, i, 1 + static_cast<std::size_t>(i % 97));
    Check(all.has_value() == pieces.has_value());
    if (all) Check(*all == *pieces);
  }
  return 0;
}
