// Fuzz target: a preference store file of any bytes loads without a crash, with and without the cipher.
// A file that loads stays where it is; one that does not is set aside as "<name>.dat.bad". What a store
// holds after the load saves to a file that loads back to the same entries (the second save writes the
// same bytes as the first), and every value reads through the typed getters or fails with the
// serializer's NotSupportedException only.
//
// The first byte picks the form: 0 a plain file; 1 the bytes as they stand, read through the cipher
// (damaged cipher text); 2 the bytes enciphered first (the block reader behind the cipher); 3 the bytes
// as one stored value of a plain file.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "GameEngine/Framework/Packages/Prefs/Runtime/BinaryFilePreferences.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultEncryptor.h"
#include "GameEngine/Framework/Packages/Prefs/Runtime/DefaultSerializer.h"
#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Types/Version.h"

namespace {

namespace fs = std::filesystem;
using Lumeko::Prefs::BinaryFilePreferences;
using Lumeko::Prefs::DefaultEncryptor;
using Lumeko::Prefs::DefaultSerializer;

void Check(bool condition) {
  if (!condition) std::abort();
}

// In memory: every save flushes its file, which on a disk would make each input cost milliseconds. Made
// for each input and removed after it, so a run that ends anywhere leaves at most one folder behind.
struct Root {
  fs::path path = fs::path("/dev/shm") / ("lumeko-prefs-fuzz-" + std::to_string(::getpid()));
  Root() { fs::create_directories(path); }
  ~Root() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::unique_ptr<BinaryFilePreferences> Store(const fs::path& root, const std::string& name, bool cipher) {
  static auto serializer = std::make_shared<DefaultSerializer>();
  static auto encryptor = std::make_shared<DefaultEncryptor>();
  return std::make_unique<BinaryFilePreferences>(name, root.string(), serializer,
                                                 cipher ? encryptor : std::shared_ptr<DefaultEncryptor>());
}

template <class F>
void Reads(F read) {
  try {
    read();
  } catch (const Engine::NotSupportedException&) {
  }
}

void ReadEveryWay(BinaryFilePreferences& store, const std::string& key) {
  Reads([&] { (void)store.GetString(key); });
  Reads([&] { (void)store.GetBool(key); });
  Reads([&] { (void)store.GetInt(key); });
  Reads([&] { (void)store.GetLong(key); });
  Reads([&] { (void)store.GetFloat(key); });
  Reads([&] { (void)store.GetDouble(key); });
  Reads([&] { (void)store.GetObject<Engine::Version>(key); });
  Reads([&] { (void)store.GetArray<std::int32_t>(key); });
  Reads([&] { (void)store.GetArray<std::string>(key); });
}

// The plain block of one entry, as the store writes it.
std::string OneEntryBlock(std::string_view key, std::string_view value) {
  std::string out{'\x01', '\0', '\0', '\0'};
  for (std::string_view s : {key, value}) {
    for (std::size_t n = s.size(); ; n >>= 7) {
      out += static_cast<char>(n >= 0x80 ? (n & 0x7F) | 0x80 : n);
      if (n < 0x80) break;
    }
    out += s;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    Lumeko::Log::LogManager::Default().SetLevel(Lumeko::Log::Level::OFF);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const int form = data[0] % 4;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const bool cipher = form == 1 || form == 2;
  std::string file(bytes);
  if (form == 2) {
    auto enciphered = DefaultEncryptor().Encode(Engine::Crypto::ByteView(data + 1, size - 1));
    file.assign(enciphered.begin(), enciphered.end());
  } else if (form == 3) {
    file = OneEntryBlock("value", bytes);
  }

  const Root root;
  const fs::path path = root.path / "fuzz.dat", bad = root.path / "fuzz.dat.bad";
  WriteBytes(path, file);

  auto store = Store(root.path, "fuzz", cipher);
  store->Load();
  // Set aside exactly when it did not load (an empty file is no store and stays).
  const bool setAside = fs::exists(bad);
  Check(setAside != fs::exists(path));
  if (setAside) Check(ReadBytes(bad) == file);
  if (form == 3 && !setAside) ReadEveryWay(*store, "value");

  store->Save();
  if (!fs::exists(path)) return 0;  // nothing was read: an empty store has no file
  const std::string first = ReadBytes(path);
  auto reloaded = Store(root.path, "fuzz", cipher);
  reloaded->Load();
  Check(fs::exists(path));  // what the store wrote loads
  reloaded->Save();
  Check(ReadBytes(path) == first);
  if (form == 3 && !setAside) Check(reloaded->GetString("value") == store->GetString("value"));
  return 0;
}
