// GameUtility on the real file system in a temporary folder (a file in place of a folder and a path in
// /proc as the failing paths; links into a second folder that must survive a delete), its path rules,
// canvases, child search and pointer tests in a scene; TimeUtilities with TZ at UTC+8.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameEngine/Framework/Packages/App/Info/Info.h"
#include "GameEngine/Framework/Scripts/Utilities/GameUtility.h"
#include "GameEngine/Framework/Scripts/Utilities/TimeUtilities.h"
#include "Platform/Core/Application.h"
#include "Platform/Core/Screen.h"
#include "Platform/Core/Transform.h"
#include "Platform/Files/FileFaults.h"
#include "Platform/Graphics/Camera.h"
#include "Platform/Input/Input.h"
#include "Platform/Text/ArgumentException.h"
#include "Platform/UI/Canvas.h"
#include "Platform/UI/EventSystem.h"
#include "Platform/UI/Graphic.h"
#include "Platform/UI/RectTransform.h"
#include "tests/Support/Files/Files.h"
#include "tests/Support/Frames/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine;
using Lumeko::Framework::Utilities::GameUtility;
using Lumeko::Framework::Utilities::TimeUtilities;
using Lumeko::Tests::ReadFileText;
using Lumeko::Tests::TempDir;
using Lumeko::Tests::WriteFile;
using Strings = std::vector<std::string>;

// Each row gives one input and its four results: slash form, backslash form, normalized form and
// extension.
TEST(GameUtilityPaths, FormsAndExtensions) {
  struct Case {
    std::string in, unity, sys, normalized, extension;
  } cases[] = {
      {"", "", "", "", ""},
      {"a\\b/c.TXT", "a/b/c.TXT", "a\\b\\c.TXT", "a/b/c.TXT", ".txt"},
      // A slash platform keeps doubled slashes; doubled backslashes become slashes first.
      {"a//b\\\\c", "a//b//c", "a\\\\b\\\\c", "a//b//c", ""},
      {"dir.v2/file", "dir.v2/file", "dir.v2\\file", "dir.v2/file", ""},  // the dot of a folder is no extension
      {"archive.tar.GZ", "archive.tar.GZ", "archive.tar.GZ", "archive.tar.GZ", ".gz"},
      {"trailing.", "trailing.", "trailing.", "trailing.", ""},
  };
  for (const auto& c : cases) {
    // The formatters swap separators one for one and never merge them, so "a//b" keeps both
    // slashes in either direction.
    EXPECT_EQ(GameUtility::FormatToUnityPath(c.in), c.unity) << c.in;
    EXPECT_EQ(GameUtility::FormatToSysFilePath(c.in), c.sys) << c.in;
    EXPECT_EQ(GameUtility::Normalize(c.in), c.normalized) << c.in;
    // The extension comes back lower-cased with its dot, so "c.TXT" gives ".txt". Only the last
    // dot of the file name counts, and nothing after it means an empty result.
    EXPECT_EQ(GameUtility::GetFileExtension(c.in), c.extension) << c.in;
  }
}

TEST(GameUtilityPaths, FullPathToAssetPath) {
  // The data path is the prefix that "Assets" replaces: "/data/app/base.apk/Main/x.png" becomes
  // "Assets/Main/x.png". Backslashes in the input are accepted, and a path outside the prefix,
  // even its parent folder, gives null.
  Application::SetDataPath("/data/app/base.apk");
  EXPECT_EQ(GameUtility::FullPathToAssetPath("/data/app/base.apk"), "Assets");
  EXPECT_EQ(GameUtility::FullPathToAssetPath("/data/app/base.apk/Main/x.png"), "Assets/Main/x.png");
  EXPECT_EQ(GameUtility::FullPathToAssetPath("\\data\\app\\base.apk\\Main\\x.png"), "Assets/Main/x.png");
  EXPECT_EQ(GameUtility::FullPathToAssetPath("/elsewhere/x.png"), std::nullopt);
  EXPECT_EQ(GameUtility::FullPathToAssetPath("/data/app"), std::nullopt);
  // The data path is static state, so it is put back before other tests run.
  Application::Reset();
}

