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
  int width = 1280, height = 720;  // the screen the renderer draws (--size WxH)
  // The screen's safe area, pixels from the lower-left (--safe-area X,Y,W,H); empty: the whole screen.
  std::optional<std::vector<int>> safeArea;
  std::string hostProfile;         // the desktop host's profile file; empty: the built-in profile
  std::string packageServer;       // the host's base URL for the sub-package server (the profile's baseUrl)
};

struct ParseResult {
  std::optional<PlayerOptions> options;  // empty when the program should exit with `exitCode`
  int exitCode = 0;
  std::string output;  // help or error text for the caller to print
};

ParseResult ParseOptions(const std::vector<std::string>& args);  // args without the program name

}  // namespace Player
