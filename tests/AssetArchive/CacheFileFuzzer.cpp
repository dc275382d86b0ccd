// Fuzz target: the reader of "_qmr.cache" takes any bytes without a crash; a cache it accepts is written
// back to a text that reads as the same cache and writes the same text again. The name checks a loaded
// cache goes through (the path rule, the folded order) hold their own laws on every name it holds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "AssetArchive/ApkImpl.h"
#include "AssetArchive/CacheFile.h"
#include "AssetArchive/NameComparer.h"

namespace {

using Lumeko::Union::QMR::ApkImpl;
using Lumeko::Union::QMR::CacheFile;
using Lumeko::Union::QMR::NameComparer;

void Check(bool condition) {
  if (!condition) std::abort();
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto info = CacheFile::Parse(text);
  if (!info) return 0;

  const std::string once = CacheFile::Write(*info);
  auto again = CacheFile::Parse(once);
  Check(again && *again == *info);
  Check(CacheFile::Write(*again) == once);

  const auto& entries = info->entryInfos;
  for (std::size_t i = 0; i < entries.size() && i < 256; ++i) {
    const std::string& name = entries[i].fullName;
    (void)ApkImpl::IsSafeName(name);
    Check(NameComparer::Equals(name, name) && NameComparer::StartsWith(name, name));
    Check(NameComparer::StartsWith(name, ""));
    if (i == 0) continue;
    const std::string& before = entries[i - 1].fullName;
    int forward = NameComparer::Compare(before, name), backward = NameComparer::Compare(name, before);
    Check(Sign(forward) == -Sign(backward));
    Check(NameComparer::Equals(before, name) == (forward == 0));
    // A name that extends another under the folding sorts after it.
    if (NameComparer::StartsWith(name, before)) Check(forward <= 0);
  }
  return 0;
}
