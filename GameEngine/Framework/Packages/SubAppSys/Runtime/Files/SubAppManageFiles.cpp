/*
 * Answers each request from one of two sources picked by the archive flag: the package reader,
 * asked with a path relative to the streaming-assets folder, or the file system. Text from the
 * file system is decoded to UTF-8 here, while archive text is returned as the reader gives it. On
 * the file system the existence checks turn errors into false, but reads and listings throw.
 * Nothing is remembered between calls.
 */
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Files/SubAppManageFiles.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>

#include "AssetArchive/QuillmereLoader.h"
#include "Platform/Core/Application.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/ReadFile.h"

namespace fs = std::filesystem;
using Lumeko::Union::QMR::QuillmereLoader;

namespace Lumeko::SubAppSys {

namespace {
std::string ReadFile(const std::string& path) {
  try {
    return Engine::Files::ReadWholeFile(path);
  } catch (const Engine::Files::FileError& e) {
    // A folder or a file without read permission is reported as denied; other error numbers take
    // the "could not find" message below.
    if (e.ErrorNumber() == EISDIR || e.ErrorNumber() == EACCES) {
      throw std::runtime_error("Access to the path '" + path + "' is denied.");
    }
    throw std::runtime_error("Could not find file '" + path + "'.");
  }
}

// Drops a UTF-8 mark; UTF-16 and UTF-32 marks are converted to UTF-8.
std::string DecodeText(std::string bytes) {
  // Compares as unsigned, because where char is signed the byte 0xEF would be negative and never
  // equal the mark.
  auto u = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 3 && u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF) return bytes.substr(3);
  int width = 0;
  bool big = false;
  // The four-byte marks are tested first: the little-endian UTF-32 mark FF FE 00 00 begins with
  // the UTF-16 mark FF FE and would otherwise be taken for it.
  if (bytes.size() >= 4 && u(0) == 0xFF && u(1) == 0xFE && u(2) == 0 && u(3) == 0) width = 4;
  else if (bytes.size() >= 4 && u(0) == 0 && u(1) == 0 && u(2) == 0xFE && u(3) == 0xFF) width = 4, big = true;
  else if (bytes.size() >= 2 && u(0) == 0xFF && u(1) == 0xFE) width = 2;
  else if (bytes.size() >= 2 && u(0) == 0xFE && u(1) == 0xFF) width = 2, big = true;
  // Without a mark the bytes count as UTF-8 already and are returned unchanged.
  if (!width) return bytes;
  std::string out;
  // Appends one code point as one to four UTF-8 bytes, with six bits in each continuation byte:
  // 0x20AC becomes E2 82 AC.
  auto put = [&](std::uint32_t cp) {
    if (cp < 0x80) out += static_cast<char>(cp);
    else if (cp < 0x800) out += static_cast<char>(0xC0 | (cp >> 6)), out += static_cast<char>(0x80 | (cp & 0x3F));
    else if (cp < 0x10000)
      out += static_cast<char>(0xE0 | (cp >> 12)), out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
          out += static_cast<char>(0x80 | (cp & 0x3F));
    else
      out += static_cast<char>(0xF0 | (cp >> 18)), out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
          out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), out += static_cast<char>(0x80 | (cp & 0x3F));
  };
  // Assembles one unit from its lowest byte up, so big-endian input is indexed from the far end:
  // the bytes 20 AC give 0x20AC.
  auto unit = [&](std::size_t i) -> std::uint32_t {
    std::uint32_t v = 0;
    for (int k = 0; k < width; ++k) v |= std::uint32_t(u(i + (big ? width - 1 - k : k))) << (8 * k);
    return v;
  };
  // Starts after the mark, which is exactly one unit long. Trailing bytes too few for a whole unit
  // are dropped.
  for (std::size_t i = static_cast<std::size_t>(width); i + width <= bytes.size(); i += width) {
    std::uint32_t cp = unit(i);
    // Joins a UTF-16 surrogate pair after checking that a whole second unit remains: D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The extra step of i skips the low half.
    if (width == 2 && cp >= 0xD800 && cp < 0xDC00 && i + 2 * width <= bytes.size()) {
      std::uint32_t lo = unit(i + width);
      if (lo >= 0xDC00 && lo < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        i += width;
      }
    }
    // A UTF-32 unit can exceed the last Unicode code point; such a value becomes the replacement
    // character.
    put(cp > 0x10FFFF ? 0xFFFD : cp);
  }
  return out;
}
}  // namespace

