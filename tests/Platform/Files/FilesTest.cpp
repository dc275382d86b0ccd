/*
 * Checks the rules for relative paths and the replacement of whole files, the latter on real files
 * in throwaway folders. A replacement gathers its data in a temporary file in the target's folder
 * and renames it over the target on commit, so the tests judge each outcome by reading the target
 * back and counting leftover temporaries. Injected errors, abandoned writers and killed child
 * processes interrupt that path at different points. The fault hook is shared by the whole process
 * and has to be cleared after use. Cleaning up after dead writers happens on a process's first
 * write into a folder, which is why one test forks a fresh process for it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/Files/FileError.h"
#include "Platform/Files/FileFaults.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Files/ReadFile.h"
#include "Platform/Files/SafePath.h"

namespace fs = std::filesystem;
using namespace Engine::Files;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    // mkdtemp writes the chosen suffix over the six X's in place, so it needs a string of its own
    // to modify.
    std::string tmpl = (fs::temp_directory_path() / "lumeko-files-XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // With an error_code, a failed removal is reported there instead of being thrown out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Matches the marker anywhere in the name, which is looser than IsTemporaryName: "kept.lktmp-x"
// counts here although it is no valid temporary name. Subfolders are not searched.
int CountTemporaries(const fs::path& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder)) n += e.path().filename().string().find(".lktmp-") != std::string::npos;
  return n;
}

TEST(SafePath, OneRuleForEveryCaller) {
  struct Case {
    const char* relative;
    const char* normal;  // nullptr: refused
    const char* why;
  };
  const Case cases[] = {
      {"a.txt", "a.txt", "plain name"},
      {"dir/sub/a.txt", "dir/sub/a.txt", "nested"},
      {"a//b/./c", "a/b/c", "empty and dot segments dropped"},
      {"a/../b", "b", "climbs back down inside"},
      {"a/..", "", "the folder itself"},
      {"dir/", "dir", "trailing slash of a folder entry"},
      {"", nullptr, "empty"},
      {"../x", nullptr, "climbs out"},
      {"a/../../x", nullptr, "climbs out after a step in"},
      {"/etc/passwd", nullptr, "absolute"},
      {"a\\..\\..\\x", nullptr, "backslash"},
      {"bad:name", nullptr, "colon"},
      {"what?", nullptr, "question mark"},
      {"a*", nullptr, "star"},
      {"q\"uote", nullptr, "double quote"},
      {"<x>", nullptr, "angle brackets"},
      {"a|b", nullptr, "bar"},
      {"tab\tname", nullptr, "control character"},
      {"del\x7f", nullptr, "DEL"},
      {"\xe4\xb8\xad\xe6\x96\x87.txt", "\xe4\xb8\xad\xe6\x96\x87.txt", "UTF-8 name"},
  };
  for (const auto& c : cases) {
    auto got = NormalizeRelative(c.relative);
    // A path is normal only if normalizing leaves it unchanged: "a//b/./c" is accepted as "a/b/c"
    // but is not normal itself. The null check must come first, since a string_view cannot be
    // built from nullptr.
    EXPECT_EQ(IsNormalRelative(c.relative), c.normal && std::string_view(c.normal) == c.relative) << c.why;
    if (c.normal) {
      ASSERT_TRUE(got.has_value()) << c.why;
      EXPECT_EQ(*got, c.normal) << c.why;
    } else {
      // The message is evaluated only when the check fails, and then got holds a value.
      EXPECT_FALSE(got.has_value()) << c.why << ": " << *got;
    }
  }
  // The explicit length keeps the NUL in the view; a plain C string would end after "a" and be
  // accepted.
  EXPECT_FALSE(NormalizeRelative(std::string_view("a\0b", 3))) << "NUL inside";
  EXPECT_FALSE(IsNormalRelative(std::string_view("a\0b", 3))) << "NUL inside";
  EXPECT_EQ(JoinInside("/root", "a/../b"), fs::path("/root/b"));
  EXPECT_EQ(JoinInside("/root", "."), fs::path("/root"));
  // "/root2/x" begins with the same characters as "/root", so comparing string prefixes would
  // wrongly let it through.
  EXPECT_FALSE(JoinInside("/root", "../root2/x"));
}

TEST(SafePath, NamesAreSingleSegments) {
  for (const char* good : {"Demo", "a.zip", "x-1_2"}) EXPECT_TRUE(IsSafeName(good)) << good;
  // A name must already be one plain segment. "a/" is refused here although NormalizeRelative
  // turns a trailing slash such as "dir/" into "dir".
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a:b", "a/", "./a"}) EXPECT_FALSE(IsSafeName(bad)) << bad;
}

TEST(FileReplacer, WritesAndReplacesWhole) {
  TempDir dir;
  const fs::path target = dir.path / "store.dat";
  ReplaceFile(target, "first");
  EXPECT_EQ(ReadWholeFile(target), "first");
  {
    FileReplacer out(target);
    // Successive writes append, so the two pieces commit as "second".
    out.Write("sec");
    out.Write(std::string_view("ond"));
    EXPECT_EQ(ReadWholeFile(target), "first") << "the target is untouched until the commit";
    out.Commit();
  }
  EXPECT_EQ(ReadWholeFile(target), "second");
  EXPECT_EQ(CountTemporaries(dir.path), 0);
}

TEST(FileReplacer, AFailureAtAnyStepKeepsTheOldFile) {
  for (FaultPoint point : {FaultPoint::Create, FaultPoint::Write, FaultPoint::Flush, FaultPoint::Rename}) {
    TempDir dir;
    const fs::path target = dir.path / "a.txt";
    ReplaceFile(target, "old");
    // The hook is asked at each step: a nonzero errno value makes that step fail, and 0 lets it
    // proceed. It is set only after "old" has been written, or the preparation itself would fail.
    SetFaultHookForTesting([point](FaultPoint p, const fs::path&) { return p == point ? ENOSPC : 0; });
    try {
      ReplaceFile(target, std::string(100000, 'n'));
      // ADD_FAILURE records the problem without returning, so the hook is still cleared below.
      ADD_FAILURE() << "no failure at step " << static_cast<int>(point);
    } catch (const FileError& e) {
      EXPECT_EQ(e.ErrorNumber(), ENOSPC);
    }
    // Without this the next round's first ReplaceFile would run under the old hook and could fail.
    SetFaultHookForTesting(nullptr);
    EXPECT_EQ(ReadWholeFile(target), "old") << static_cast<int>(point);
    EXPECT_EQ(CountTemporaries(dir.path), 0) << static_cast<int>(point);
  }
}

TEST(FileReplacer, AnAbandonedWriterLeavesNothing) {
  TempDir dir;
  const fs::path target = dir.path / "a.txt";
  {
    FileReplacer out(target);
    // The scope ends without Commit, so the destructor must discard the temporary and never create
    // the target.
    out.Write("never committed");
  }
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(CountTemporaries(dir.path), 0);
}

TEST(FileReplacer, AMissingFolderIsAnError) {
  TempDir dir;
  try {
    // The parent folder is not created on demand. The error carries ENOENT, and its text must name
    // the path that was asked for.
    ReplaceFile(dir.path / "no" / "a.txt", "x");
    FAIL();
  } catch (const FileError& e) {
    EXPECT_EQ(e.ErrorNumber(), ENOENT);
    EXPECT_NE(std::string(e.what()).find("no/a.txt"), std::string::npos) << e.what();
  }
}

// A writer killed with SIGKILL at random instants: the target always reads old or new, whole, and the
// next process that writes into the folder removes what the dead writers left.
TEST(FileReplacer, KilledWritersLeaveOldOrNewAndNoTemporaryAfterTheNextWrite) {
  TempDir dir;
  const fs::path target = dir.path / "data.bin";
  // Different letters and lengths make a mixture or a cut-off file unequal to both.
  const std::string a(200000, 'a'), b(300000, 'b');
  ReplaceFile(target, a);
  // The wait before the kill varies from 1000 to under 6000 microseconds, so that it lands at
  // different points of a write: round 5 waits 5985 and round 6 waits 1982.
  for (int round = 0; round < 20; ++round) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop; only the kill ends it. It starts with b and then
      // alternates.
      for (int i = 0;; ++i) ReplaceFile(target, i % 2 ? a : b);
    }
    ::usleep(1000 + 997 * round % 5000);
    ::kill(child, SIGKILL);
    // Waiting makes sure the child is gone before the target is read, and leaves no zombie behind.
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string got = ReadWholeFile(target);
    EXPECT_TRUE(got == a || got == b) << "torn file of " << got.size() << " bytes";
  }
  // This process has not written into the folder since the kills; its first write sweeps it.
  pid_t sweeper = ::fork();
  ASSERT_GE(sweeper, 0);
  if (sweeper == 0) {
    // Writing a different file is enough, because the sweep covers the folder and not just one
    // target's leftovers.
    ReplaceFile(dir.path / "other.txt", "x");
    // The child must stop here. If it went on through the test body, its copy of dir would delete
    // the folder that the parent still has to inspect.
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(sweeper, &status, 0);
  EXPECT_EQ(CountTemporaries(dir.path), 0);
}

// A target whose own name fits in a file name (255 bytes) can be written: the temporary's name is cut
// to leave room for its suffix, at a character boundary.
TEST(FileReplacer, NamesUpToTheLongestFileNameCanBeWritten) {
  TempDir dir;
  // Each character takes three bytes, so 85 of them fill exactly 255. A cut at an arbitrary byte
  // could split one.
  std::string chinese;
  while (chinese.size() + 3 <= 255) chinese += "\xe4\xb8\xad";
  for (const std::string& name : {std::string(255, 'n'), chinese}) {
    FileReplacer out(dir.path / name);
    // Read before Commit, while the temporary is still the file being written.
    const std::string temp = out.TemporaryPath().filename().string();
    EXPECT_LE(temp.size(), 255u);
    EXPECT_TRUE(IsTemporaryName(temp)) << temp;
    out.Write("long");
    out.Commit();
    EXPECT_EQ(ReadWholeFile(dir.path / name), "long");
  }
  EXPECT_EQ(CountTemporaries(dir.path), 0);
}

// A killed writer's pid may be this process's own (pids come back, often the same in a container):
// its temporaries are swept too, but never the ones this process is still writing.
TEST(FileReplacer, LeftoversOfAnEarlierProcessWithThisPidAreSwept) {
  TempDir dir;
  const std::string pid = std::to_string(::getpid());
  for (const char* left : {"a.txt.lktmp-", "b.bin.lktmp-"}) {
    // One leftover belongs to the target written below and the other to a different file; both
    // must go. The stream closes at the end of the statement, so the files are complete before the
    // sweep.
    std::ofstream(dir.path / (left + pid + "-1")) << "left by a killed writer";
  }
  std::ofstream(dir.path / "kept.lktmp-x") << "not a temporary's name";
  FileReplacer writing(dir.path / "a.txt");  // the first write into the folder sweeps it
  writing.Write("in flight");
  EXPECT_EQ(CountTemporaries(dir.path), 2) << "only the live temporary and the odd name are left";
  EXPECT_TRUE(fs::exists(dir.path / "kept.lktmp-x"));
  // The same folder spelled another way is swept again, with the live temporary in it.
  ReplaceFile(dir.path / "." / "b.txt", "other");
  // The second sweep meets a name with this process's own pid and must still spare it, because the
  // commit below needs that file.
  EXPECT_TRUE(fs::exists(writing.TemporaryPath()));
  writing.Commit();
  EXPECT_EQ(ReadWholeFile(dir.path / "a.txt"), "in flight");
  EXPECT_EQ(CountTemporaries(dir.path), 1);  // "kept.lktmp-x"
}

TEST(FileReplacer, ReplaceWithACopyOfAFile) {
  TempDir dir;
  std::string big(300000, '\0');
  // Multiplying by 7 runs through all 256 byte values, zero included, so a copy that treated the
  // data as text would show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ReplaceFile(dir.path / "source", big);
  ReplaceFile(dir.path / "target", "old");
  ReplaceFileWithCopy(dir.path / "target", dir.path / "source");
  EXPECT_EQ(ReadWholeFile(dir.path / "target"), big);
  struct Case {
    fs::path source;
    int error;
  };
  // A missing source and a folder as source must fail with different error numbers.
  for (const Case& c : {Case{dir.path / "missing", ENOENT}, Case{dir.path, EISDIR}}) {
    try {
      ReplaceFileWithCopy(dir.path / "target", c.source);
      ADD_FAILURE() << c.source;
    } catch (const FileError& e) {
      EXPECT_EQ(e.ErrorNumber(), c.error) << c.source;
    }
  }
  // Neither failed copy may have touched the target, which still holds the earlier good copy.
  EXPECT_EQ(ReadWholeFile(dir.path / "target"), big);
  EXPECT_EQ(CountTemporaries(dir.path), 0);
}

TEST(FileReplacer, TemporaryNames) {
  // A valid name ends in the marker, a nonzero number, a dash and another number, which may be as
  // large as 64 bits allow. The part before the marker may be empty.
  for (const char* name : {"a.lktmp-1-2", "x.dat.lktmp-4194304-18446744073709551615", ".lktmp-9-9"})
    EXPECT_TRUE(IsTemporaryName(name)) << name;
  // Near misses are refused so that a sweep does not delete other files: "a.lktmp-0-1" has a zero
  // first number and "a.lktmp-1-2b" has a letter after the digits.
  for (const char* name : {"a.txt", "a.lktmp-", "a.lktmp-1", "a.lktmp-1-", "a.lktmp-x-1", "a.lktmp-0-1", "a.lktmp-1-2b", "a.tmp123"})
    EXPECT_FALSE(IsTemporaryName(name)) << name;
}

TEST(ReadWholeFile, ReportsTheReason) {
  TempDir dir;
  struct Case {
    fs::path path;
    int error;
  };
  for (const Case& c : {Case{dir.path / "missing", ENOENT}, Case{dir.path, EISDIR}}) {
    try {
      ReadWholeFile(c.path);
      ADD_FAILURE() << c.path;
    } catch (const FileError& e) {
      EXPECT_EQ(e.ErrorNumber(), c.error) << c.path;
    }
  }
  // An empty file reads as an empty string without an error, so callers can tell it from a missing
  // one, which throws.
  std::ofstream(dir.path / "empty").close();
  EXPECT_EQ(ReadWholeFile(dir.path / "empty"), "");
}

}  // namespace
