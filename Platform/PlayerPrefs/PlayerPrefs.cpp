// File layout, one entry per record: kind ('s', 'f' or 'i'), key length, ':', key, value length, ':',
// value, '\n'. Lengths are decimal byte counts, so keys and values may hold any byte.
#include "Platform/PlayerPrefs/PlayerPrefs.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

#include "Platform/Files/FileError.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Log/Debug.h"

namespace Engine {
namespace {

using Value = std::variant<std::string, float, int>;

// Holds the one in-memory copy of the preferences that the static methods below share. Getters and
// setters touch only this state under its mutex; the disk is read by SetFolder and written by
// Save. The transparent comparator lets find take a string_view without building a std::string.
struct Store {
  std::mutex mutex;
  std::string folder;
  std::map<std::string, Value, std::less<>> values;
  // What the file holds now, when known: a save that would write the same bytes is skipped.
  std::optional<std::string> persisted;
};

Store& S() {
  static Store s;
  return s;
}

// Reads the folder, so the caller holds the store's mutex.
std::string FilePath(const Store& s) { return (std::filesystem::path(s.folder) / PlayerPrefs::FileName).string(); }

void PutPiece(std::string& out, std::string_view piece) {
  out += std::to_string(piece.size());
  out += ':';
  out += piece;
}

// The map iterates in key order, so equal contents always give equal bytes; Save relies on this
// when it compares with persisted. An int 42 under "score" becomes "i5:score2:42" and a newline.
std::string Encode(const std::map<std::string, Value, std::less<>>& values) {
  std::string out;
  for (const auto& [key, value] : values) {
    std::string text;
    char kind = 's';
    if (auto* f = std::get_if<float>(&value)) {
      kind = 'f';
      char buf[32];
      // to_chars gives the shortest text that reads back to the same float, whatever the locale.
      auto r = std::to_chars(buf, buf + sizeof buf, *f);
      text.assign(buf, r.ptr);
    } else if (auto* i = std::get_if<int>(&value)) {
      kind = 'i';
      text = std::to_string(*i);
    } else {
      text = std::get<std::string>(value);
    }
    out += kind;
    PutPiece(out, key);
    PutPiece(out, text);
    out += '\n';
  }
  return out;
}

// Takes one "length:bytes" piece off the front of the input, which stays untouched on failure.
// From "5:score2:42" it yields "score" and leaves "2:42".
bool TakePiece(std::string_view& in, std::string& piece) {
  std::size_t colon = in.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon > 12) return false;
  std::size_t n = 0;
  auto r = std::from_chars(in.data(), in.data() + colon, n);
  // The length must fill all the text before the colon and fit in what remains after it. The
  // subtraction cannot wrap because the colon lies inside the input.
  if (r.ec != std::errc() || r.ptr != in.data() + colon || n > in.size() - colon - 1) return false;
  piece.assign(in.substr(colon + 1, n));
  in.remove_prefix(colon + 1 + n);
  return true;
}

// Reads entries until the first damage; false when there was damage.
bool Decode(std::string_view in, std::map<std::string, Value, std::less<>>& values) {
  std::string key, text;
  while (!in.empty()) {
    char kind = in.front();
    in.remove_prefix(1);
    if (!TakePiece(in, key) || !TakePiece(in, text) || in.empty() || in.front() != '\n') return false;
    in.remove_prefix(1);
    if (kind == 's') {
      values[key] = text;
    } else if (kind == 'f') {
      float f = 0;
      auto r = std::from_chars(text.data(), text.data() + text.size(), f);
      // The number must use up its whole text, so "1.5x" counts as damage.
      if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
      values[key] = f;
    } else if (kind == 'i') {
      int i = 0;
      auto r = std::from_chars(text.data(), text.data() + text.size(), i);
      if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
      values[key] = i;
    } else {
      return false;
    }
  }
  return true;
}

// The caller holds the store's mutex. After a failed or partial read, persisted stays empty, so
// the next Save with a folder set writes the file even if nothing changed.
void LoadLocked(Store& s) {
  s.values.clear();
  s.persisted.reset();
  std::string path = FilePath(s);
  std::string data;
  try {
    data = Files::ReadWholeFile(path);
  } catch (const Files::FileError& e) {
    // A missing file is normal before the first save, so it is not logged.
    if (e.ErrorNumber() != ENOENT) Debug::LogWarning(std::string("PlayerPrefs: ") + e.what());
    return;
  }
  if (Decode(data, s.values)) {
    s.persisted = std::move(data);
  } else {
    std::error_code ec;
    // Moving the damaged file aside keeps the next Save from replacing it. A failed rename is
    // ignored through ec.
    std::filesystem::rename(path, path + ".bad", ec);
    Debug::LogWarning("PlayerPrefs: " + path + " is damaged; kept " + std::to_string(s.values.size()) +
                      " entries and moved it to " + path + ".bad");
  }
}

// There is no conversion between kinds: a key stored as int 3 answers the fallback when asked for
// as a float.
template <class T>
T GetTyped(std::string_view key, T fallback) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  auto it = s.values.find(key);
  if (it == s.values.end()) return fallback;
  if (auto* v = std::get_if<T>(&it->second)) return *v;
  return fallback;
}

