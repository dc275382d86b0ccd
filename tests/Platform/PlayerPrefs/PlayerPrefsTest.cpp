// PlayerPrefs: values across a restart, kinds, damaged files and failed saves.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "Platform/Files/FileFaults.h"
#include "Platform/Files/FileReplacer.h"
#include "Platform/Log/Debug.h"
#include "Platform/PlayerPrefs/PlayerPrefs.h"
#include "tests/Platform/Crypto/TestCommand.h"

using Engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

// Runs PlayerPrefs against a file in a temporary folder and checks what is read back once the
// in-memory state has been dropped. The tests reach PlayerPrefs through static calls, so its
// values and folder outlive a test unless ResetForTests clears them on both sides. Log entries
// collect in logs, which lets a test tell a silent success from a reported problem.
class PlayerPrefsTest : public ::testing::Test {
 protected:
  TestSupport::TempDir dir;
  std::vector<Engine::LogEntry> logs;
  void SetUp() override {
    PlayerPrefs::ResetForTests();
    Engine::Debug::SetSink([this](const Engine::LogEntry& e) { logs.push_back(e); });
  }
  void TearDown() override {
    // The sink captures this fixture, so it has to be detached before the fixture is destroyed.
    Engine::Debug::SetSink({});
    PlayerPrefs::ResetForTests();
  }
  // Stands in for a new process: the reset drops the values held in memory, so whatever is read
  // next must have come from the file. Save first, or the latest changes are lost.
  void Restart() {
    PlayerPrefs::ResetForTests();
    PlayerPrefs::SetFolder(dir.Str());
  }
  fs::path File() const { return dir.Path() / PlayerPrefs::FileName; }
};

}  // namespace

TEST_F(PlayerPrefsTest, ValuesSurviveARestartWithTheirKinds) {
  PlayerPrefs::SetFolder(dir.Str());
  // Used as key and value. It holds colons, a newline and digits that look like the file's own
  // lengths and separators, then a zero byte, which is appended separately because a plain literal
  // would end there, then non-ASCII text.
  const std::string odd = std::string("a:b\n12:c|", 9) + std::string(1, '\0') + "中文";
  PlayerPrefs::SetString("MusicVolume.text", "loud");
  PlayerPrefs::SetFloat("MusicVolume", 0.35f);
  PlayerPrefs::SetInt("Runs", -7);
  PlayerPrefs::SetString(odd, odd);
  PlayerPrefs::SetString("empty", "");
  PlayerPrefs::SetString("gone", "x");
  PlayerPrefs::DeleteKey("gone");
  ASSERT_TRUE(PlayerPrefs::Save());
  Restart();
  EXPECT_EQ(PlayerPrefs::GetString("MusicVolume.text"), "loud");
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MusicVolume"), 0.35f);
  EXPECT_EQ(PlayerPrefs::GetInt("Runs"), -7);
  EXPECT_EQ(PlayerPrefs::GetString(odd), odd);
  EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
  EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
  // Another kind, or a missing key, answers the default.
  EXPECT_EQ(PlayerPrefs::GetInt("MusicVolume", 5), 5);
  EXPECT_EQ(PlayerPrefs::GetString("Runs", "d"), "d");
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("missing", 1.5f), 1.5f);
  PlayerPrefs::DeleteAll();
  ASSERT_TRUE(PlayerPrefs::Save());
  Restart();
  EXPECT_FALSE(PlayerPrefs::HasKey("Runs"));
  EXPECT_TRUE(logs.empty());
}

