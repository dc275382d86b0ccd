// The memory, properties, composite and subset stores.
#include <algorithm>
#include <set>

#include "GameEngine/Modules/Internal/Configuration/AlreadyExistsException.h"
#include "GameEngine/Modules/Internal/Configuration/CompositeConfiguration.h"
#include "GameEngine/Modules/Internal/Configuration/PropertiesConfiguration.h"
#include "GameEngine/Modules/Internal/Configuration/SubsetConfiguration.h"
#include "GameEngine/Modules/Internal/Configuration/TextRules.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Text/FormatException.h"

namespace Lumeko::Modules::Configurations {

// ---- MemoryConfiguration

MemoryConfiguration::MemoryConfiguration(const std::vector<std::pair<std::string, std::any>>& pairs) {
  // Pairs go through SetProperty, so a repeated key doesn't fail: the last value wins but keeps
  // the position of the first. The pairs a=1, b=2, a=3 give the order a, b with a=3.
  for (auto& [k, v] : pairs) SetProperty(k, v);
}

bool MemoryConfiguration::ContainsKey(std::string_view key) const { return index_.find(key) != index_.end(); }

std::vector<std::string> MemoryConfiguration::GetKeys() const {
  std::vector<std::string> keys;
  keys.reserve(order_.size());
  for (auto& [k, v] : order_) keys.push_back(k);
  return keys;
}

// An absent key gives an empty std::any rather than a failure, so a caller that must tell a
// missing key from a stored empty value has to ask ContainsKey.
std::any MemoryConfiguration::GetProperty(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? std::any{} : order_[it->second].second;
}

void MemoryConfiguration::AddProperty(std::string_view key, std::any value) {
  if (ContainsKey(key)) throw AlreadyExistsException(std::string(key));
  // The position is taken from order_.size() before the append, so it is the index the new pair is
  // about to get. Both containers must change together: index_ holds one entry for each pair in
  // order_.
  index_.emplace(std::string(key), order_.size());
  order_.emplace_back(std::string(key), std::move(value));
}

// Overwriting leaves the key at its old position; only a new key is appended. Unlike AddProperty,
// an existing key is no failure here.
void MemoryConfiguration::SetProperty(std::string_view key, std::any value) {
  auto it = index_.find(key);
  if (it != index_.end()) {
    order_[it->second].second = std::move(value);
    return;
  }
  index_.emplace(std::string(key), order_.size());
  order_.emplace_back(std::string(key), std::move(value));
}

bool MemoryConfiguration::RemoveProperty(std::string_view key) {
  auto it = index_.find(key);
  if (it == index_.end()) return false;
  // The position is copied out first because erasing the index entry invalidates the iterator.
  std::size_t pos = it->second;
  index_.erase(it);
  order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(pos));
  // Erasing from the vector moves each later pair down by one, so their stored positions must
  // follow. With a=0, b=1, c=2, removing b leaves c at 1. This makes a removal linear in the
  // number of keys.
  for (auto& [k, p] : index_)
    if (p > pos) --p;
  return true;
}

void MemoryConfiguration::Clear() {
  order_.clear();
  index_.clear();
}

// ---- PropertiesConfiguration