TEST(GameUtilityPlatform, FactsOfThePhone) {
  EXPECT_EQ(GameUtility::GetPlatform(), "Android");
  EXPECT_TRUE(GameUtility::IsMobile());
  Screen::Reset();
  GameUtility::NeverSleep();
  EXPECT_EQ(Screen::sleepTimeout(), -1);
  // The state text is compared exactly. "WIFI" gives 2, while the lower-case "wifi" ends up with 1
  // like "4G".
  struct {
    const char* type;
    int expected;
  } nets[] = {{"无网络", 0}, {"WIFI", 2}, {"4G", 1}, {"wifi", 1}};
  for (auto n : nets) {
    Lumeko::App::Info::NetState = n.type;
    EXPECT_EQ(GameUtility::GetInternet(), n.expected) << n.type;
  }
  // NetState is shared by the whole process and would otherwise carry the last row's text into
  // later tests.
  Lumeko::App::Info::NetState.clear();
  long long now = std::time(nullptr);
  long long stamp = std::stoll(GameUtility::GetTimeStamp());
  // The clock is read twice, and a second may tick in between, so a difference of one is accepted.
  EXPECT_LE(std::llabs(stamp - now), 1);
}

class GameUtilityFiles : public Lumeko::Testing::EngineFixture {
 protected:
  // gtest builds a new fixture object for each test, so each one starts with its own folder and
  // leaves no files to the next.
  TempDir dir{"game-utility"};
  std::string P(const std::string& name) const { return dir / name; }
  // A file where a folder is needed: every path below it fails (ENOTDIR), as root too.
  std::string Blocked() {
    // "blocker" is a plain file, so a path that uses it as a folder cannot be opened or created by
    // any user.
    WriteFile(P("blocker"), "x");
    return P("blocker/sub/file.txt");
  }
};

