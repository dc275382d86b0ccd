// Address resolution through the catalog system (lookup by address and type, the id hook on the
// location and its bundle) against a plain std::unordered_map built from the same catalog, at 2,000,
// 20,000 and 200,000 locations; and 2,000 blocking text loads against reading the same files directly.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesIdTransformer.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/AddressablesManager.h"
#include "GameEngine/Modules/Internal/Addressable/Runtime/CatalogKit.h"
#include "Platform/Addressables/Addressables.h"
#include "Platform/Addressables/ContentCatalogData.h"
#include "Platform/Addressables/ContentFiles.h"
#include "Platform/Async/MainLoop.h"

namespace AA = Engine::Addressables;
namespace fs = std::filesystem;
using Lumeko::Modules::Addressable::AddressablesIdTransformer;
using Lumeko::Modules::Addressable::AddressablesManager;
using Lumeko::Modules::Addressable::CatalogKit;
using Clock = std::chrono::steady_clock;

namespace {

// Lookups only resolves names and opens no file, so this folder need not exist.
constexpr const char* kFolder = "/data/modules/Bench";
// Serves both as the number of keys looked up per round and as the number of files Loads writes
// and reads.
constexpr int kLookups = 2000;
constexpr int kBundles = 64;

std::string Address(int i) { return "Assets/Bench/Res/Item_" + std::to_string(i) + ".bytes"; }
std::string BundleKey(int b) { return "#Bench#/res_" + std::to_string(b) + ".bundle"; }

// Builds kBundles bundle locations followed by n text assets. Assets are dealt to the bundles in
// turn, so asset 70 depends on bundle 6 (70 % 64). Only the assets have a dependency, which is how
// Lookups tells the two kinds apart.
AA::ContentCatalogData MakeCatalog(int n) {
  AA::ContentCatalogData d;
  d.providerIds = AA::IResourceProvider::FixedIds();
  for (int b = 0; b < kBundles; ++b) {
    AA::CatalogLocationEntry e;
    e.keys = {BundleKey(b)};
    e.internalId = BundleKey(b);
    e.providerId = AA::kAssetBundleProvider;
    e.dataKind = "AssetBundleRequestOptions";
    d.locations.push_back(e);
  }
  for (int i = 0; i < n; ++i) {
    AA::CatalogLocationEntry e;
    e.keys = {Address(i)};
    e.internalId = Address(i);
    e.providerId = AA::kBundledAssetProvider;
    e.resourceType = "Text";
    e.dependencies = {BundleKey(i % kBundles)};
    d.locations.push_back(e);
  }
  return d;
}

// Changes the string in place and steps past each inserted text. The searched text must not be
// empty, or the loop would not end.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
}

// Sorts its own copy, so the caller's order stays. It needs at least one value; the odd round
// counts used here give a true middle, index 15 of 31 or 3 of 7.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Nanoseconds per lookup: ours, then the map's.
std::pair<double, double> Lookups(int n) {
  // Lookups runs once per catalog size in the same process, so the shared catalog and hook state
  // is reset before the new catalog is added.
  AA::Addressables::Reset();
  AddressablesIdTransformer::ResetForTests();
  CatalogKit::ResetForTests();
  AddressablesIdTransformer::AddTransformer(std::make_shared<CatalogKit>());
  CatalogKit::custormPathDic()["Bench"] = kFolder;
  AA::ContentCatalogData data = MakeCatalog(n);
  for (auto& id : data.providerIds) AA::ResourceManager::AddProvider(AA::IResourceProvider::Fixed(id));
  AA::Addressables::AddResourceLocator(data.CreateLocator());

  struct Record {
    std::string id, bundle;
  };
  std::unordered_map<std::string, Record> map;
  // Bundle entries have no dependency and are skipped, so the map holds just the n assets.
  for (auto& e : data.locations)
    if (!e.dependencies.empty()) map.emplace(e.keys.front(), Record{e.internalId, e.dependencies.front()});

  // The fixed seed gives the same keys on each run with the same standard library. Picks lie
  // between 0 and n - 1, so every key exists and the map lookup below needs no check for a miss. A
  // key may occur twice.
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> pick(0, n - 1);
  std::vector<std::string> keys;
  for (int i = 0; i < kLookups; ++i) keys.push_back(Address(pick(rng)));

  // Collects result sizes from both sides and is tested at the end, so the compiler cannot drop
  // the measured work as unused.
  std::size_t sink = 0;
  std::vector<double> ours, peer;
  const std::string marker = "#Bench#", folder = kFolder;
  for (int round = 0; round < 31; ++round) {
    auto t0 = Clock::now();
    for (const auto& k : keys) {
      AA::LocationPtr loc = AA::Addressables::GetResourceLocation(k, Engine::Assets::AssetKind::Text);
      std::string id = AA::ResourceManager::TransformInternalId(*loc);
      std::string bundle = AA::ResourceManager::TransformInternalId(*loc->dependencies.front());
      sink += id.size() + bundle.size();
    }
    auto t1 = Clock::now();
    // The peer also builds two strings and puts the folder in for the marker:
    // "#Bench#/res_3.bundle" becomes "/data/modules/Bench/res_3.bundle". Both sides thus pay for
    // more than the bare lookup.
    for (const auto& k : keys) {
      const Record& r = map.find(k)->second;
      std::string id = r.id;
      std::string bundle = r.bundle;
      ReplaceAll(bundle, marker, folder);
      sink += id.size() + bundle.size();
    }
    auto t2 = Clock::now();
    ours.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kLookups);
    peer.push_back(std::chrono::duration<double, std::nano>(t2 - t1).count() / kLookups);
  }
  if (sink == 0) std::puts("");
  return {Median(ours), Median(peer)};
}

