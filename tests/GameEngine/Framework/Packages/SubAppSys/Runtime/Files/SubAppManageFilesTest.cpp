// The sub-app file helpers: text decoding by byte-order mark, the archive prefix rule, listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "AssetArchive/QuillmereLoader.h"
#include "GameEngine/Framework/Packages/App/UnionUtils.h"
#include "GameEngine/Framework/Packages/SubAppSys/Runtime/Files/SubAppManageFiles.h"
#include "Platform/Core/Application.h"
#include "tests/Support/Files/Files.h"

namespace Lumeko::Testing {
namespace {

namespace fs = std::filesystem;
using SubAppSys::FileSearch;
using SubAppSys::SubAppManageFiles;

// Each case goes to disk as raw bytes and is read back twice: as text, where the mark picks the
// encoding, is dropped and the rest comes back as UTF-8, and as bytes, where nothing may be
// dropped.
TEST(SubAppManageFilesTest, TextIsDecodedByItsByteOrderMark) {
  Tests::TempDir tmp;
  struct Case {
    // Serves both as the file's name in the temporary folder and as the label of a failure, so it
    // must be a legal file name.
    const char* name;
    // Texts with zero bytes are built with an explicit length, since a bare literal would end at
    // its first zero. The surrogate pair D83D DE00 stands for 0x10000 + (0x3D << 10) + 0x200 =
    // U+1F600, which is F0 9F 98 80 in UTF-8. The UTF-32LE mark begins with the UTF-16LE one, so
    // the longer mark has to win: read as UTF-16LE, that case would give a zero, "A" and another
    // zero.
    std::string bytes, text;
  } cases[] = {
      {"plain", "h\xC3\xA9", "h\xC3\xA9"},
      {"utf-8 mark", "\xEF\xBB\xBFhi", "hi"},
      {"utf-16le", std::string("\xFF\xFEh\0\xE9\0", 6), "h\xC3\xA9"},
      {"utf-16be surrogate pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), "\xF0\x9F\x98\x80"},
      {"utf-32le", std::string("\xFF\xFE\0\0A\0\0\0", 8), "A"},
  };
  for (auto& c : cases) {
    fs::path p = tmp.Path() / c.name;
    Tests::WriteFile(p, c.bytes);
    EXPECT_EQ(SubAppManageFiles::ReadAllText(p.string(), false), c.text) << c.name;
    // The mark counts here: the "utf-8 mark" case has 5 bytes but only 2 characters of text.
    EXPECT_EQ(SubAppManageFiles::ReadAllBytes(p.string(), false).size(), c.bytes.size()) << c.name;
  }
  EXPECT_ANY_THROW(SubAppManageFiles::ReadAllText((tmp.Path() / "missing").string(), false));
  // A directory is refused as text just as a missing file is.
  EXPECT_ANY_THROW(SubAppManageFiles::ReadAllText(tmp.Path().string(), false));
}

TEST(SubAppManageFilesTest, FileSystemTestsAndListings) {
  Tests::TempDir tmp;
  Tests::WriteFile(tmp.Path() / "m" / "a.lua", "");
  Tests::WriteFile(tmp.Path() / "m" / "b.txt", "");
  Tests::WriteFile(tmp.Path() / "m" / "sub" / "c.lua", "");
  std::string m = (tmp.Path() / "m").string();
  EXPECT_TRUE(SubAppManageFiles::DirectoryExists(m, false));
  EXPECT_FALSE(SubAppManageFiles::FileExists(m, false));
  EXPECT_TRUE(SubAppManageFiles::FileExists(m + "/a.lua", false));
  auto top = SubAppManageFiles::GetFiles(m, false, "*.lua", FileSearch::TopDirectoryOnly);
  // Results carry the directory as it was passed in, joined with a slash, so they compare with m +
  // "/a.lua".
  EXPECT_EQ(top, std::vector<std::string>{m + "/a.lua"});
  auto all = SubAppManageFiles::GetFiles(m, false, "*.lua", FileSearch::AllDirectories);
  // Sorting keeps the test free of the order in which the folders are walked.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{m + "/a.lua", m + "/sub/c.lua"}));
  EXPECT_EQ(SubAppManageFiles::GetFiles(m, false, "?.txt", FileSearch::AllDirectories).size(), 1u);
  // A missing directory is an error, not an empty listing.
  EXPECT_ANY_THROW(SubAppManageFiles::GetFiles(m + "/none", false, "", FileSearch::TopDirectoryOnly));
}

TEST(SubAppManageFilesTest, ArchivePathsLoseTheStreamingAssetsPrefix) {
  Tests::TempDir tmp;
  fs::path pkg = tmp.Path() / "pkg", data = tmp.Path() / "data";
  fs::create_directories(pkg);
  fs::create_directories(data);
  Tests::WriteFile(tmp.Path() / "src" / "assets" / "Kv2App" / "Main" / "v.txt", "\xEF\xBB\xBFversion");
  // The command changes into src first so that the entry is stored as assets/Kv2App/Main/v.txt,
  // relative to the archive root. It needs python3 on the machine.
  std::string cmd = "cd '" + (tmp.Path() / "src").string() +
                    "' && python3 -c \"import zipfile,sys; z=zipfile.ZipFile(sys.argv[1],'w'); "
                    "z.write('assets/Kv2App/Main/v.txt'); z.close()\" '" + (pkg / "base.apk").string() + "'";
  ASSERT_EQ(Tests::RunCommand(cmd).exitCode, 0);
  // The paths and the app config are process-wide, and they are set before the loader is
  // initialized and before streamingAssetsPath() is asked for.
  Engine::Application::SetDataPath((pkg / "base.apk").string());
  Engine::Application::SetPersistentDataPath(data.string());
  auto cfg = std::make_shared<Union::AppConfig>();
  cfg->versionName = "1";
  Union::UnionUtils::SetAppConfig(cfg);
  Union::QMR::QuillmereLoader::ResetForTests();
  Union::QMR::QuillmereLoader::Initialize();

  std::string full = Engine::Application::streamingAssetsPath() + "/Kv2App/Main/v.txt";
  // The streaming assets prefix is cut off to give the name inside the archive; a path without
  // that prefix passes through unchanged.
  EXPECT_EQ(SubAppManageFiles::ArchivePath(full), "Kv2App/Main/v.txt");
  EXPECT_EQ(SubAppManageFiles::ArchivePath("Kv2App/x"), "Kv2App/x");
  // The entry starts with a UTF-8 mark, so this also shows that archive text is decoded like text
  // on disk.
  EXPECT_EQ(SubAppManageFiles::ReadAllText(full, true), "version");
  EXPECT_TRUE(SubAppManageFiles::FileExists(full, true));
  EXPECT_TRUE(SubAppManageFiles::DirectoryExists(Engine::Application::streamingAssetsPath() + "/Kv2App/Main", true));
  EXPECT_FALSE(SubAppManageFiles::FileExists(full, false));  // not a file-system path
  EXPECT_EQ(SubAppManageFiles::GetFiles("Kv2App/Main", true, "*.txt", FileSearch::TopDirectoryOnly).size(), 1u);
  EXPECT_ANY_THROW(SubAppManageFiles::ReadAllText("Kv2App/Main/none.txt", true));
  // Loader and app config outlive the test, so both are put back for the tests that follow.
  Union::QMR::QuillmereLoader::ResetForTests();
  Union::UnionUtils::SetAppConfig(nullptr);
}

}  // namespace
}  // namespace Lumeko::Testing
