// Fuzz target: a properties text loads or fails with its two documented exceptions; what loads is written
// back as key=value lines that load to the same pairs in the same order. Every value read through the
// typed getters, the arrays and the formatted-string getter converts or fails with the converter's
// FormatException or NotSupportedException, nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "GameEngine/Framework/Packages/Log/Runtime/LogManager.h"
#include "GameEngine/Modules/Internal/Configuration/AlreadyExistsException.h"
#include "GameEngine/Modules/Internal/Configuration/PropertiesConfiguration.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Text/FormatException.h"

namespace {

using Lumeko::Modules::Configurations::AlreadyExistsException;
using Lumeko::Modules::Configurations::PropertiesConfiguration;

void Check(bool condition) {
  if (!condition) std::abort();
}

template <class F>
void Converts(F read) {
  try {
    read();
  } catch (const Engine::Text::FormatException&) {
  } catch (const Engine::NotSupportedException&) {
  }
}

void ReadEveryWay(const PropertiesConfiguration& store, const std::string& key) {
  Converts([&] { (void)store.GetBoolean(key); });
  Converts([&] { (void)store.GetShort(key); });
  Converts([&] { (void)store.GetInt(key); });
  Converts([&] { (void)store.GetLong(key); });
  Converts([&] { (void)store.GetFloat(key); });
  Converts([&] { (void)store.GetDouble(key); });
  Converts([&] { (void)store.GetVersion(key); });
  Converts([&] { (void)store.GetDateTime(key); });
  Converts([&] { (void)store.GetArray<std::int32_t>(key); });
  Converts([&] { (void)store.GetArray<std::string>(key); });
  Converts([&] { (void)store.GetCocosArray<std::string>(key); });
  // The value as a format text, with one argument of each kind.
  Converts([&] {
    (void)store.GetFormattedString(key, {std::string("text"), -12, 3u, 2.5, true, nullptr});
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Failed conversions log a warning with a stack trace: most of a run's time, and no reading.
  static const bool quiet = [] {
    Lumeko::Log::LogManager::Default().SetLevel(Lumeko::Log::Level::OFF);
    return true;
  }();
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  PropertiesConfiguration store;
  try {
    store.Load(text);
  } catch (const Engine::Text::FormatException&) {
  } catch (const AlreadyExistsException&) {
  }
  // The pairs read before a bad line stay, so the checks below also run after a failure.
  const std::vector<std::string> keys = store.GetKeys();
  std::string written;
  for (const std::string& key : keys) {
    auto value = store.GetString(key);
    Check(value.has_value());
    written += key + "=" + *value + "\n";
  }
  PropertiesConfiguration reread(written);
  Check(reread.GetKeys() == keys);
  for (const std::string& key : keys) {
    Check(reread.GetString(key) == store.GetString(key));
    ReadEveryWay(store, key);
  }
  return 0;
}