// Assigning a whole new variant lets a key change its kind.
template <class T>
void SetTyped(std::string_view key, T value) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::string(key), Value(std::move(value)));
  } else {
    it->second = Value(std::move(value));
  }
}

}  // namespace

// Loading replaces the values in memory, so changes not yet saved are dropped.
void PlayerPrefs::SetFolder(const std::string& folder) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.folder = folder;
  LoadLocked(s);
}

std::string PlayerPrefs::Folder() {
  std::lock_guard lock(S().mutex);
  return S().folder;
}

bool PlayerPrefs::HasKey(std::string_view key) {
  std::lock_guard lock(S().mutex);
  return S().values.find(key) != S().values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  auto it = s.values.find(key);
  if (it != s.values.end()) s.values.erase(it);
}

// Clears memory only; the file keeps its entries until the next Save.
void PlayerPrefs::DeleteAll() {
  std::lock_guard lock(S().mutex);
  S().values.clear();
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  return GetTyped<std::string>(key, std::string(defaultValue));
}
// The conversion to std::string makes T one of the variant's alternatives, as SetTyped needs.
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { SetTyped(key, std::string(value)); }
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) { return GetTyped(key, defaultValue); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { SetTyped(key, value); }
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return GetTyped(key, defaultValue); }
void PlayerPrefs::SetInt(std::string_view key, int value) { SetTyped(key, value); }

// Encodes a snapshot under the store's mutex but writes it after releasing that lock, so getters
// and setters don't wait for the disk. The write mutex is taken first and the store's second; any
// new code that needs both must keep that order.
bool PlayerPrefs::Save() {
  auto& s = S();
  // One save at a time, so the last snapshot lands last.
  static std::mutex writeMutex;
  std::lock_guard write(writeMutex);
  std::string path, data;
  {
    std::lock_guard lock(s.mutex);
    // With an empty folder the path would be the bare file name, relative to the working
    // directory.
    if (s.folder.empty()) return false;
    path = FilePath(s);
    data = Encode(s.values);
    if (s.persisted == data) return true;
  }
  std::error_code ec;
  // The error is not checked here: if the folder is missing, the replace below is what fails and
  // gets logged.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  try {
    Files::ReplaceFile(path, data);
  } catch (const Files::FileError& e) {
    Debug::LogError("PlayerPrefs: cannot save " + path + ": " + e.code().message());
    return false;
  }
  std::lock_guard lock(s.mutex);
  // SetFolder may have run during the write; persisted must then go on describing the new folder's
  // file, not this one.
  if (FilePath(s) == path) s.persisted = std::move(data);
  return true;
}

void PlayerPrefs::ResetForTests() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  s.folder.clear();
  s.values.clear();
  s.persisted.reset();
}

}  // namespace Engine
