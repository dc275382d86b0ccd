/*
 * Keeps one process-wide map from lower-cased names to factories, which Register fills and
 * GetVerifier calls, and supplies the text tests for blank names and equal checksums.
 */
#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/ChecksumVerifyRegistry.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "GameEngine/Framework/Packages/DownLoad/Runtime/Default/StoreExceptions.h"

namespace Lumeko::DownLoad::Default {

namespace {

std::map<std::string, ChecksumVerifyRegistry::Factory>& Registry() {
  // Built on first use, so a registration made during static initialisation finds it ready.
  static std::map<std::string, ChecksumVerifyRegistry::Factory> registry;
  return registry;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

bool IsBlank(const std::optional<std::string>& text) {
  if (!text) return true;
  // all_of is true for an empty range, which makes "" blank.
  return std::all_of(text->begin(), text->end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

bool ChecksumEquals(const std::optional<std::string>& a, const std::optional<std::string>& b) {
  if (!a || !b) return !a && !b;
  return a->size() == b->size() &&
         std::equal(a->begin(), a->end(), b->begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

void ChecksumVerifyRegistry::Register(const std::optional<std::string>& type, Factory factory, bool overwrite) {
  if (IsBlank(type)) throw ArgumentNullException("type");
  std::string name = Lower(*type);
  auto& reg = Registry();
  if (reg.count(name) != 0) {
    if (!overwrite) throw InvalidOperationException("已经有相同type的ChecksumVerifier");
    // emplace leaves an existing entry alone, so an overwrite has to erase it first.
    reg.erase(name);
  }
  if (!factory) throw ArgumentNullException("verifierType");
  reg.emplace(std::move(name), std::move(factory));
}

std::unique_ptr<IChecksumVerifier> ChecksumVerifyRegistry::GetVerifier(const std::optional<std::string>& type) {
  if (IsBlank(type)) return nullptr;
  auto& reg = Registry();
  // The same lowering as in Register, so "MD5" finds "md5".
  auto it = reg.find(Lower(*type));
  if (it == reg.end()) return nullptr;
  return it->second();
}

void ChecksumVerifyRegistry::Purge() {
  Registry().clear();
}

}  // namespace Lumeko::DownLoad::Default