TEST_F(PlayerPrefsTest, DamagedFileKeepsWhatReadAndIsSetAside) {
  PlayerPrefs::SetFolder(dir.Str());
  PlayerPrefs::SetString("a", "1");
  // 100 characters, so that cutting 20 bytes off the end lands inside this value and leaves the
  // record of "a" whole.
  PlayerPrefs::SetString("b", std::string(100, 'x'));
  ASSERT_TRUE(PlayerPrefs::Save());
  auto bytes = TestSupport::ReadFile(File());
  struct Case {
    const char* name;
    std::vector<unsigned char> content;
  } cases[] = {
      {"cut short", {bytes.begin(), bytes.end() - 20}},
      {"length beyond the end", [] {
         // A record reads as kind, key length, key, value length, value. The first is whole and
         // gives "a" the value "1"; the second claims 99999999999 bytes, more than 32 bits can
         // count, with only two left in the file.
         std::string s = "s1:a1:1\ns1:b99999999999:x\n";
         return std::vector<unsigned char>(s.begin(), s.end());
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before left its warning here, and the check below counts exactly one.
    logs.clear();
    TestSupport::WriteFile(File(), c.content);
    Restart();
    EXPECT_EQ(PlayerPrefs::GetString("a"), "1");
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].type, Engine::LogType::Warning);
    EXPECT_FALSE(fs::exists(File()));
    // The damaged bytes are kept unchanged under the new name. In the second case a .bad file from
    // the first is already there and has to be replaced.
    EXPECT_EQ(TestSupport::ReadFile(fs::path(File().string() + ".bad")), c.content);
  }
}

TEST_F(PlayerPrefsTest, FailedSaveLeavesTheOldFileWhole) {
  EXPECT_FALSE(PlayerPrefs::Save());  // no folder yet
  PlayerPrefs::SetFolder(dir.Str());
  PlayerPrefs::SetInt("kept", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  auto before = TestSupport::ReadFile(File());
  PlayerPrefs::SetInt("kept", 2);
  // The disk fills midway through the write.
  Engine::Files::SetFaultHookForTesting([](Engine::Files::FaultPoint at, const fs::path&) {
    // A nonzero result makes that step fail with this errno; 0 lets the other steps go ahead.
    return at == Engine::Files::FaultPoint::Write ? ENOSPC : 0;
  });
  EXPECT_FALSE(PlayerPrefs::Save());
  // The hook stays in force until cleared, and the later Save has to succeed.
  Engine::Files::SetFaultHookForTesting(nullptr);
  // One entry in all: the save without a folder returned false but logged nothing.
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].type, Engine::LogType::Error);
  EXPECT_NE(logs[0].message.find("No space left on device"), std::string::npos) << logs[0].message;
  EXPECT_EQ(TestSupport::ReadFile(File()), before);
  for (const auto& e : fs::directory_iterator(dir.Path())) EXPECT_FALSE(Engine::Files::IsTemporaryName(e.path().filename().string()));
  ASSERT_TRUE(PlayerPrefs::Save());  // the failed save did not count as written
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("kept"), 2);
}

TEST_F(PlayerPrefsTest, ConcurrentWritersAndSaves) {
  PlayerPrefs::SetFolder(dir.Str());
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 50; ++i) {
        PlayerPrefs::SetInt("k" + std::to_string(t) + "." + std::to_string(i), i);
        // Saves happen at i = 0, 10, 20, 30 and 40 while other threads are still setting values,
        // so the last nine values of a thread may be unsaved until the final Save after the joins.
        if (i % 10 == 0) PlayerPrefs::Save();
      }
    });
  }
  for (auto& th : threads) th.join();
  ASSERT_TRUE(PlayerPrefs::Save());
  Restart();
  for (int t = 0; t < 6; ++t) EXPECT_EQ(PlayerPrefs::GetInt("k" + std::to_string(t) + ".49", -1), 49);
}

TEST_F(PlayerPrefsTest, ASaveOfUnchangedValuesLeavesTheFileAlone) {
  PlayerPrefs::SetFolder(dir.Str());
  PlayerPrefs::SetInt("Runs", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  // The inode number shows whether the file was replaced, even where its size stays the same.
  struct stat first {};
  ASSERT_EQ(::stat(File().c_str(), &first), 0);
  PlayerPrefs::SetInt("Runs", 1);  // same bytes: nothing to write
  ASSERT_TRUE(PlayerPrefs::Save());
  Restart();  // loaded values count as written
  ASSERT_TRUE(PlayerPrefs::Save());
  struct stat same {};
  ASSERT_EQ(::stat(File().c_str(), &same), 0);
  EXPECT_EQ(same.st_ino, first.st_ino);
  PlayerPrefs::SetInt("Runs", 2);
  ASSERT_TRUE(PlayerPrefs::Save());
  struct stat changed {};
  ASSERT_EQ(::stat(File().c_str(), &changed), 0);
  EXPECT_NE(changed.st_ino, first.st_ino);  // written through a new file
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("Runs"), 2);
}
