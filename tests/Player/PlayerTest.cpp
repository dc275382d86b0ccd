// The player's command line and a real run of the executable.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Core/Application.h"
#include "Platform/Core/PlayerLoop.h"
#include "Platform/Lua/LuaEnv.h"
#include "Player/PlayerApp.h"
#include "Player/PlayerOptions.h"
#include "tests/Support/Files/Files.h"

namespace fs = std::filesystem;

namespace {

// Checks the player at three depths: arguments parsed into options, RunPlayer called inside the
// test process, and the built executable run through a shell. Parsing gives either options or an
// exit code with a text to print. A run inside the process leaves engine state behind, which the
// tests read before PlayerRunTest resets it. Runs of the executable are judged by exit status,
// captured output and the folders they create.
struct OptionCase {
  std::vector<std::string> args;
  bool parses;
  long long frames;  // -1: not given
  std::string data, cache;
};

TEST(PlayerOptionsTest, ParsesAndDefaults) {
  // Without --cache the folder is derived from the data folder: a trailing slash is dropped and
  // -cache added, so /tmp/d/ gives /tmp/d-cache, while the data path keeps its slash. A --cache
  // that is given wins. In rows that do not parse, the values after the flag are not looked at.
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
    // Has to stop the test on a mismatch, because the options are read below without another
    // check.
    ASSERT_EQ(r.options.has_value(), c.parses);
    if (!c.parses) {
      EXPECT_NE(r.exitCode, 0);
      continue;
    }
    // -1 can stand for no count because even 0 is refused on the command line.
    EXPECT_EQ(r.options->frames.value_or(-1), c.frames);
    EXPECT_EQ(r.options->data, c.data);
    EXPECT_EQ(r.options->cache, c.cache);
  }
  // Help gives no options either, but its exit code is 0. A caller has to tell it from an error by
  // that code, not by the missing options.
  auto help = Player::ParseOptions({"--help"});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("runs until the game quits"), std::string::npos);
}

TEST(PlayerOptionsTest, ScreenSizeHostProfileAndPackageServer) {
  // Each side may run from 1 to 16384: 1x16384 passes, while 0x480 and 16385x1 are refused. The
  // whole text must fit the form, so a third number fails. A host profile that does not exist is
  // refused while parsing, before any run.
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
  // RunPlayer changes process-wide engine state that the next test would otherwise inherit.
  void TearDown() override { Engine::PlayerLoop::ResetEngine(); }
  Lumeko::Tests::TempDir tmp{"lumeko-player"};
  const fs::path root = tmp.Path();
};

TEST_F(PlayerRunTest, RunSetsPathsAndCreatesFolders) {
  Player::PlayerOptions o;
  o.frames = 2;
  o.data = (root / "data").string();
  o.cache = (root / "cache").string();
  o.package = (root / "base.apk").string();
  // A ZIP without entries is just its end record of 22 bytes: four of signature and 18 zeros.
  Lumeko::Tests::WriteFile(root / "base.apk", std::string("PK\x05\x06", 4) + std::string(18, '\0'));  // an empty ZIP
  std::ostringstream out, err;
  EXPECT_EQ(Player::RunPlayer(o, out, err), 0);
  EXPECT_TRUE(fs::is_directory(root / "data"));
  EXPECT_TRUE(fs::is_directory(root / "cache"));
  // These paths are still set after the run has returned; only TearDown clears them.
  EXPECT_EQ(Engine::Application::persistentDataPath(), (root / "data").string());
  // The form Android uses for assets inside a package: the archive's path, then the folder within
  // it after the exclamation mark.
  EXPECT_EQ(Engine::Application::streamingAssetsPath(), "jar:file://" + (root / "base.apk").string() + "!/assets");
  EXPECT_NE(out.str().find("ran 2 frames"), std::string::npos);

  Lumeko::Tests::WriteFile(root / "file", "x");
  o.data = (root / "file" / "sub").string();  // a folder under a plain file cannot be made
  // The failure comes back as a return value with a message. Both runs write to the same streams,
  // so the text is searched, not compared whole.
  EXPECT_EQ(Player::RunPlayer(o, out, err), 1);
  EXPECT_NE(err.str().find("cannot create folder"), std::string::npos);
}