TEST_F(GameUtilityFiles, ListingsByExtensionAndPattern) {
  // The set mixes upper and lower case, a name without a dot, and files at three depths, so that
  // one tree serves the extension, pattern and recursion checks.
  for (const char* f : {"a.TXT", "b.txt", "noext", "sub/c.Png", "sub/deep/d.png", "sub/deep/e.txt"})
    WriteFile(P(f), "x");
  const std::string root = dir.Str();
  auto all = GameUtility::GetAllFilesInFolder(root);
  ASSERT_TRUE(all);
  // Vectors compare element by element, so the order of the listing is checked along with its
  // content.
  EXPECT_EQ(*all, (Strings{root + "/a.TXT", root + "/b.txt", root + "/noext", root + "/sub/c.Png",
                           root + "/sub/deep/d.png", root + "/sub/deep/e.txt"}));
  // A trailing slash on the folder must not be doubled in the results.
  EXPECT_EQ(GameUtility::GetAllFilesInFolder(root + "/")->front(), root + "/a.TXT");

  struct Case {
    std::optional<Strings> extensions;
    // With exclude set, the list names what to leave out. {".txt", ""} drops the text files and
    // also "noext", whose extension is empty, which leaves the two pictures.
    bool exclude;
    Strings expected;
  } cases[] = {
      // The extension is lower-cased before the exact comparison: ".txt" keeps a.TXT, ".TXT" keeps nothing.
      {Strings{".txt"}, false, {root + "/a.TXT", root + "/b.txt", root + "/sub/deep/e.txt"}},
      {Strings{".TXT"}, false, {}},
      {Strings{".txt", ""}, true, {root + "/sub/c.Png", root + "/sub/deep/d.png"}},
      {Strings{".png"}, true, {root + "/a.TXT", root + "/b.txt", root + "/noext", root + "/sub/deep/e.txt"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(*GameUtility::GetSpecifyFilesInFolder(root, c.extensions, c.exclude), c.expected)
        << (c.extensions->empty() ? "" : c.extensions->front()) << " exclude " << c.exclude;

  // Patterns are matched against the file name in every subfolder. "?.png" finds "d.png" deep in
  // the tree but not "c.Png", because the case differs.
  struct Pattern {
    std::string pattern;
    Strings expected;
  } patterns[] = {
      {"*.*", *all},                                           // every file, with or without a dot
      {"*.txt", {root + "/b.txt", root + "/sub/deep/e.txt"}},  // case-sensitive, like the file system
      {"?.png", {root + "/sub/deep/d.png"}},
      {"no*", {root + "/noext"}},
      {"*.tx", {}},  // the whole name must match
  };
  for (const auto& p : patterns)
    EXPECT_EQ(*GameUtility::GetSpecifyFilesInFolder(root, p.pattern), p.expected) << p.pattern;

  // Folders are listed recursively with the parent before its child, and the folder asked about is
  // not part of the result.
  EXPECT_EQ(GameUtility::GetAllDirsInFolder(root), (Strings{root + "/sub", root + "/sub/deep"}));
  // An empty path answers null, while a missing folder throws. Callers have to handle both.
  EXPECT_EQ(GameUtility::GetAllFilesInFolder(""), std::nullopt);
  // The explicit std::string selects the overload that takes a pattern rather than the one that
  // takes a list of extensions.
  EXPECT_EQ(GameUtility::GetSpecifyFilesInFolder("", std::string("*")), std::nullopt);
  // Unguarded: a missing folder reaches the caller.
  EXPECT_THROW(GameUtility::GetAllFilesInFolder(P("missing")), std::filesystem::filesystem_error);
  EXPECT_THROW(GameUtility::GetAllDirsInFolder(P("missing")), std::filesystem::filesystem_error);
}

TEST_F(GameUtilityFiles, WritersReadersAndTheirText) {
  // The folder "new" does not exist yet; the writer makes it. Every line, the last one included,
  // is ended with a newline.
  EXPECT_TRUE(GameUtility::SafeWriteAllLines(P("new/lines.txt"), {"一", "two"}));
  EXPECT_EQ(ReadFileText(P("new/lines.txt")), "一\ntwo\n");  // UTF-8, no byte-order mark
  EXPECT_TRUE(GameUtility::AppendAllLines(P("new/lines.txt"), {"three"}));
  // Appending to a missing file creates the file and its folder instead of failing.
  EXPECT_TRUE(GameUtility::AppendAllLines(P("other/appended.txt"), {"a"}));
  EXPECT_EQ(ReadFileText(P("other/appended.txt")), "a\n");
  EXPECT_EQ(GameUtility::SafeReadAllLines(P("new/lines.txt")), (Strings{"一", "two", "three"}));
  // The line reader takes "\r\n", "\r" and "\n" each as one line end, so this text gives three
  // lines and no empty one. The text reader returns the same content unchanged.
  EXPECT_TRUE(GameUtility::SafeWriteAllText(P("t.txt"), "x\r\ny\rz"));
  EXPECT_EQ(GameUtility::SafeReadAllLines(P("t.txt")), (Strings{"x", "y", "z"}));
  EXPECT_EQ(GameUtility::SafeReadAllText(P("t.txt")), "x\r\ny\rz");
  // A leading UTF-8 byte-order mark is removed on reading, so only "hi" is left.
  WriteFile(P("bom.txt"), "\xEF\xBB\xBFhi");
  EXPECT_EQ(GameUtility::SafeReadAllText(P("bom.txt")), "hi");
  // Zero, 255 and a newline byte must come back untouched, with no text conversion on the way.
  EXPECT_TRUE(GameUtility::SafeWriteAllBytes(P("b.bin"), {0, 255, 10}));
  EXPECT_EQ(GameUtility::SafeReadAllBytes(P("b.bin")), (std::vector<std::uint8_t>{0, 255, 10}));

  // Missing files and empty paths give null or false, and nothing in the log.
  EXPECT_EQ(GameUtility::SafeReadAllBytes(P("missing")), std::nullopt);
  EXPECT_EQ(GameUtility::SafeReadAllLines(""), std::nullopt);
  EXPECT_EQ(GameUtility::SafeReadAllText(P("missing")), std::nullopt);
  EXPECT_FALSE(GameUtility::SafeWriteAllText("", "x"));
  EXPECT_FALSE(GameUtility::AppendAllLines("", {"x"}));
  EXPECT_TRUE(Log().empty());
}

TEST_F(GameUtilityFiles, FailingPathsLogTheirLine) {
  // The two paths fail for different reasons: one has a file in the place of a folder, the other
  // lies below a folder that cannot be made.
  const std::string blocked = Blocked();
  const std::string proc = "/proc/lumeko-no-such/file.txt";  // no folder can be made in /proc, even as root
  struct Case {
    std::string name;
    // One common signature lets the same loop drive all five calls, whatever content each of them
    // writes.
    std::function<bool(const std::string&)> call;
    std::string message;  // {0} the path
  } cases[] = {
      {"lines", [](auto& p) { return GameUtility::SafeWriteAllLines(p, {"a"}); },
       "SafeWriteAllLines failed! path = {0} with err = "},
      {"append", [](auto& p) { return GameUtility::AppendAllLines(p, {"a"}); },
       "AppendAllLines failed! path = {0} with err = "},
      {"text", [](auto& p) { return GameUtility::SafeWriteAllText(p, "a"); },
       "SafeWriteAllText failed! path = {0} with err = "},
      {"bytes", [](auto& p) { return GameUtility::SafeWriteAllBytes(p, {1}); },
       "SafeWriteAllBytes failed! path = {0} with err = "},
      {"clear", [](auto& p) { return GameUtility::SafeClearDir(p); }, "SafeClearDir failed! path = {0} with err = "},
  };
  for (const auto& c : cases) {
    for (const std::string& path : {blocked, proc}) {
      // The log is emptied before each call, so the size check below proves that one failure
      // writes exactly one line.
      ClearLog();
      EXPECT_FALSE(c.call(path)) << c.name << " " << path;
      auto log = Log();
      ASSERT_EQ(log.size(), 1u) << c.name << " " << path;
      EXPECT_EQ(log[0].type, LogType::Error);
      std::string expected = c.message;
      // The three characters "{0}" are replaced by the path. Only this prefix is compared exactly,
      // since the system's error text follows it.
      expected.replace(expected.find("{0}"), 3, path);
      EXPECT_EQ(log[0].message.substr(0, expected.size()), expected) << log[0].message;
      // {1} is the system's own text.
      EXPECT_NE(log[0].message.find(path == blocked ? "Not a directory" : "No such file or directory"),
                std::string::npos)
          << log[0].message;
    }
  }
  // A read that fails (not a missing file) is logged too.
  ClearLog();
  // The folder exists, so this is not the silent missing-file case: reading a folder as a file
  // fails with the system's "Is a directory".
  EXPECT_EQ(GameUtility::SafeReadAllText(dir.Str()), std::nullopt);
  EXPECT_EQ(CountLog(LogType::Error, "SafeReadAllText failed! path = " + dir.Str() + " with err = Is a directory"), 1u);
  // The unguarded folder makers raise.
  EXPECT_THROW(GameUtility::CheckFileAndCreateDirWhenNeeded(blocked), std::filesystem::filesystem_error);
  EXPECT_THROW(GameUtility::CheckDirAndCreateWhenNeeded(proc), std::filesystem::filesystem_error);
}

TEST_F(GameUtilityFiles, FullDiskWarnsAndAFailedWriteKeepsTheOldFile) {
  WriteFile(P("keep.txt"), "old");
  // A write passes through these three points, the rename last. Whichever of them fails, the old
  // content must still be there.
  for (auto point : {Files::FaultPoint::Write, Files::FaultPoint::Flush, Files::FaultPoint::Rename}) {
    // The hook answers an errno value at the chosen point and 0 elsewhere, which lets the other
    // steps run normally. It copies the point, since the hook is stored beyond this statement.
    Files::SetFaultHookForTesting([point](Files::FaultPoint p, const fs::path&) { return p == point ? ENOSPC : 0; });
    ClearLog();
    EXPECT_FALSE(GameUtility::SafeWriteAllBytes(P("keep.txt"), {'n', 'e', 'w'}));
    EXPECT_FALSE(GameUtility::SafeWriteAllText(P("keep.txt"), "new"));
    // The hook is global, so it is cleared before any further file work and before a later test
    // could meet it.
    Files::SetFaultHookForTesting({});
    EXPECT_EQ(ReadFileText(P("keep.txt")), "old");
    // Only the bytes writer turns a full disk into a warning with the stack.
    EXPECT_EQ(CountLog(LogType::Warning, "Disk Full"), 1u);
    // The text writer reports the same condition as an ordinary error with the path and the
    // reason. The log was cleared for this round, so exactly one is expected.
    EXPECT_EQ(CountLog(LogType::Error,
                       "SafeWriteAllText failed! path = " + P("keep.txt") + " with err = No space left on device"),
              1u);
  }
  // The one entry left is keep.txt itself. A temporary file forgotten after a failed write or
  // rename would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);  // no temporaries left
}

// A tree holding links to a folder and a file outside it: deleting or clearing the tree removes the
// links and never what they point at.
TEST_F(GameUtilityFiles, DeletingATreeRemovesLinksAndSparesTheirTargets) {
  // The targets live in a second temporary folder, so their loss could only come from following a
  // link.
  TempDir outside{"game-utility-outside"};
  WriteFile(outside / "precious/file.txt", "keep");
  WriteFile(outside / "single.txt", "keep");
  // The unary plus turns each lambda into a plain function pointer. Without it the three would
  // have different types and could not share one initializer list.
  for (auto op : {+[](const std::string& p) { return GameUtility::SafeDeleteDir(p); },
                  +[](const std::string& p) { return GameUtility::SafeClearDir(p); },
                  +[](const std::string& p) {
                    // DeleteDirectory reports failure by exception and not by result, so the
                    // wrapper returns true to fit the common form.
                    GameUtility::DeleteDirectory(p);
                    return true;
                  }}) {
    WriteFile(P("tree/a.txt"), "a");
    WriteFile(P("tree/sub/b.txt"), "b");
    // The tree is built anew for each operation, with a link to a folder one level down, a link to
    // a file, and a link whose target does not exist.
    fs::create_directory_symlink(outside / "precious", P("tree/sub/folder-link"));
    fs::create_symlink(outside / "single.txt", P("tree/file-link"));
    fs::create_symlink(P("missing"), P("tree/dangling"));
    EXPECT_TRUE(op(P("tree")));
    EXPECT_EQ(ReadFileText(outside / "precious/file.txt"), "keep");
    EXPECT_EQ(ReadFileText(outside / "single.txt"), "keep");
    // The two deleters remove the folder itself, while clearing keeps it but leaves it empty. It
    // is then removed so that the next round starts from nothing.
    if (fs::exists(P("tree"))) {
      EXPECT_TRUE(fs::is_empty(P("tree")));  // cleared
      fs::remove(P("tree"));
    }
  }
  // The folder given as a link: the link goes, its target stays.
  fs::create_directory_symlink(outside / "precious", P("link-to-folder"));
  EXPECT_TRUE(GameUtility::SafeDeleteDir(P("link-to-folder")));
  // symlink_status looks at the link itself and does not follow it, so a link left behind would be
  // noticed whatever its target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("link-to-folder"))));
  EXPECT_EQ(ReadFileText(outside / "precious/file.txt"), "keep");
  EXPECT_TRUE(Log().empty());
}

TEST_F(GameUtilityFiles, DeletersOnMissingAndFailingPaths) {
  // For the deleters an empty or missing path counts as success, since there is nothing to remove.
  // The writers answer false for an empty path.
  EXPECT_TRUE(GameUtility::SafeClearDir(""));
  EXPECT_TRUE(GameUtility::SafeDeleteDir(""));
  EXPECT_TRUE(GameUtility::SafeDeleteDir(P("missing")));
  EXPECT_TRUE(GameUtility::SafeDeleteFile(P("missing")));
  // Clearing a folder that does not exist creates it, parents included, so the caller has an empty
  // folder either way.
  EXPECT_TRUE(GameUtility::SafeClearDir(P("made/here")));
  EXPECT_TRUE(fs::is_directory(P("made/here")));
  EXPECT_TRUE(Log().empty());
  // Unlike SafeDeleteDir, which answers true here, DeleteDirectory lets the missing folder reach
  // the caller as an exception.
  EXPECT_THROW(GameUtility::DeleteDirectory(P("missing")), std::filesystem::filesystem_error);

  // /proc's entries cannot be removed, even by root.
  ClearLog();
  EXPECT_FALSE(GameUtility::SafeDeleteFile("/proc/self/status"));
  // The wording is part of the check: the two deleters write "with err: ", while clearing writes
  // "with err = ".
  EXPECT_EQ(CountLog(LogType::Error, "SafeDeleteFile failed! path = /proc/self/status with err: "), 1u);
  EXPECT_FALSE(GameUtility::SafeDeleteDir("/proc/self/fdinfo"));
  EXPECT_EQ(CountLog(LogType::Error, "SafeDeleteDir failed! path = /proc/self/fdinfo with err: "), 1u);
  EXPECT_FALSE(GameUtility::SafeClearDir("/proc/self/fdinfo"));
  EXPECT_EQ(CountLog(LogType::Error, "SafeClearDir failed! path = /proc/self/fdinfo with err = "), 1u);
}

TEST_F(GameUtilityFiles, RenameAndCopy) {
  // Kept as designed: a missing source is no failure for the rename, and is for the copy (unlogged).
  EXPECT_TRUE(GameUtility::SafeRenameFile(P("missing"), P("dest")));
  // An empty source is refused, although a missing one counts as done. The two cases are told
  // apart before any file is touched.
  EXPECT_FALSE(GameUtility::SafeRenameFile("", P("dest")));
  EXPECT_FALSE(GameUtility::SafeCopyFile(P("missing"), P("dest")));
  EXPECT_FALSE(GameUtility::SafeCopyFile("", P("dest")));
  EXPECT_TRUE(Log().empty());

  WriteFile(P("src"), "new");
  WriteFile(P("dest"), "old");
  // An existing destination is replaced: "dest" ends up with the content of "src", and "src" is
  // gone.
  EXPECT_TRUE(GameUtility::SafeRenameFile(P("src"), P("dest")));
  EXPECT_EQ(ReadFileText(P("dest")), "new");
  EXPECT_FALSE(fs::exists(P("src")));

  // The copy makes the missing folders of its destination, two levels here.
  EXPECT_TRUE(GameUtility::SafeCopyFile(P("dest"), P("copies/deeper/copy")));
  EXPECT_EQ(ReadFileText(P("copies/deeper/copy")), "new");
  EXPECT_TRUE(GameUtility::SafeCopyFile(P("dest"), P("copies/deeper/copy")));  // over an existing one
  // The source must survive both copies, unlike in a rename.
  EXPECT_EQ(ReadFileText(P("dest")), "new");

  // A destination that cannot be deleted (a folder holding a file) is not overwritten by the move.
  WriteFile(P("src2"), "2");
  WriteFile(P("busy/inside"), "i");
  // "busy" is a folder with a file in it, so it cannot be cleared out of the way. The move stops
  // there, and the checks below show that neither side lost anything.
  EXPECT_FALSE(GameUtility::SafeRenameFile(P("src2"), P("busy")));
  EXPECT_EQ(CountLog(LogType::Error, "SafeRenameFile failed! path = " + P("src2") + " with err: File exists"), 1u);
  EXPECT_EQ(ReadFileText(P("busy/inside")), "i");
  EXPECT_EQ(ReadFileText(P("src2")), "2");

  ClearLog();
  const std::string blocked = Blocked();
  EXPECT_FALSE(GameUtility::SafeCopyFile(P("dest"), blocked));
  // The copy's message names both paths, while the rename's message names only the source.
  EXPECT_EQ(CountLog(LogType::Error, "SafeCopyFile failed! formFile = " + P("dest") + ", toFile = " + blocked +
                                         ", with err = Not a directory"),
            1u);
  EXPECT_FALSE(GameUtility::SafeRenameFile(P("dest"), blocked));
  EXPECT_EQ(CountLog(LogType::Error, "SafeRenameFile failed! path = " + P("dest") + " with err: Not a directory"), 1u);
  // The source is still whole after two failed operations. A rename that removed it before the
  // destination was reachable would lose the data.
  EXPECT_EQ(ReadFileText(P("dest")), "new");
}

class GameUtilityScene : public Lumeko::Testing::EngineFixture {
 protected:
  // Builds a canvas on its own object at the top of the scene, which makes it a root until a test
  // gives it a parent. Without a camera argument the worldCamera member is left as it is.
  Canvas& MakeCanvas(const std::string& name, RenderMode mode, int order, Camera* camera = nullptr) {
    GameObject& go = GameObject::Create<RectTransform>(name);
    Canvas& c = go.AddComponent<Canvas>();
    c.renderMode = mode;
    c.sortingOrder = order;
    if (camera) c.worldCamera = camera;
    return c;
  }
  // Depth is what ranks the camera canvases against each other in the root search.
  Camera& MakeCamera(float depth) {
    Camera& cam = GameObject::Create("Camera").AddComponent<Camera>();
    cam.depth = depth;
    return cam;
  }
};

TEST_F(GameUtilityScene, RootCanvasAndSortingOrders) {
  // In an empty scene there is no root canvas, and the maximum is the lowest int, so callers must
  // not take it for a real order.
  EXPECT_EQ(GameUtility::GetRootCanvas(), nullptr);
  EXPECT_EQ(GameUtility::GetMaxCanvasSortingOrder(), INT_MIN);
  Camera& deep = MakeCamera(10);
  Camera& shallow = MakeCamera(1);
  // This canvas is found first but has depth 1, so the next one, with depth 10, must replace it.
  Canvas& cam1 = MakeCanvas("cam1", RenderMode::ScreenSpaceCamera, 0, &shallow);
  Canvas& cam10 = MakeCanvas("cam10", RenderMode::ScreenSpaceCamera, 0, &deep);
  MakeCanvas("cam10b", RenderMode::WorldSpace, 0, &deep);  // an equal depth found later does not replace
  // A canvas without a camera has no depth to compare and must not be chosen while others have
  // one.
  MakeCanvas("noCamera", RenderMode::ScreenSpaceCamera, 0);
  EXPECT_EQ(GameUtility::GetRootCanvas(), &cam10);
  (void)cam1;

  Canvas& overlay0 = MakeCanvas("overlay0", RenderMode::ScreenSpaceOverlay, 0);
  EXPECT_EQ(GameUtility::GetRootCanvas(), &overlay0);  // any overlay root wins over camera canvases
  // Among overlay roots the higher sorting order wins, here 5 over 0. The next canvas has the same
  // order and does not replace the one found first.
  Canvas& overlay5 = MakeCanvas("overlay5", RenderMode::ScreenSpaceOverlay, 5);
  MakeCanvas("overlay5b", RenderMode::ScreenSpaceOverlay, 5);
  Canvas& child = MakeCanvas("child9", RenderMode::ScreenSpaceOverlay, 9);  // not a root
  // With a parent canvas above it, this one drops out of the root search in spite of its order 9,
  // yet it still counts for the maximum below.
  child.transform()->SetParent(overlay0.transform(), false);
  Canvas& off = MakeCanvas("disabled", RenderMode::ScreenSpaceOverlay, 50);
  // Its order of 50 would win both searches, so the results below show that a disabled canvas is
  // skipped in each.
  off.SetEnabled(false);
  Canvas& inactive = MakeCanvas("inactive", RenderMode::ScreenSpaceOverlay, 7);
  inactive.gameObject()->SetActive(false);  // inactive objects count
  // Order 7 beats 5 although the object is inactive: switching off the component excludes a
  // canvas, switching off its object does not.
  EXPECT_EQ(GameUtility::GetRootCanvas(), &inactive);
  // Lowered to 4 it falls behind the first canvas with order 5, which shows that the order is read
  // anew on each call.
  inactive.sortingOrder = 4;
  EXPECT_EQ(GameUtility::GetRootCanvas(), &overlay5);

  EXPECT_EQ(GameUtility::GetMaxCanvasSortingOrder(), 9);  // the disabled 50 does not count
  GameObject& top = GameObject::Create("top");
  GameUtility::AddMaxSortingOrderCanvas(&top);
  ASSERT_NE(top.GetComponent<Canvas>(), nullptr);
  // The new canvas goes one above the highest order in use: 9 + 1 = 10.
  EXPECT_EQ(top.GetComponent<Canvas>()->sortingOrder, 10);
  // Without overrideSorting a nested canvas takes its order from its parent, and the value set
  // above would have no effect.
  EXPECT_TRUE(top.GetComponent<Canvas>()->overrideSorting);
  // A nested canvas needs a raycaster of its own, or the graphics on it would receive no pointer
  // events.
  EXPECT_NE(top.GetComponent<EventSystems::GraphicRaycaster>(), nullptr);
}

TEST_F(GameUtilityScene, AddMaxSortingOrderCanvasAlone) {
  GameObject& first = GameObject::Create("first");
  GameUtility::AddMaxSortingOrderCanvas(&first);
  // The canvas is added before the maximum is taken, so the sum is 0 + 1 and the INT_MIN of an
  // empty scene never enters it.
  EXPECT_EQ(first.GetComponent<Canvas>()->sortingOrder, 1);  // its own new canvas counts with order 0
  // A null object is accepted and ignored; returning normally is the whole check.
  GameUtility::AddMaxSortingOrderCanvas(nullptr);
}

TEST_F(GameUtilityScene, FindChildRecursionIsPreOrder) {
  GameObject& root = GameObject::Create("target");  // the parent itself is not compared
  // The helper returns the new object, so calls can be nested to build a chain of descendants in
  // one expression.
  auto child = [](GameObject& parent, const std::string& name) -> GameObject& {
    GameObject& go = GameObject::Create(name);
    go.transform()->SetParent(parent.transform(), false);
    return go;
  };
  GameObject& a = child(root, "a");
  // This "target" sits three levels down under "a", while another is a direct child of the root
  // created after "a". Pre-order finishes the whole branch of "a" first, so the deeper one is
  // found.
  GameObject& deepTarget = child(child(a, "a1"), "target");
  child(root, "target");
  child(root, "Target");
  EXPECT_EQ(GameUtility::FindChildRecursion(root.transform(), "target"), deepTarget.transform());
  EXPECT_EQ(GameUtility::FindChildRecursion(root.transform(), "a1")->parent(), a.transform());
  // Names are compared with their case: neither "target" nor "Target" matches "TARGET".
  EXPECT_EQ(GameUtility::FindChildRecursion(root.transform(), "TARGET"), nullptr);
  EXPECT_EQ(GameUtility::FindChildRecursion(nullptr, "a"), nullptr);
}

TEST_F(GameUtilityScene, PointerOverUIByTouchOrMouse) {
  // The scene needs an event system, a canvas with a raycaster and a graphic below it before a
  // pointer can hit anything.
  GameObject::Create("EventSystem").AddComponent<EventSystems::EventSystem>();
  Canvas& canvas = MakeCanvas("Canvas", RenderMode::ScreenSpaceOverlay, 0);
  canvas.gameObject()->AddComponent<EventSystems::GraphicRaycaster>();
  GameObject& image = GameObject::Create<RectTransform>("Image");  // 100 x 100 at the screen centre
  image.transform()->SetParent(canvas.transform(), false);
  image.AddComponent<UI::Image>();
  Input::Reset();
  Input::InstallStep();

  // The variable starts out filled, so the null check below proves that a miss overwrites it and
  // leaves no stale object.
  GameObject* hit = &image;
  EXPECT_FALSE(GameUtility::GetPointerOverGameObject(hit));  // nothing seen yet
  EXPECT_EQ(hit, nullptr);

  // No touch and no touch support: the mouse plays the finger.
  Input::SetTouchSupported(false);
  Input::SetMousePosition({960, 540, 0});
  // The answer comes from what the event system recorded while frames ran, so every change of
  // input needs frames before it is asked about.
  Frames(2);
  EXPECT_TRUE(GameUtility::IsPointerOverGameObject());
  EXPECT_TRUE(GameUtility::GetPointerOverGameObject(hit));
  EXPECT_EQ(hit, &image);
  // The image covers 50 pixels to each side of the centre (960, 540), so (10, 10) is well outside
  // it.
  Input::SetMousePosition({10, 10, 0});
  Frames(2);
  EXPECT_FALSE(GameUtility::GetPointerOverGameObject(hit));

  // With a touch, its finger is asked, not the mouse: the standard module tracks only the mouse, so
  // a touch over the image answers false though the mouse pointer is over it.
  Input::SetTouchSupported(false);
  Input::SetMousePosition({960, 540, 0});
  Frames(2);
  // Asserted right before the finger goes down: the mouse is over the image, so the false that
  // follows must come from asking about the touch.
  ASSERT_TRUE(GameUtility::IsPointerOverGameObject());
  Input::FingerDown(3, {960, 540});
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_FALSE(GameUtility::GetPointerOverGameObject(hit));
  // The finger is lifted and frames are run so that no touch is left over for the last case.
  Input::FingerUp(3, {960, 540});
  Frames(2);

  // A touch device without a touch: false, whatever the mouse does.
  Input::SetTouchSupported(true);
  ASSERT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(GameUtility::IsPointerOverGameObject());
  // Input state is static, so touch support and the mouse position are put back for later tests.
  Input::Reset();
}

// The stamps are unsigned 32-bit seconds since 1970. The rows include both ends of that range, 0
// and 4294967295.
TEST(TimeUtilitiesStamps, ConversionsAndBounds) {
  struct Case {
    DateTime dt;
    std::uint32_t stamp;
  } cases[] = {
      {DateTime(1970, 1, 1), 0},
      {DateTime(1970, 1, 1, 0, 0, 1, 999), 1},  // fractions cut off
      {DateTime(2026, 12, 27, 8, 0, 0), 1798358400},
      {DateTime(2106, 2, 7, 6, 28, 15), 4294967295u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeUtilities::ToTimeStamp(c.dt), c.stamp) << c.dt.ToString();
    EXPECT_EQ(TimeUtilities::TimeStampToString(c.dt), std::to_string(c.stamp));
    // Converting back yields whole seconds, so the part below a second is taken off the expected
    // time: 1.999 s becomes stamp 1 and returns as 1 s.
    EXPECT_EQ(TimeUtilities::FromTimeStamp(c.stamp), c.dt.AddTicks(-(c.dt.Ticks() % DateTime::TicksPerSecond)));
  }
  EXPECT_EQ(TimeUtilities::TimeStampFromString("0"), DateTime(1970, 1, 1));
  EXPECT_EQ(TimeUtilities::TimeStampFromString("4294967295"), DateTime(2106, 2, 7, 6, 28, 15));
  // One millisecond before 1970 must not be cut to 0, and one second past the last stamp must not
  // wrap around to 0. Both throw.
  for (auto dt : {DateTime(1969, 12, 31, 23, 59, 59, 999), DateTime(2106, 2, 7, 6, 28, 16)})
    EXPECT_THROW(TimeUtilities::ToTimeStamp(dt), ArgumentException) << dt.ToString();
  // Only plain decimal digits within range are accepted. 4294967296 is one above the largest
  // value; signs, blanks, fractions, hexadecimal and trailing letters are refused too.
  for (const char* text : {"", "-1", "4294967296", "99999999999", "12a", " 1", "1.5", "0x10"})
    EXPECT_THROW(TimeUtilities::TimeStampFromString(text), ArgumentException) << text;
}

TEST(TimeUtilitiesStamps, LocalStampInUtcPlus8) {
  // The text is copied at once, because the pointer from getenv may no longer be valid after
  // setenv changes the variable.
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "CST-8", 1);  // POSIX form: eight hours east of UTC, no zone files needed
  // The C library takes over the new zone here.
  tzset();
  std::int64_t diff = 0;
  for (int i = 0; i < 3; ++i) {  // a second may tick between the two reads
    std::uint32_t utc = TimeUtilities::GetUtcNowTimeStamp();
    std::uint32_t local = TimeUtilities::GetTimeStamp();
    // The local read sits between two UTC reads. If these differ, a second ticked and the
    // difference could be off by one, so the round is repeated. After three such rounds diff stays
    // 0 and the test fails.
    if (TimeUtilities::GetUtcNowTimeStamp() != utc) continue;
    diff = std::int64_t(local) - std::int64_t(utc);
    break;
  }
  // The zone is restored before the expectations. A variable that was not set is removed again,
  // since an empty TZ is a setting of its own.
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
  // Eight hours are 8 * 3600 = 28800 seconds.
  EXPECT_EQ(diff, 28800);
  EXPECT_LE(std::llabs(std::int64_t(TimeUtilities::GetUtcNowTimeStamp()) - std::time(nullptr)), 1);
}

}  // namespace
