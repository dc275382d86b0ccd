// One timing per process for bench/archive/run: our cached start-up and lookups against libzip's own.
//
//   archive_bench libzip-init APK            zip_open + every entry's name and size + case-insensitive sort
//   archive_bench our-init APK DATA          QuillmereLoader::Initialize (cached when DATA holds the cache)
//   archive_bench libzip-lookup APK NAMES    zip_name_locate(ZIP_FL_NOCASE) over every name in NAMES
//   archive_bench our-lookup APK DATA NAMES  QuillmereLoader::FileExists over the same names
// Each prints the measured microseconds on one line; NAMES holds one archive entry name per line.
#include <strings.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/App/UnionUtils.h"
#include "Platform/Core/Application.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

std::vector<std::string> Lines(const char* path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

void SetUpReader(const char* apk, const char* data) {
  Engine::Application::SetDataPath(apk);
  Engine::Application::SetPersistentDataPath(data);
  auto config = std::make_shared<Lumeko::Union::AppConfig>();
  config->versionName = "1.0.0";
  Lumeko::Union::UnionUtils::SetAppConfig(config);
}

zip_t* OpenZip(const char* apk) {
  int err = 0;
  zip_t* z = zip_open(apk, ZIP_RDONLY, &err);
  if (!z) std::fprintf(stderr, "cannot open %s\n", apk);
  return z;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  volatile long sink = 0;
  double us = 0;
  if (mode == "libzip-init") {
    auto t0 = Clock::now();
    zip_t* z = OpenZip(argv[2]);
    if (!z) return 1;
    struct Item {
      std::string name;
      zip_uint64_t index, size;
    };
    std::vector<Item> items;
    zip_int64_t n = zip_get_num_entries(z, 0);
    items.reserve(static_cast<std::size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
      zip_stat_t st;
      zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st);
      items.push_back({st.name, static_cast<zip_uint64_t>(i), st.size});
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    us = Micros(t0, Clock::now());
    sink = static_cast<long>(items.size());
    zip_discard(z);
  } else if (mode == "our-init" && argc >= 4) {
    SetUpReader(argv[2], argv[3]);
    auto t0 = Clock::now();
    Lumeko::Union::QMR::QuillmereLoader::Initialize();
    us = Micros(t0, Clock::now());
  } else if (mode == "libzip-lookup" && argc >= 4) {
    auto names = Lines(argv[3]);
    zip_t* z = OpenZip(argv[2]);
    if (!z) return 1;
    auto t0 = Clock::now();
    long found = 0;
    for (const auto& name : names) found += zip_name_locate(z, name.c_str(), ZIP_FL_NOCASE) >= 0;
    us = Micros(t0, Clock::now());
    sink = found;
    zip_discard(z);
    if (found != static_cast<long>(names.size())) std::fprintf(stderr, "libzip found %ld of %zu\n", found, names.size());
  } else if (mode == "our-lookup" && argc >= 5) {
    auto names = Lines(argv[4]);
    for (auto& name : names) name.erase(0, 7);  // below "assets/"
    SetUpReader(argv[2], argv[3]);
    Lumeko::Union::QMR::QuillmereLoader::Initialize();
    auto t0 = Clock::now();
    long found = 0;
    for (const auto& name : names) found += Lumeko::Union::QMR::QuillmereLoader::FileExists(name);
    us = Micros(t0, Clock::now());
    sink = found;
    if (found != static_cast<long>(names.size())) std::fprintf(stderr, "we found %ld of %zu\n", found, names.size());
  } else {
    return 2;
  }
  (void)sink;
  std::printf("%.1f\n", us);
  return 0;
}
