// Parse and write throughput of LKJsonObject against RapidJSON and nlohmann/json on the standard
// documents, in the same run and build. Throughput is file bytes over the median of the runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "GameEngine/Framework/Packages/LKJSON/Runtime/LKJson.h"

namespace {

constexpr int kRuns = 25;

double MedianSeconds(const std::function<void()>& fn) {
  std::vector<double> t;
  fn();  // warm-up
  for (int i = 0; i < kRuns; ++i) {
    auto a = std::chrono::steady_clock::now();
    fn();
    auto b = std::chrono::steady_clock::now();
    t.push_back(std::chrono::duration<double>(b - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

std::size_t sink = 0;

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "../shared/data/json-bench";
  const char* files[] = {"canada.json", "citm_catalog.json", "twitter.json"};
  double worstParseRj = 1e9, worstWriteRj = 1e9, worstParseNl = 1e9;
  std::printf("%-18s %10s %10s %10s | %10s %10s %10s  (MB/s)\n", "file", "parse", "rapidjson", "nlohmann", "write",
              "rapidjson", "nlohmann");
  for (const char* f : files) {
    std::ifstream in(dir + "/" + f, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot open %s/%s\n", dir.c_str(), f);
      return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const double mb = text.size() / 1e6;

    double ourParse = MedianSeconds([&] { sink += Lumeko::LKJson::Deserialize(text)->IsList(); });
    double rjParse = MedianSeconds([&] {
      rapidjson::Document d;
      d.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
      sink += d.IsObject();
    });
    double nlParse = MedianSeconds([&] { sink += nlohmann::json::parse(text).size(); });

    auto tree = Lumeko::LKJson::Deserialize(text);
    rapidjson::Document rd;
    rd.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
    nlohmann::json nj = nlohmann::json::parse(text);
    double ourWrite = MedianSeconds([&] { sink += Lumeko::LKJson::Serialize(*tree).size(); });
    double rjWrite = MedianSeconds([&] {
      rapidjson::StringBuffer sb;
      rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> w(sb);
      rd.Accept(w);
      sink += sb.GetSize();
    });
    double nlWrite = MedianSeconds([&] { sink += nj.dump(-1, ' ', true).size(); });

    std::printf("%-18s %10.1f %10.1f %10.1f | %10.1f %10.1f %10.1f\n", f, mb / ourParse, mb / rjParse, mb / nlParse,
                mb / ourWrite, mb / rjWrite, mb / nlWrite);
    worstParseRj = std::min(worstParseRj, rjParse / ourParse);
    worstWriteRj = std::min(worstWriteRj, rjWrite / ourWrite);
    worstParseNl = std::min(worstParseNl, nlParse / ourParse);
  }
  std::printf("RATIO parse_vs_rapidjson %.3f\n", worstParseRj);
  std::printf("RATIO write_vs_rapidjson %.3f\n", worstWriteRj);
  std::printf("RATIO parse_vs_nlohmann %.3f\n", worstParseNl);
  return sink == 0 ? 1 : 0;
}