void PropertiesConfiguration::Load(std::string_view text) {
  std::size_t i = 0, n = text.size();
  // The bound includes n, so a text that ends in a line break gives one last empty line, which is
  // skipped. After a final line without a break, i becomes n + 1 and the loop ends.
  while (i <= n) {
    std::size_t end = i;
    while (end < n && text[end] != '\n' && text[end] != '\r') ++end;
    std::string line = TextRules::Trim(text.substr(i, end - i));
    // A line ends at LF, CR, or CR LF.
    i = end + ((end + 1 < n && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
    // The line is already trimmed, so indented comments are skipped too. A marker further along is
    // plain text: "a=1 # x" stores the value "1 # x".
    if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) continue;
    auto eq = line.find('=');
    // Both sides of the first "=" must hold something: "=x" and "x=" fail. As the line is trimmed,
    // the key and the value can't become empty when trimmed below. A later "=" belongs to the
    // value, so "a=b=c" gives a the value "b=c".
    if (eq == std::string::npos || eq == 0 || eq == line.size() - 1)
      throw Engine::Text::FormatException(Engine::Text::Format("This line is not formatted correctly.line:{0}", line));
    std::string key = TextRules::Trim(std::string_view(line).substr(0, eq));
    std::string value = TextRules::Trim(std::string_view(line).substr(eq + 1));
    // Checked here so that the failure carries the whole line; AddProperty alone would name just
    // the key. Keys from an earlier Load into the same store count as duplicates too.
    if (ContainsKey(key))
      throw AlreadyExistsException(Engine::Text::Format("This key already exists.line:{0}", line));
    AddProperty(key, std::any(value));
  }
}

// ---- CompositeConfiguration

CompositeConfiguration::CompositeConfiguration() : memory_(std::make_shared<MemoryConfiguration>()) {
  // The composite's own memory store takes slot 0 and stays there, so its values win over those of
  // the added stores.
  configurations_.push_back(memory_);
}

CompositeConfiguration::CompositeConfiguration(const std::vector<std::shared_ptr<IConfiguration>>& configurations)
    : CompositeConfiguration() {
  // Each store goes in at slot 1, so a later one ends up ahead of an earlier one: {A, B} is
  // searched as memory, B, A.
  for (auto& c : configurations)
    if (c) AddConfiguration(c);
}

// Null and already present stores are ignored. A repeated add therefore doesn't move a store to
// the front; remove it first to raise its priority.
void CompositeConfiguration::AddConfiguration(std::shared_ptr<IConfiguration> configuration) {
  if (!configuration) return;
  if (std::find(configurations_.begin(), configurations_.end(), configuration) != configurations_.end()) return;
  configurations_.insert(configurations_.begin() + 1, std::move(configuration));
}

bool CompositeConfiguration::RemoveConfiguration(const std::shared_ptr<IConfiguration>& configuration) {
  // The memory store can't be taken out: the call reports success but leaves it in place, which
  // keeps slot 0 valid for the insertion at begin() + 1.
  if (configuration == memory_) return true;
  auto it = std::find(configurations_.begin(), configurations_.end(), configuration);
  if (it == configurations_.end()) return false;
  configurations_.erase(it);
  return true;
}

// Search order is priority order, and ContainsKey and GetProperty both rest on it: the first store
// that holds the key hides the others.
std::shared_ptr<IConfiguration> CompositeConfiguration::GetFirstConfiguration(std::string_view key) const {
  for (auto& c : configurations_)
    if (c->ContainsKey(key)) return c;
  return nullptr;
}

std::shared_ptr<IConfiguration> CompositeConfiguration::GetConfiguration(int index) const {
  if (index < 0 || index >= static_cast<int>(configurations_.size())) return nullptr;
  return configurations_[static_cast<std::size_t>(index)];
}

bool CompositeConfiguration::IsEmpty() const {
  return std::all_of(configurations_.begin(), configurations_.end(), [](auto& c) { return c->IsEmpty(); });
}

bool CompositeConfiguration::ContainsKey(std::string_view key) const { return GetFirstConfiguration(key) != nullptr; }

// A key held by several stores is listed once, at the place of its first, highest-priority holder.
std::vector<std::string> CompositeConfiguration::GetKeys() const {
  std::vector<std::string> out;
  std::set<std::string, std::less<>> seen;
  for (auto& c : configurations_)
    for (auto& k : c->GetKeys())
      if (seen.insert(k).second) out.push_back(k);
  return out;
}

std::any CompositeConfiguration::GetProperty(std::string_view key) const {
  auto c = GetFirstConfiguration(key);
  return c ? c->GetProperty(key) : std::any{};
}

// Only the memory store loses its values. The other stores are detached with their contents
// untouched, as their owners may still use them.
void CompositeConfiguration::Clear() {
  memory_->Clear();
  configurations_.assign(1, memory_);
}

// ---- SubsetConfiguration

SubsetConfiguration::SubsetConfiguration(std::string prefix, std::shared_ptr<ConfigurationBase> parent)
    : prefix_(std::move(prefix)), parent_(std::move(parent)) {}

// With prefix "ui", key "font" becomes "ui.font". An empty key throws, so each lookup or change
// made through this view throws for it as well, ContainsKey included.
std::string SubsetConfiguration::GetParentKey(std::string_view key) const {
  if (key.empty()) throw Engine::ArgumentNullException("key");
  return prefix_ + KEY_DELIMITER + std::string(key);
}

// The reverse of GetParentKey: with prefix "ui", "ui.font" gives "font", the extra 1 skipping the
// delimiter. The bare prefix is no child key and throws.
std::string SubsetConfiguration::GetChildKey(std::string_view key) const {
  if (key.size() <= prefix_.size() || key.compare(0, prefix_.size(), prefix_) != 0)
    throw Engine::ArgumentException(Engine::Text::Format("The parent key '{0}' is not in the subset.", key));
  return std::string(key.substr(prefix_.size() + 1));
}

std::shared_ptr<IConfiguration> SubsetConfiguration::Subset(std::string_view prefix) {
  if (prefix.empty()) throw Engine::ArgumentException("the prefix is null or empty", "prefix");
  // The parent builds the nested view from the joined prefix, so "font" under "ui" becomes a view
  // of "ui.font" and lookups don't pass through a chain of views.
  return parent_->Subset(GetParentKey(prefix));
}

bool SubsetConfiguration::ContainsKey(std::string_view key) const { return parent_->ContainsKey(GetParentKey(key)); }

std::vector<std::string> SubsetConfiguration::GetKeys() const {
  std::vector<std::string> out;
  for (auto& k : parent_->GetKeys(prefix_)) out.push_back(GetChildKey(k));
  return out;
}

std::any SubsetConfiguration::GetProperty(std::string_view key) const { return parent_->GetProperty(GetParentKey(key)); }
void SubsetConfiguration::AddProperty(std::string_view key, std::any value) {
  parent_->AddProperty(GetParentKey(key), std::move(value));
}
void SubsetConfiguration::SetProperty(std::string_view key, std::any value) {
  parent_->SetProperty(GetParentKey(key), std::move(value));
}
bool SubsetConfiguration::RemoveProperty(std::string_view key) { return parent_->RemoveProperty(GetParentKey(key)); }
void SubsetConfiguration::Clear() {
  // GetKeys returns its own list, so removing keys from the parent doesn't disturb the loop.
  // Parent keys outside the prefix stay.
  for (auto& k : GetKeys()) RemoveProperty(k);
}

}  // namespace Lumeko::Modules::Configurations
