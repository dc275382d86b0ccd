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

constexpr int kPasses = 5;
constexpr int kRunsPerPass = 5;  // 25 timed runs in all

// Medians of the contenders' times. Each pass gives every contender an untimed warm-up run (which
// takes the cost of the heap the one before left) and then its timed runs; the passes alternate, so a
// change in the machine's load meets all of them alike.
std::vector<double> MedianSeconds(const std::vector<std::function<void()>>& fns) {
  std::vector<std::vector<double>> t(fns.size());
  for (int pass = 0; pass < kPasses; ++pass) {
    for (std::size_t k = 0; k < fns.size(); ++k) {
      fns[k]();
      for (int i = 0; i < kRunsPerPass; ++i) {
        auto a = std::chrono::steady_clock::now();
        fns[k]();
        auto b = std::chrono::steady_clock::now();
        t[k].push_back(std::chrono::duration<double>(b - a).count());
      }
    }
  }
  std::vector<double> out;
  for (auto& v : t) {
    std::sort(v.begin(), v.end());
    out.push_back(v[v.size() / 2]);
  }
  return out;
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

    auto tree = Lumeko::LKJson::Deserialize(text);
    rapidjson::Document rd;
    rd.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
    nlohmann::json nj = nlohmann::json::parse(text);

    std::vector<double> parse = MedianSeconds({
        [&] { sink += Lumeko::LKJson::Deserialize(text)->IsList(); },
        [&] {
          rapidjson::Document d;
          d.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str(), text.size());
          sink += d.IsObject();
        },
        [&] { sink += nlohmann::json::parse(text).size(); },
    });
    std::vector<double> write = MedianSeconds({
        [&] { sink += Lumeko::LKJson::Serialize(*tree).size(); },
        [&] {
          rapidjson::StringBuffer sb;
          rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::ASCII<>> w(sb);
          rd.Accept(w);
          sink += sb.GetSize();
        },
        [&] { sink += nj.dump(-1, ' ', true).size(); },
    });
    const double ourParse = parse[0], rjParse = parse[1], nlParse = parse[2];
    const double ourWrite = write[0], rjWrite = write[1], nlWrite = write[2];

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