// Scripts reach slicing, its geometry, the 2D colliders and hand tracking by full name once the player
// has started: nothing else in a run lists them.
TEST_F(PlayerRunTest, ARunListsSlicingAndHandTrackingForScripts) {
  Player::PlayerOptions o;
  o.frames = 1;
  o.data = (root / "data").string();
  o.cache = (root / "cache").string();
  o.package = (root / "base.apk").string();
  Lumeko::Tests::WriteFile(root / "base.apk", std::string("PK\x05\x06", 4) + std::string(18, '\0'));  // an empty ZIP
  std::ostringstream out, err;
  ASSERT_EQ(Player::RunPlayer(o, out, err), 0);
  // Created after the run, because starting the player is what makes these types available to
  // scripts.
  Engine::Lua::LuaEnv env;
  // The triangle has base 2 and height 1, so its area is 1. ipairs stops at the first nil, so a
  // type that came back nil would shorten the list, and the comparison with ten times true would
  // still fail.
  auto r = env.DoString(R"(
    local V = CS.Engine.Vector3
    local area = CS.Lumeko.Modules.External.MathLib.Geometric.PolyArea({V(0, 0, 0), V(2, 0, 0), V(2, 1, 0)})
    local S = CS.Lumeko.Modules.External.Slice2D
    local names = {}
    for _, t in ipairs({S.SliceManager, S.Slicer2D, S.SliceMeshRenderer, S.SliceRendererBase, S.Slicer2DComponents,
                        S.SliceMath, CS.Lumeko.Modules.HandTracking.HandTrackingAdjust,
                        CS.Lumeko.Modules.HandTracking.HandTrackingSolution, CS.Engine.PolygonCollider2D,
                        CS.Engine.SpringJoint2D}) do
      names[#names + 1] = tostring(t ~= nil)
    end
    return area, table.concat(names, " "), S.Slicer2D.PolyCollectionType.ASUBB
  )");
  EXPECT_DOUBLE_EQ(r[0].As<double>(), 1.0);
  EXPECT_EQ(r[1].As<std::string>(), "true true true true true true true true true true");
  EXPECT_EQ(r[2].As<int>(), 2);
  env.Dispose();
}

// What a new user gets wrong first: each is said on standard error, naming the file and why, and the
// run ends non-zero before any frame.
TEST_F(PlayerRunTest, BadPackageOrDataFolderEndsTheRunBeforeAnyFrame) {
  Lumeko::Tests::WriteFile(root / "notes.txt", "not an archive");
  // It exists and has the right ending, but is a folder, so a check for existence alone would let
  // it through.
  fs::create_directories(root / "folder.apk");
  struct Case {
    const char* name;
    std::string args;
    std::string error;
  } cases[] = {
      {"missing package", "--package '" + (root / "nope.apk").string() + "'",
       "package '" + (root / "nope.apk").string() + "': no such file"},
      {"package not a ZIP", "--package '" + (root / "notes.txt").string() + "'",
       "package '" + (root / "notes.txt").string() + "' is not a usable ZIP archive"},
      {"package a folder", "--package '" + (root / "folder.apk").string() + "'", "': not a file"},
      {"data folder under a file", "--data '" + (root / "notes.txt" / "d").string() + "'", "cannot create folder"},
      // Not even root may create files in /proc.
      {"data folder not writable", "--data /proc", "cannot write in folder '/proc'"},
      {"frames not a number", "--frames abc", "--frames takes a whole number of frames, 1 or more (got 'abc')"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases about something else get a data folder under the test's own, so the run does not fall
    // back to ./lumeko-data in the working folder.
    std::string args = c.args.find("--data") == std::string::npos ? c.args + " --data '" + (root / "d").string() + "'" : c.args;
    // The two outputs go to separate files, since the error must be on one and the other must show
    // no frames.
    std::string cmd = std::string("'") + LUMEKO_PLAYER_EXE + "' --frames 3 " + args + " > '" + (root / "out.txt").string() +
                      "' 2> '" + (root / "err.txt").string() + "'";
    // The space, --frames, the space and the 3 make 11 characters. They are cut so the case's own
    // --frames is the only one; find meets the default first because the case's arguments come
    // after it.
    if (c.args.find("--frames") != std::string::npos) cmd.replace(cmd.find(" --frames 3"), 11, "");
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, so the exit code may be read only once WIFEXITED holds.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    std::string err = Lumeko::Tests::ReadFileText(root / "err.txt"), out = Lumeko::Tests::ReadFileText(root / "out.txt");
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
    EXPECT_LT(err.size(), 400u) << err;                        // one plain line, no range of 300 digits
    EXPECT_EQ(out.find("ran "), std::string::npos) << out;  // no frame ran
  }
}

TEST_F(PlayerRunTest, ExecutableRunsFramesAndExitsZero) {
  fs::path data = root / "exe-data";
  // No display: the window is refused with one line, and the run goes on headless.
  std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY \"") + LUMEKO_PLAYER_EXE + "\" --frames 3 --data \"" + data.string() +
                    "\" --window > \"" + (root / "out.txt").string() + "\" 2>&1";
  // A refused window is not an error: the run still has to end with 0.
  EXPECT_EQ(Lumeko::Tests::RunCommand(cmd).exitCode, 0);
  EXPECT_TRUE(fs::is_directory(data));
  // No --cache was given, so the folder is derived from the data folder's name.
  EXPECT_TRUE(fs::is_directory(root / "exe-data-cache"));
  std::string text = Lumeko::Tests::ReadFileText(root / "out.txt");
  // Standard error was sent to the same file, so the frame count and both messages about the
  // window are found in one text.
  EXPECT_NE(text.find("ran 3 frames"), std::string::npos) << text;
  EXPECT_NE(text.find("lumeko: --window: no display"), std::string::npos) << text;
  EXPECT_NE(text.find("running headless"), std::string::npos) << text;
}

}  // namespace
