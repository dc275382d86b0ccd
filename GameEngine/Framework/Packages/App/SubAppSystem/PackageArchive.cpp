/*
 * Names, checks and unpacks downloaded archives. FileName reduces an address to its last path
 * segment and accepts it only if it passes the safe-name rule; Md5Matches streams a file through a
 * checksum verifier; Unpack writes the file entries below a folder. They share no state, but
 * Unpack deletes the archive when it succeeds, so a hash check has to come first.
 */
#include "GameEngine/Framework/Packages/App/SubAppSystem/PackageArchive.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/SafePath.h"
#include "Platform/Zip/ZipArchive.h"

namespace fs = std::filesystem;

namespace Lumeko::App::PackageArchive {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%41" becomes "A"; a "%" without two hex digits stays as it is.
std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist: in "a%4" the percent is at index 1, and 1 + 2 is not below the size
    // 3, so it is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // Steps over the digits while the loop's own ++i passes the percent. Decoding happens once
        // only: "%2541" gives "%41", not "A".
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The last segment of the address's path: after the authority, before any query or fragment.
std::string LastPathSegment(const std::string& url) {
  std::string rest = url;
  auto scheme = rest.find("://");
  if (scheme != std::string::npos) {
    rest = rest.substr(scheme + 3);
    auto slash = rest.find_first_of("/?#");
    rest = slash == std::string::npos || rest[slash] != '/' ? std::string() : rest.substr(slash);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  auto slash = rest.rfind('/');
  return slash == std::string::npos ? rest : rest.substr(slash + 1);
}

}  // namespace

std::optional<std::string> FileName(const std::string& url, const std::string& key) {
  std::string raw = LastPathSegment(url);
  std::string decoded = PercentDecoded(raw);
  // Both forms are tested because decoding can add separators: "a%2Fb.zip" looks like one segment
  // but decodes to "a/b.zip".
  if (Engine::Files::IsSafeName(raw) && Engine::Files::IsSafeName(decoded)) return decoded;
  std::string fallback = key + ".zip";
  if (Engine::Files::IsSafeName(key) && Engine::Files::IsSafeName(fallback)) return fallback;
  return std::nullopt;
}

bool Md5Matches(const std::string& path, const std::string& hash) {
  auto verifier = DownLoad::Default::ChecksumVerifyRegistry::GetVerifier("md5");
  if (!verifier) throw std::runtime_error("no \"md5\" checksum verifier");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Engine::Files::FileError(errno ? errno : ENOENT, "cannot read", path);
  std::vector<std::uint8_t> buffer(100000);
  while (in) {
    in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    // The last read usually comes up short and fails the stream, but gcount still holds its bytes:
    // 250,000 bytes arrive as 100,000, 100,000 and 50,000.
    auto n = static_cast<int>(in.gcount());
    if (n > 0) verifier->Write(buffer, 0, n);
  }
  // Reaching the end also stops the loop; only bad() marks a real read error, which must not end
  // in comparing the hash of a partial file.
  if (in.bad()) throw Engine::Files::FileError(EIO, "cannot read", path);
  return DownLoad::Default::ChecksumEquals(verifier->GetResult(), hash);
}

std::vector<std::string> Unpack(const std::string& archivePath, const std::string& dir,
                                const std::function<void(const std::string& target)>& onTarget) {
  std::vector<std::string> refused;
  fs::create_directories(dir);
  {
    // The enclosing block destroys the archive object before fs::remove deletes the file it was
    // opened from.
    auto archive = Engine::Zip::ZipArchive::Open(archivePath);
    std::vector<char> buffer(2048);
    for (const auto& entry : archive.Entries()) {
      if (entry.isDirectory || entry.name.empty() || entry.name.back() == '/') continue;
      auto target = Engine::Files::JoinInside(dir, entry.name);
      if (!target) {
        refused.push_back(entry.name);
        continue;
      }
      if (onTarget) onTarget(target->string());
      fs::create_directories(target->parent_path());
      auto stream = archive.OpenStream(entry.index);
      Engine::Files::FileReplacer out(*target);
      while (std::size_t n = stream.Read(buffer.data(), buffer.size())) out.Write(buffer.data(), n);
      out.Commit();
    }
  }
  // Reached once each entry is written, skipped or refused; refused names alone do not keep the
  // archive.
  fs::remove(archivePath);
  return refused;
}

}  // namespace Lumeko::App::PackageArchive
