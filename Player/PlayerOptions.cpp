// Command-line parsing with CLI11.
#include "Player/PlayerOptions.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <sstream>

namespace Player {

// Turns the arguments into PlayerOptions, or into an exit code with a message. CLI11 fills the
// plain options directly, while the frame count, size and safe area are caught as text and
// converted afterwards under stricter rules. The size is settled before the safe area, which is
// measured against it. Each failure returns early, so the options are handed over only when
// everything has passed.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  PlayerOptions o;
  CLI::App app{
      "lumeko: the Lumeko game runtime.\n"
      "Without --frames it runs until the game quits (the demo quits when its script says it is done).",
      "lumeko"};
  std::string frames;  // read as text: the message for a bad count is ours, not a range of doubles
  auto* framesOpt = app.add_option("--frames", frames, "run N frames headless (unpaced), then exit")
                        ->type_name("N");
  app.add_option("--data", o.data, "persistent data folder")->capture_default_str();
  app.add_option("--package", o.package, "the package archive (a ZIP with everything under \"assets/\")");
  app.add_option("--cache", o.cache, "temporary cache folder (default: DATA-cache beside the data folder)");
  app.add_flag("--window", o.window, "show every frame in a window (without a display: an error, then headless)");
  std::string safeArea;
  app.add_option("--safe-area", safeArea, "the screen's safe area, X,Y,W,H in pixels from the lower-left");
  app.add_flag("--unpaced", o.unpaced, "do not pace frames to the target frame rate");
  std::string size;
  app.add_option("--size", size, "the screen drawn, WIDTHxHEIGHT pixels (default 1280x720)")
      ->check([](const std::string& v) -> std::string {
        // The fourth conversion is there to catch trailing text: "1280x720" converts three items,
        // "1280x720p" four and is refused.
        int w = 0, h = 0;
        char x = 0, rest = 0;
        if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 1 || h < 1 || w > 16384 ||
            h > 16384)
          return "a size is WIDTHxHEIGHT with both from 1 to 16384, such as 1280x720";
        return "";
      });
  app.add_option("--host-profile", o.hostProfile, "the desktop host's profile (a JSON file)")->check(CLI::ExistingFile);
  app.add_option("--package-server", o.packageServer, "the sub-package server's base URL, as the host gives it");

  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
  ParseResult result;
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    // A request for help also arrives here as a ParseError, with exit code 0; the text is
    // collected for the caller instead of being printed.
    std::ostringstream out, err;
    result.exitCode = app.exit(e, out, err);
    result.output = out.str() + err.str();
    return result;
  }
  if (framesOpt->count() > 0) {
    long long n = 0;
    auto [end, ec] = std::from_chars(frames.data(), frames.data() + frames.size(), n);
    // The number must use up the whole text, so "10x" fails. Zero is refused because RunPlayer
    // uses 0 for a run without a frame limit.
    if (frames.empty() || ec != std::errc() || end != frames.data() + frames.size() || n < 1) {
      result.exitCode = 2;
      result.output = "lumeko: --frames takes a whole number of frames, 1 or more (got '" + frames + "')\n";
      return result;
    }
    o.frames = n;
  }
  if (!size.empty()) {
    int w = 0, h = 0;
    const char* p = size.data();
    const char* end = p + size.size();
    auto [x, ec1] = std::from_chars(p, end, w);
    // The end is tested before the separator is read, so a lone "1280" is refused without reading
    // past the text.
    bool ok = ec1 == std::errc() && x < end && (*x == 'x' || *x == 'X');
    if (ok) {
      auto [e, ec2] = std::from_chars(x + 1, end, h);
      ok = ec2 == std::errc() && e == end;
    }
    if (!ok || w < 1 || h < 1 || w > 16384 || h > 16384) {
      result.exitCode = 2;
      result.output = "lumeko: --size takes WIDTHxHEIGHT in pixels, each 1 to 16384 (got '" + size + "')\n";
      return result;
    }
    o.width = w;
    o.height = h;
  }
  if (!safeArea.empty()) {
    std::vector<int> v;
    const char* p = safeArea.data();
    const char* end = p + safeArea.size();
    bool ok = true;
    // Each pass takes one number and the comma after it, which must be followed by more text.
    // "1,2," fails at its last comma; a fifth number is left unread and fails the end test below.
    while (ok && p < end && v.size() < 4) {
      int n = 0;
      auto [next, ec] = std::from_chars(p, end, n);
      ok = ec == std::errc() && n >= 0 && n <= 16384;
      v.push_back(n);
      p = next;
      if (ok && p < end) ok = *p++ == ',' && p < end;
    }
    // The count is tested before the elements are read. At a width of 1280, X 100 with W 1180 just
    // fits and W 1181 is refused.
    if (!ok || v.size() != 4 || p != end || v[0] + v[2] > o.width || v[1] + v[3] > o.height) {
      result.exitCode = 2;
      result.output = "lumeko: --safe-area takes X,Y,W,H in pixels inside the screen (got '" + safeArea + "')\n";
      return result;
    }
    o.safeArea = v;
  }
  if (o.cache.empty()) {
    // Trailing slashes go first, so "save/" gives "save-cache" beside the data folder and not
    // "save/-cache" inside it.
    std::string base = o.data;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    o.cache = base + "-cache";
  }
  result.options = o;
  return result;
}

}  // namespace Player
