// The player's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Player {

struct PlayerOptions {
  std::optional<long long> frames;  // headless run of exactly this many frames
  std::string data = "./lumeko-data";
  std::string package;
  std::string cache;  // default: data + "-cache"
  bool window = false;
  bool unpaced = false;
};

struct ParseResult {
  std::optional<PlayerOptions> options;  // empty when the program should exit with `exitCode`
  int exitCode = 0;
  std::string output;  // help or error text for the caller to print
};

ParseResult ParseOptions(const std::vector<std::string>& args);  // args without the program name

}  // namespace Player