// Microseconds for 2,000 blocking loads, then for reading the same files.
std::pair<double, double> Loads(const fs::path& work) {
  AA::Addressables::Reset();
  AddressablesIdTransformer::ResetForTests();
  CatalogKit::ResetForTests();
  AddressablesIdTransformer::AddTransformer(std::make_shared<CatalogKit>());
  fs::path dir = work / "Bench";
  // The bundle is a plain directory here, and the text assets are loose files inside it.
  fs::create_directories(dir / "files.bundle");
  std::vector<fs::path> files;
  AA::ContentCatalogData d;
  d.providerIds = AA::IResourceProvider::FixedIds();
  AA::CatalogLocationEntry b;
  b.keys = {"#Bench#/files.bundle"};
  b.internalId = b.keys.front();
  b.providerId = AA::kAssetBundleProvider;
  b.dataKind = "AssetBundleRequestOptions";
  d.locations.push_back(b);
  for (int i = 0; i < kLookups; ++i) {
    std::string name = "t" + std::to_string(i) + ".txt";
    files.push_back(dir / "files.bundle" / name);
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(files.back()) << "text asset number " << i << "\n";
    AA::CatalogLocationEntry e;
    e.keys = {name};
    e.internalId = name;
    e.providerId = AA::kBundledAssetProvider;
    e.resourceType = "Text";
    e.dependencies = {b.keys.front()};
    d.locations.push_back(e);
  }
  // Points the module at the real work folder, unlike Lookups, because these assets are really
  // read.
  CatalogKit::custormPathDic()["Bench"] = dir.string();
  AA::ContentFiles::AddRoot(dir.string());
  for (auto& id : d.providerIds) AA::ResourceManager::AddProvider(AA::IResourceProvider::Fixed(id));
  AA::Addressables::AddResourceLocator(d.CreateLocator());

  std::vector<double> ours, peer;
  std::size_t sink = 0;
  for (int round = 0; round < 7; ++round) {
    auto t0 = Clock::now();
    for (int i = 0; i < kLookups; ++i) {
      auto a = AddressablesManager::LoadAsset("t" + std::to_string(i) + ".txt", Engine::Assets::AssetKind::Text);
      // Counts only loads that gave an asset; a failed load is still timed.
      sink += a ? 1 : 0;
    }
    auto t1 = Clock::now();
    for (const auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::string s((std::istreambuf_iterator<char>(in)), {});
      sink += s.size();
    }
    auto t2 = Clock::now();
    // Unloading comes after both timings are taken, so it costs neither side, and it keeps the
    // assets of one round from being carried into the next.
    AddressablesManager::UnloadAllAsset();
    Engine::Async::MainLoop::Instance().Reset();
    ours.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    peer.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
  }
  if (sink == 0) std::puts("");
  return {Median(ours), Median(peer)};
}

}  // namespace

int main(int argc, char** argv) {
  // This folder is deleted whole before and after the run, so an argument must name one that holds
  // nothing else.
  fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "lumeko-assets-bench";
  fs::remove_all(work);
  double ratio200k = 0;
  for (int n : {2000, 20000, 200000}) {
    auto [ours, map] = Lookups(n);
    std::printf("%d locations: %d lookups with the id hook %.1f ns each; std::unordered_map %.1f ns each\n", n, kLookups,
                ours, map);
    // Only the largest catalog gives the printed ratio. With 300 ns for ours and 100 ns for the
    // map it is 3.00, so a lower value is better.
    if (n == 200000) ratio200k = ours / map;
  }
  auto [loads, reads] = Loads(work);
  std::printf("%d text assets: blocking loads %.0f us; direct file reads %.0f us\n", kLookups, loads, reads);
  std::printf("RATIO lookup_vs_map_200k %.2f\n", ratio200k);
  std::printf("RATIO load_vs_direct_read %.2f\n", loads / reads);
  fs::remove_all(work);
  AA::Addressables::Reset();
  return 0;
}
