/*
 * Keeps a preference store as an in-memory map from key to serialized text and moves the whole map
 * to and from one file. Getters and setters work on the map alone, so a change reaches the disk
 * only through Save or Delete. Save packs the entries into one block, encrypts it if there is an
 * encryptor and replaces the file; Load undoes these steps in reverse order. The Put functions and
 * BlockReader must agree on the layout byte for byte, or files already written stop loading.
 */
#include "GameEngine/Framework/Packages/Prefs/Runtime/BinaryFilePreferences.h"

#include <climits>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Files/SafePath.h"
#include "Platform/Log/Debug.h"
#include "Platform/Text/ArgumentException.h"

namespace Lumeko::Prefs {
namespace {

namespace fs = std::filesystem;
using Engine::Crypto::Bytes;

std::shared_ptr<Lumeko::Log::ILog> Logger() {
  static auto log = Lumeko::Log::LogManager::GetTypeLogger("Lumeko.Prefs.BinaryFilePreferences");
  return log;
}

// Raised by BlockReader and Load for a block that breaks the layout. Load catches it as
// std::exception, so it takes the same path as a failed read or decryption.
class LoadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::string_view kSuffix = ".dat";

// The name becomes folders and a file below the root as it stands, so it must be in normal form, and
// each part must fit in a file name (the last one with ".dat"), or every Save would fail.
void CheckName(const std::string& name, const std::string& root) {
  if (!Engine::Files::IsNormalRelative(name)) throw Engine::ArgumentException("Invalid preferences name: " + name, "name");
  std::size_t start = 0;
  while (true) {
    std::size_t slash = name.find('/', start);
    std::size_t length = (slash == std::string::npos ? name.size() : slash) - start;
    // Only the last part becomes the file name and carries the suffix. Where NAME_MAX is 255, a
    // folder part may have 255 bytes but the last part 251.
    if (slash == std::string::npos) length += kSuffix.size();
    // The whole path keeps room for the temporary's suffix that a save appends to the file name.
    if (length > NAME_MAX || root.size() + 1 + name.size() + kSuffix.size() + 64 > PATH_MAX) {
      throw Engine::ArgumentException("Preferences name too long for a file name: " + name, "name");
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
}

// Writes seven bits per byte, lowest first, with the high bit set on all bytes but the last. 300
// gives 0xAC (its low seven bits, 0x2C, plus 0x80) and then 0x02.
void PutLength(Bytes& out, std::size_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<std::uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(n));
}

void PutText(Bytes& out, const std::string& s) {
  PutLength(out, s.size());
  out.insert(out.end(), s.begin(), s.end());
}

// Walks a block from front to back and throws LoadFailure before it would read past the end. It
// holds only a reference, so the block must outlive the reader and stay unchanged meanwhile.
class BlockReader {
 public:
  explicit BlockReader(const Bytes& b) : b_(b) {}
  std::size_t Left() const { return b_.size() - p_; }

  std::int32_t Count() {
    if (Left() < 4) throw LoadFailure("Unable to read beyond the end of the stream.");
    std::uint32_t v = 0;
    // The lowest byte comes first whatever the machine's own byte order: 02 01 00 00 gives 258.
    for (int k = 0; k < 4; ++k) v |= static_cast<std::uint32_t>(b_[p_++]) << (8 * k);
    return static_cast<std::int32_t>(v);
  }

  std::string Text() {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      // Five bytes are the most a length may take: shifts 0, 7, 14, 21 and 28. Together they can
      // carry 35 bits, hence the 64-bit sum. The bytes AC 02 give 0x2C + (2 << 7) = 300.
      if (shift > 28) throw LoadFailure("Too many bytes in what should have been a 7-bit encoded integer.");
      if (Left() < 1) throw LoadFailure("Unable to read beyond the end of the stream.");
      std::uint8_t byte = b_[p_++];
      n |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if (!(byte & 0x80)) break;
    }
    // Checked before anything is allocated: a damaged length must not claim more than is there.
    if (n > Left()) throw LoadFailure("Unable to read beyond the end of the stream.");
    std::string s(reinterpret_cast<const char*>(b_.data() + p_), static_cast<std::size_t>(n));
    p_ += static_cast<std::size_t>(n);
    return s;
  }

 private:
  const Bytes& b_;
  std::size_t p_ = 0;
};

}  // namespace

BinaryFilePreferences::BinaryFilePreferences(std::string n, std::string r, std::shared_ptr<ISerializer> s,
                                             std::shared_ptr<IEncryptor> e)
    : Preferences(std::move(n)), root(std::move(r)), serializer(std::move(s)), encryptor(std::move(e)) {
  CheckName(name, root);
}

std::string BinaryFilePreferences::GetDirectory() const {
  auto slash = name.find_last_of('/');
  return slash == std::string::npos ? root : root + "/" + name.substr(0, slash);
}

// With root "/data" and name "user/main" this gives "/data/user/main.dat"; GetDirectory supplies
// the "/data/user" part, which Save creates first.
std::string BinaryFilePreferences::GetFullFileName() const {
  auto slash = name.find_last_of('/');
  return GetDirectory() + "/" + (slash == std::string::npos ? name : name.substr(slash + 1)) + std::string(kSuffix);
}

void BinaryFilePreferences::Load() {
  const std::string path = GetFullFileName();
  std::error_code ec;
  // A missing or zero-length file is not a failure: nothing is logged or renamed, and the map
  // stays as it is. The error_code overloads keep these two checks from throwing outside the try
  // block.
  if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0) return;
  try {
    std::string text = Engine::Files::ReadWholeFile(path);
    Bytes data(text.begin(), text.end());
    if (encryptor) data = encryptor->Decode(data);
    // Cleared only after reading and decoding have succeeded, so a failure before this point
    // leaves the map's former entries in place.
    dict.clear();
    BlockReader r(data);
    std::int32_t count = r.Count();
    // Every entry takes at least two length bytes.
    if (count < 0 || static_cast<std::size_t>(count) > r.Left() / 2) throw LoadFailure("Bad entry count " + std::to_string(count));
    for (std::int32_t i = 0; i < count; ++i) {
      std::string key = r.Text();
      std::string value = r.Text();
      if (!dict.emplace(std::move(key), std::move(value)).second) {
        throw LoadFailure("An item with the same key has already been added.");
      }
    }
  } catch (const std::exception& e) {
    if (Logger()->IsWarnEnabled()) Logger()->WarnFormat("Load failed,{0}", std::string(e.what()));
    // Keep what was left for inspection; a later Save must not replace it.
    fs::rename(path, path + ".bad", ec);
  }
}

