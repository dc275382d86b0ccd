// The lumeko executable.
#include <iostream>
#include <string>
#include <vector>

#include "Player/PlayerApp.h"
#include "Player/PlayerOptions.h"
#include "Platform/Log/Debug.h"
#include "Platform/Symbolizer/StackSymbolizer.h"

// Empty options mean the run ends here: help (code 0) goes to standard output, an error to
// standard error. The frame namer is set before any option parsing or player code runs.
int main(int argc, char** argv) {
  if (Engine::StackSymbolizer::Enabled()) Engine::Debug::SetFrameNamer(&Engine::StackSymbolizer::Describe);
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = Player::ParseOptions(args);
  if (!parsed.options) {
    (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.output;
    return parsed.exitCode;
  }
  return Player::RunPlayer(*parsed.options, std::cout, std::cerr);
}