// With "/app/assets" as the prefix, "/app/assets/lua/a.lua" becomes "lua/a.lua". A path without
// the prefix is taken as already relative and passes through unchanged.
std::string SubAppManageFiles::ArchivePath(const std::string& path) {
  std::string prefix = Engine::Application::streamingAssetsPath();
  if (path.starts_with(prefix)) {
    std::string rest = path.substr(prefix.size());
    if (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.erase(0, 1);
    return rest;
  }
  return path;
}

std::string SubAppManageFiles::ReadAllText(const std::string& path, bool archive) {
  if (archive) return QuillmereLoader::ReadAllText(ArchivePath(path));
  return DecodeText(ReadFile(path));
}

std::vector<std::uint8_t> SubAppManageFiles::ReadAllBytes(const std::string& path, bool archive) {
  if (archive) return QuillmereLoader::ReadAllBytes(ArchivePath(path));
  std::string s = ReadFile(path);
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

bool SubAppManageFiles::FileExists(const std::string& path, bool archive) {
  if (archive) return QuillmereLoader::FileExists(ArchivePath(path));
  // The error_code overload makes a missing path or a failed query answer false instead of
  // throwing.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool SubAppManageFiles::DirectoryExists(const std::string& path, bool archive) {
  if (archive) return QuillmereLoader::DirectoryExists(ArchivePath(path));
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::vector<std::string> SubAppManageFiles::GetFiles(const std::string& path, bool archive, const std::string& pattern,
                                                     FileSearch option) {
  if (archive)
    return QuillmereLoader::GetFiles(ArchivePath(path), pattern,
                                     option == FileSearch::AllDirectories ? Union::QMR::SearchOption::AllDirectories
                                                                          : Union::QMR::SearchOption::TopDirectoryOnly);
  auto match = [&](const std::string& name) {
    // "*" and "?" wildcards, as the file system's listing takes them.
    std::function<bool(std::size_t, std::size_t)> m = [&](std::size_t p, std::size_t n) -> bool {
      // The pattern has to use up the whole name, so "a" does not match "ab".
      if (p == pattern.size()) return n == name.size();
      // A star either matches nothing and moves on, or takes one character and stays: for "*.lua"
      // on "a.lua" it takes "a", then the rest matches literally.
      if (pattern[p] == '*') return m(p + 1, n) || (n < name.size() && m(p, n + 1));
      return n < name.size() && (pattern[p] == '?' || pattern[p] == name[n]) && m(p + 1, n + 1);
    };
    return pattern.empty() || m(0, 0);
  };
  std::vector<std::string> out;
  // Checked before iterating so that a missing folder fails with this message and not the
  // iterator's own exception.
  if (!fs::is_directory(path)) throw std::runtime_error("Could not find a part of the path '" + path + "'.");
  auto visit = [&](const fs::directory_entry& e) {
    // Only the last path component is matched, so a pattern containing a folder part finds
    // nothing. Results come in the order the file system yields them, which is unspecified.
    if (e.is_regular_file() && match(e.path().filename().string())) out.push_back(e.path().string());
  };
  if (option == FileSearch::AllDirectories)
    for (auto& e : fs::recursive_directory_iterator(path)) visit(e);
  else
    for (auto& e : fs::directory_iterator(path)) visit(e);
  return out;
}

}  // namespace Lumeko::SubAppSys