Preferences::Value BinaryFilePreferences::GetObject(std::string_view key, Type type, const Value& defaultValue) {
  auto it = dict.find(key);
  // An empty stored text counts as no value and gives the default.
  if (it == dict.end() || it->second.empty()) return defaultValue;
  return serializer->Deserialize(it->second, type);
}

void BinaryFilePreferences::SetObject(std::string_view key, const Value& value) {
  if (value.IsNull()) {
    Remove(key);
    return;
  }
  // Serialized before the map is touched: if no encoder takes the value, the exception leaves the
  // old entry as it was.
  std::string text = serializer->Serialize(value);
  dict.insert_or_assign(std::string(key), std::move(text));
}

std::optional<Preferences::Array> BinaryFilePreferences::GetArray(std::string_view key, Type elementType,
                                                                  std::optional<Array> defaultValue) {
  auto it = dict.find(key);
  if (it == dict.end() || it->second.empty()) return defaultValue;
  return SplitArray(*serializer, it->second, elementType);
}

void BinaryFilePreferences::SetArray(std::string_view key, const Array& values) {
  auto joined = JoinArray(*serializer, values);
  // No joined text means there is nothing to store, so the key goes, as it does for a null value
  // in SetObject.
  if (!joined) {
    Remove(key);
    return;
  }
  dict.insert_or_assign(std::string(key), std::move(*joined));
}

bool BinaryFilePreferences::ContainsKey(std::string_view key) { return dict.find(key) != dict.end(); }

void BinaryFilePreferences::Remove(std::string_view key) {
  // The map's transparent comparison lets find take a string_view without building a string;
  // erasing by iterator then needs no second lookup.
  if (auto it = dict.find(key); it != dict.end()) dict.erase(it);
}

// Empties the map only. The file stays until the next Save, which finds the map empty and calls
// Delete.
void BinaryFilePreferences::RemoveAll() { dict.clear(); }

void BinaryFilePreferences::Save() {
  if (dict.empty()) {
    Delete();
    return;
  }
  try {
    std::error_code ec;
    fs::create_directories(GetDirectory(), ec);
    if (ec) throw Engine::Files::FileError(ec.value(), "cannot create", GetDirectory());
    Bytes block;
    std::int32_t count = static_cast<std::int32_t>(dict.size());
    // The count goes out lowest byte first, as BlockReader::Count expects. The cast to unsigned
    // keeps the shifts free of sign bits.
    for (int k = 0; k < 4; ++k) block.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(count) >> (8 * k)));
    for (const auto& [key, value] : dict) {
      PutText(block, key);
      PutText(block, value);
    }
    const Bytes bytes = encryptor ? encryptor->Encode(block) : block;
    // The block is complete and encrypted before the file is touched, so an exception from the
    // encryptor leaves the old file alone. Only a FileError is caught here: it is logged, not
    // passed to the caller, and the map keeps its entries for another Save.
    Engine::Files::ReplaceFile(GetFullFileName(),
                               std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const Engine::Files::FileError& e) {
    if (e.code().value() == ENOSPC) {
      Engine::Debug::LogWarning(std::string("Disk Full: ") + e.what() + "\n" + Engine::Debug::StackTrace());
    } else {
      Engine::Debug::LogException(e);
    }
  }
}

void BinaryFilePreferences::Delete() {
  dict.clear();
  std::error_code ec;
  // The error_code overload makes a file that does not exist no error. A ".bad" file set aside by
  // Load is not removed.
  fs::remove(GetFullFileName(), ec);
}

}  // namespace Lumeko::Prefs
