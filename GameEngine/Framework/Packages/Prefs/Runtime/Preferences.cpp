/*
 * Holds the loaded stores and the factory that makes them in one static, so a second request for a
 * name returns the same object without reading storage again. A new store passes from the factory
 * through Load into the cache, and the bulk save and delete reach only stores that got that far.
 * The two array helpers turn a list of values into one text and back through a serializer the
 * caller supplies.
 */
#include "GameEngine/Framework/Packages/Prefs/Runtime/Preferences.h"

#include <filesystem>

#include "GameEngine/Framework/Packages/Prefs/Runtime/AbstractFactory.h"
#include "Platform/Core/Application.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/Text/Format.h"

namespace Lumeko::Prefs {
namespace {

struct Statics {
  std::map<std::string, std::shared_ptr<Preferences>, std::less<>> cache;
  std::shared_ptr<IFactory> _defaultFactory;
  std::shared_ptr<IFactory> _factory;
};

// Built on first use, so a call made while other globals are still initialising finds it
// constructed.
Statics& S() {
  static Statics s;
  return s;
}

std::shared_ptr<IFactory> DefaultFactory() {
  if (!S()._defaultFactory) S()._defaultFactory = std::make_shared<BinaryFilePreferencesFactory>();
  return S()._defaultFactory;
}

[[noreturn]] void Unsupported(std::string_view text) {
  throw Engine::NotSupportedException(Engine::Text::Format("Unsupported type, this value \"{0}\" cannot be serialized", text));
}

}  // namespace

std::string Preferences::RootPath() { return Engine::Application::persistentDataPath() + "/SaveData"; }

std::shared_ptr<Preferences> Preferences::GetPreferences(const std::string& name) {
  auto& cache = S().cache;
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto store = GetFactory()->Create(name);
  // Cached only after Load returns: if Load throws, nothing is kept and the next call starts again
  // with a new store.
  store->Load();
  cache.emplace(name, store);
  return store;
}

std::shared_ptr<IFactory> Preferences::GetFactory() { return S()._factory ? S()._factory : DefaultFactory(); }

// A null factory undoes the registration, and GetFactory falls back to the default one.
void Preferences::Register(std::shared_ptr<IFactory> factory) { S()._factory = std::move(factory); }

void Preferences::SaveAll() {
  for (auto& [name, store] : S().cache) store->Save();
}

void Preferences::DeleteAll() {
  for (auto& [name, store] : S().cache) store->Delete();
  // A caller still holding a store keeps that object alive, but the next GetPreferences of its
  // name makes another.
  S().cache.clear();
}

void Preferences::DeleteSaveData() {
  std::error_code ec;
  std::filesystem::remove_all(RootPath(), ec);
}

void Preferences::ResetForTests() {
  S().cache.clear();
  S()._factory.reset();
  S()._defaultFactory.reset();
}

std::optional<std::string> Preferences::JoinArray(ISerializer& serializer, const Array& values) {
  // An empty text would split into one null element, not none, so an empty array has no text at
  // all.
  if (values.empty()) return std::nullopt;
  std::string joined;
  for (std::size_t i = 0; i < values.size(); ++i) {
    std::string text = serializer.Serialize(values[i]);
    // An empty piece reads back as null, and "|" would split the element: neither comes back intact.
    if (text.empty() || text.find(ARRAY_SEPARATOR) != std::string::npos) Unsupported(text);
    if (i) joined += ARRAY_SEPARATOR;
    joined += text;
  }
  return joined;
}

std::optional<Preferences::Array> Preferences::SplitArray(ISerializer& serializer, std::string_view text, Type elementType) {
  Array out;
  std::size_t start = 0;
  // The text after the last bar is a piece too, so n bars give n + 1 elements: "1||2" gives 1,
  // null, 2.
  while (true) {
    std::size_t bar = text.find(ARRAY_SEPARATOR, start);
    std::string_view piece = text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    out.push_back(piece.empty() ? Value() : serializer.Deserialize(piece, elementType));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

}  // namespace Lumeko::Prefs
