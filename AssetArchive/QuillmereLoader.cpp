/*
 * Resolves caller paths against a sorted index of entries and reads the matches from their
 * archives. A read looks up one entry and passes its entryIndex to the archive ApkImpl picks for
 * it; text reads then decode those bytes to UTF-8. Listings normalize the folder, find where it
 * starts in the index and walk forward from there, deriving folders from the entry names. The
 * index and archives live in ApkImpl, so Initialize has to finish before reads or listings.
 */
#include "AssetArchive/QuillmereLoader.h"

#include <atomic>
#include <set>
#include <sstream>

#include "AssetArchive/ApkImpl.h"
#include "AssetArchive/IOException.h"
#include "AssetArchive/NameComparer.h"
#include "AssetArchive/PathHelper.h"
#include "Platform/Core/Application.h"
#include "Platform/Reflection/JsonText.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Union::QMR {
namespace {

// Stored with release after the index is built and loaded with acquire, so a thread that sees true
// also sees the finished index.
std::atomic<bool> gInitialized{false};

const EntryInfo& FindForRead(std::string_view path) {
  if (path.empty()) throw Engine::ArgumentException("Empty path", "path");
  const EntryInfo* e = ApkImpl::TryGetEntry(path);
  if (!e) throw FileNotFoundException("File not found", std::string(path));
  return *e;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  // Surrogates and values above 0x10FFFF have no valid UTF-8 form; an unpaired UTF-16 half arrives
  // here and becomes U+FFFD.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) cp = 0xFFFD;
  Engine::Reflection::JsonText::AppendUtf8(out, cp);
}

// Text of file bytes: a UTF-8, UTF-16 or UTF-32 byte-order mark picks the decoding, else UTF-8.
std::string DecodeText(const std::vector<std::uint8_t>& b) {
  auto has = [&](std::initializer_list<std::uint8_t> bom) {
    return b.size() >= bom.size() && std::equal(bom.begin(), bom.end(), b.begin());
  };
  auto unit = [&](std::size_t i, int width, bool big) {
    std::uint32_t v = 0;
    for (int k = 0; k < width; ++k) {
      std::uint32_t byte = b[i + static_cast<std::size_t>(k)];
      v |= big ? byte << (8 * (width - 1 - k)) : byte << (8 * k);
    }
    return v;
  };
  int width = 0;
  bool big = false;
  std::size_t start = 0;
  // FF FE 00 00 also begins with the UTF-16 mark FF FE, so the four-byte marks must be tested
  // first.
  if (has({0xFF, 0xFE, 0x00, 0x00})) width = 4, start = 4;
  else if (has({0x00, 0x00, 0xFE, 0xFF})) width = 4, big = true, start = 4;
  else if (has({0xFF, 0xFE})) width = 2, start = 2;
  else if (has({0xFE, 0xFF})) width = 2, big = true, start = 2;
  else if (has({0xEF, 0xBB, 0xBF})) start = 3;
  if (width == 0) return std::string(b.begin() + static_cast<std::ptrdiff_t>(start), b.end());
  std::string out;
  std::size_t i = start;
  // A trailing partial unit is dropped: with width 2, start 2 and 5 bytes in all, the last byte is
  // not decoded.
  while (i + static_cast<std::size_t>(width) <= b.size()) {
    std::uint32_t cp = unit(i, width, big);
    i += static_cast<std::size_t>(width);
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If the second unit is no low half,
    // i stays on it and the next pass decodes it by itself.
    if (width == 2 && cp >= 0xD800 && cp < 0xDC00 && i + 2 <= b.size()) {
      std::uint32_t lo = unit(i, 2, big);
      if (lo >= 0xDC00 && lo < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// The folded range below `dir` from its directory index, keeping names that begin with it exactly.
template <class F>
void WalkDirectory(std::string_view path, F visit) {
  const std::string dir = PathHelper::NormalizeRelativePath(path, true);
  const std::int64_t index = ApkImpl::GetDirectoryIndex(dir);
  const auto& entries = ApkImpl::Index().entryInfos;
  // Tested before the cast in the loop, where a negative index would become a huge start and give
  // an empty listing instead of an error.
  if (index < 0) throw IOException();
  if (index >= static_cast<std::int64_t>(entries.size())) {
    throw DirectoryNotFoundException("Could not find a part of the path '" + std::string(path) + "'.");
  }
  std::string prefix = PathHelper::FixTrailingDirectorySeparators(path);
  if (prefix == "/") prefix.clear();
  for (auto i = static_cast<std::size_t>(index); i < entries.size(); ++i) {
    const std::string& name = entries[i].fullName;
    // Folders differing only in case share the folded range, so a wrong spelling is skipped, while
    // the first name outside the range ends the walk.
    if (!NameComparer::StartsWith(name, dir)) break;
    if (name.compare(0, dir.size(), dir) != 0) continue;
    visit(name, dir, prefix);
  }
}

bool Accepts(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || pattern == "*") return true;
  if (pattern.find_first_of("*?") != std::string_view::npos) return PathHelper::WildcardMatch(pattern, name);
  return NameComparer::Equals(pattern, name);
}

}  // namespace

void QuillmereLoader::Initialize() {
  if (gInitialized.load(std::memory_order_acquire)) return;
  ApkImpl::Initialize(Engine::Application::dataPath());
  // Reached only on success: if ApkImpl::Initialize throws, the flag stays false and a later call
  // tries again.
  gInitialized.store(true, std::memory_order_release);
}

bool QuillmereLoader::IsInitialized() { return gInitialized.load(std::memory_order_acquire); }

bool QuillmereLoader::FileExists(std::string_view path) { return ApkImpl::TryGetEntry(path) != nullptr; }

// A path that cannot be normalized throws instead of giving false.
bool QuillmereLoader::DirectoryExists(std::string_view path) {
  const std::int64_t index = ApkImpl::GetDirectoryIndex(PathHelper::NormalizeRelativePath(path, true));
  return index >= 0 && index < static_cast<std::int64_t>(ApkImpl::Index().entryInfos.size());
}

CustomStream QuillmereLoader::OpenRead(std::string_view path) {
  const EntryInfo& e = FindForRead(path);
  return CustomStream(ApkImpl::ArchiveFor(e).OpenStream(e.entryIndex), e.size);
}

std::vector<std::uint8_t> QuillmereLoader::ReadAllBytes(std::string_view path) {
  const EntryInfo& e = FindForRead(path);
  return ApkImpl::ArchiveFor(e).ReadAll(e.entryIndex);
}

std::unique_ptr<std::istream> QuillmereLoader::OpenText(std::string_view path) {
  return std::make_unique<std::istringstream>(ReadAllText(path));
}

std::string QuillmereLoader::ReadAllText(std::string_view path) { return DecodeText(ReadAllBytes(path)); }

std::vector<std::string> QuillmereLoader::GetFiles(std::string_view path, std::string_view pattern, SearchOption option) {
  std::vector<std::string> out;
  WalkDirectory(path, [&](const std::string& name, const std::string& dir, const std::string& prefix) {
    // For dir "/cfg/" and name "/cfg/a/b.json", rest is "a/b.json" and the pattern sees "b.json";
    // the slash left in rest marks a file below the top level.
    std::string_view rest = std::string_view(name).substr(dir.size());
    auto slash = rest.rfind('/');
    if (slash != std::string_view::npos && option == SearchOption::TopDirectoryOnly) return;
    std::string_view file = slash == std::string_view::npos ? rest : rest.substr(slash + 1);
    if (!Accepts(pattern, file)) return;
    out.push_back(PathHelper::CombineSlash(prefix, rest));
  });
  return out;
}

std::vector<std::string> QuillmereLoader::GetDirectories(std::string_view path, std::string_view pattern, SearchOption option) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  WalkDirectory(path, [&](const std::string& name, const std::string& dir, const std::string& prefix) {
    auto last = name.rfind('/');
    std::string_view folder = std::string_view(name).substr(0, last + 1);
    if (folder.empty() || folder == dir) return;
    // Starting at size - 2 steps over the closing slash. With dir "/cfg/" and folder "/cfg/a/b/",
    // before is 6 rather than 4, so the folder is not top-level, and the pattern sees "b".
    auto before = folder.rfind('/', folder.size() - 2);
    if (option == SearchOption::TopDirectoryOnly && before != dir.size() - 1) return;
    if (!Accepts(pattern, folder.substr(before + 1, folder.size() - before - 2))) return;
    std::string result = PathHelper::CombineSlash(prefix, folder.substr(dir.size()));
    // Several files in one folder yield the same result; seen drops the repeats while out keeps
    // index order.
    if (seen.insert(result).second) out.push_back(std::move(result));
  });
  return out;
}

void QuillmereLoader::ResetForTests() {
  ApkImpl::ResetForTests();
  gInitialized.store(false, std::memory_order_release);
}

}  // namespace Lumeko::Union::QMR
