// A one-file download as a process of its own, so tests and benchmarks can kill it mid-way.
// Usage: download_fetch URL DEST THREADS [CHECKSUM_TYPE CHECKSUM]; exit 0 on success, 1 on failure.
#include <cstdio>
#include <cstdlib>

#include "tests/GameEngine/Framework/Packages/DownLoad/Runtime/DownloadTestSupport.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s URL DEST THREADS [CHECKSUM_TYPE CHECKSUM]\n", argv[0]);
    return 2;
  }
  using namespace Lumeko::DownLoad;
  Lumeko::Tests::StartDownloadEngine();
  const int threads = std::atoi(argv[3]);
  auto options = std::make_shared<ComplexDownloadOptions>(
      argc > 5 ? std::optional<std::string>(argv[4]) : std::nullopt,
      argc > 5 ? std::optional<std::string>(argv[5]) : std::nullopt, true, threads);
  auto job = DL::DownloadFile(argv[1], argv[2], options);
  if (!job) return 1;
  Lumeko::Tests::PumpUntil([&] { return job->IsDone(); }, std::chrono::hours(1));
  if (auto e = job->Exception()) {
    std::fprintf(stderr, "%s\n", e->what());
    return 1;
  }
  return 0;
}
