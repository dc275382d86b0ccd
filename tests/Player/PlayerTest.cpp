// The player's command line and a real run of the executable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "Platform/Core/Application.h"
#include "Platform/Core/PlayerLoop.h"
#include "Player/PlayerApp.h"
#include "Player/PlayerOptions.h"

namespace fs = std::filesystem;

namespace {

struct OptionCase {
  std::vector<std::string> args;
  bool parses;
  long long frames;  // -1: not given
  std::string data, cache;
};

TEST(PlayerOptionsTest, ParsesAndDefaults) {
  const OptionCase cases[] = {
      {{}, true, -1, "./lumeko-data", "./lumeko-data-cache"},
      {{"--frames", "3", "--data", "/tmp/d/"}, true, 3, "/tmp/d/", "/tmp/d-cache"},
      {{"--data", "x", "--cache", "y", "--window", "--unpaced"}, true, -1, "x", "y"},
      {{"--frames", "0"}, false, 0, "", ""},
      {{"--frames", "many"}, false, 0, "", ""},
      {{"--bogus"}, false, 0, "", ""},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    SCOPED_TRACE(joined);
    auto r = Player::ParseOptions(c.args);
    ASSERT_EQ(r.options.has_value(), c.parses);
    if (!c.parses) {
      EXPECT_NE(r.exitCode, 0);
      continue;
    }
    EXPECT_EQ(r.options->frames.value_or(-1), c.frames);
    EXPECT_EQ(r.options->data, c.data);
    EXPECT_EQ(r.options->cache, c.cache);
  }
  auto help = Player::ParseOptions({"--help"});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("runs until the game quits"), std::string::npos);
}

TEST(PlayerOptionsTest, ScreenSizeHostProfileAndPackageServer) {
  struct Case {
    std::vector<std::string> args;
    bool parses;
    int width, height;
  } cases[] = {
      {{}, true, 1280, 720},
      {{"--size", "640x480"}, true, 640, 480},
      {{"--size", "1x16384"}, true, 1, 16384},
      {{"--size", "640"}, false, 0, 0},
      {{"--size", "0x480"}, false, 0, 0},
      {{"--size", "640x480x2"}, false, 0, 0},
      {{"--size", "16385x1"}, false, 0, 0},
      {{"--size", "-5x5"}, false, 0, 0},
      {{"--host-profile", "/nonexistent/profile.json"}, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "" : c.args.back());
    auto r = Player::ParseOptions(c.args);
    ASSERT_EQ(r.options.has_value(), c.parses) << r.output;
    if (!c.parses) continue;
    EXPECT_EQ(r.options->width, c.width);
    EXPECT_EQ(r.options->height, c.height);
  }
  auto r = Player::ParseOptions({"--package-server", "http://127.0.0.1:8080"});
  ASSERT_TRUE(r.options);
  EXPECT_EQ(r.options->packageServer, "http://127.0.0.1:8080");
}

class PlayerRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("lumeko-player-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
  }
  void TearDown() override {
    Engine::PlayerLoop::ResetEngine();
    fs::remove_all(root);
  }
  fs::path root;
};

TEST_F(PlayerRunTest, RunSetsPathsAndCreatesFolders) {
  Player::PlayerOptions o;
  o.frames = 2;
  o.data = (root / "data").string();
  o.cache = (root / "cache").string();
  o.package = (root / "base.apk").string();
  std::ostringstream out, err;
  EXPECT_EQ(Player::RunPlayer(o, out, err), 0);
  EXPECT_TRUE(fs::is_directory(root / "data"));
  EXPECT_TRUE(fs::is_directory(root / "cache"));
  EXPECT_EQ(Engine::Application::persistentDataPath(), (root / "data").string());
  EXPECT_EQ(Engine::Application::streamingAssetsPath(), "jar:file://" + (root / "base.apk").string() + "!/assets");
  EXPECT_NE(out.str().find("ran 2 frames"), std::string::npos);

  std::ofstream(root / "file") << "x";
  o.data = (root / "file" / "sub").string();  // a folder under a plain file cannot be made
  EXPECT_EQ(Player::RunPlayer(o, out, err), 1);
  EXPECT_NE(err.str().find("cannot create folder"), std::string::npos);
}

TEST_F(PlayerRunTest, ExecutableRunsFramesAndExitsZero) {
  fs::path data = root / "exe-data";
  std::string cmd = std::string("\"") + LUMEKO_PLAYER_EXE + "\" --frames 3 --data \"" + data.string() +
                    "\" --window > \"" + (root / "out.txt").string() + "\" 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_TRUE(fs::is_directory(data));
  EXPECT_TRUE(fs::is_directory(root / "exe-data-cache"));
  std::ifstream in(root / "out.txt");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("ran 3 frames"), std::string::npos) << text;
  EXPECT_NE(text.find("no window backend"), std::string::npos) << text;
}

}  // namespace
