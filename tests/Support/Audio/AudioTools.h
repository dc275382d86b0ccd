// Audio peers of the tests: tone files made by sox (WAV), oggenc (OGG) and lame (MP3), and sox's `stat`
// of a stretch of raw float stereo output (what SDL's disk driver writes).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace Lumeko::Testing {

struct CommandResult {
  int status = -1;
  std::string output;  // standard output and error together
};

inline CommandResult RunCommand(const std::string& command) {
  CommandResult r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  r.status = ::pclose(p);
  return r;
}

inline std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// A sine tone: WAV by sox; OGG and MP3 encoded from it by oggenc and lame (by the path's extension).
inline void MakeTone(const std::filesystem::path& path, double seconds, double frequency, int rate = 48000,
                     int channels = 1, double amplitude = 0.8) {
  std::filesystem::create_directories(path.parent_path());
  std::string ext = path.extension().string();
  std::filesystem::path wav = ext == ".wav" ? path : std::filesystem::path(path.string() + ".src.wav");
  std::ostringstream cmd;
  cmd << "sox -n -r " << rate << " -c " << channels << " -b 16 " << Quote(wav) << " synth " << seconds << " sine "
      << frequency << " vol " << amplitude;
  auto made = RunCommand(cmd.str());
  ASSERT_EQ(made.status, 0) << cmd.str() << "\n" << made.output;
  if (ext == ".ogg") {
    auto r = RunCommand("oggenc -Q -q 6 -o " + Quote(path) + " " + Quote(wav));
    ASSERT_EQ(r.status, 0) << r.output;
  } else if (ext == ".mp3") {
    auto r = RunCommand("lame --quiet -b 192 " + Quote(wav) + " " + Quote(path));
    ASSERT_EQ(r.status, 0) << r.output;
  }
  if (wav != path) std::filesystem::remove(wav);
}

inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// sox's `stat` of raw float stereo at 48 kHz, from `start` seconds for `length` seconds, of both
// channels mixed (channel 0) or of the left (1) or right (2) one: "Maximum amplitude", "RMS amplitude",
// "Rough frequency", ... by name.
inline std::map<std::string, double> RawStat(const std::filesystem::path& raw, double start, double length, int channel = 0) {
  std::ostringstream cmd;
  cmd << "sox -t f32 -r 48000 -c 2 " << Quote(raw) << " -n";
  if (channel) cmd << " remix " << channel;
  cmd << " trim " << start << " " << length << " stat";
  auto r = RunCommand(cmd.str());
  EXPECT_EQ(r.status, 0) << cmd.str() << "\n" << r.output;
  std::map<std::string, double> out;
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key;
    for (char c : line.substr(0, colon))
      if (c != ' ' || (!key.empty() && key.back() != ' ')) key += c;
    while (!key.empty() && key.back() == ' ') key.pop_back();
    try {
      out[key] = std::stod(line.substr(colon + 1));
    } catch (const std::exception&) {
    }
  }
  return out;
}

}  // namespace Lumeko::Testing
