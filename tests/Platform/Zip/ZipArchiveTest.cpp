// ZipArchive over archives made by Python's zipfile and by the zip tool, damaged archives, shared reads.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "Platform/Zip/ZipArchive.h"
#include "Platform/Zip/ZipError.h"
#include "tests/Platform/Crypto/TestCommand.h"

using Engine::Zip::ZipArchive;
using Engine::Zip::ZipError;
using TestSupport::RunCommand;

namespace {

std::string Payload(int i, std::size_t n) {
  std::string s;
  for (std::size_t k = 0; s.size() < n; ++k) s += "entry " + std::to_string(i) + " line " + std::to_string(k) + "\n";
  s.resize(n);
  return s;
}

class ZipFixture : public ::testing::Test {
 protected:
  TestSupport::TempDir dir;
  std::string archive = (dir.Path() / "a.zip").string();
  std::map<std::string, std::string> files;

  void SetUp() override {
    // Stored and deflated entries, an empty one, a folder entry and a Chinese name.
    files = {{"assets/Kv2App/Main/entries.json", Payload(1, 300)},
             {"assets/Kv2App/main/deflated.txt", Payload(2, 200000)},
             {"assets/empty.bin", ""},
             {"assets/中文/名字.txt", "你好"}};
    std::string py = "import zipfile\nz = zipfile.ZipFile(r'" + archive + "', 'w')\n";
    py += "z.writestr('assets/folder/', b'')\n";
    int i = 0;
    for (auto& [name, data] : files) {
      py += "z.writestr('" + name + "', open(r'" + (dir.Path() / std::to_string(i)).string() + "','rb').read(), " +
            (i % 2 ? "zipfile.ZIP_DEFLATED" : "zipfile.ZIP_STORED") + ")\n";
      TestSupport::WriteFile(dir.Path() / std::to_string(i++), data);
    }
    py += "z.close()\n";
    TestSupport::WriteFile(dir.Path() / "make.py", py);
    ASSERT_EQ(RunCommand("python3 " + (dir.Path() / "make.py").string()).exitCode, 0);
  }
};

}  // namespace

TEST_F(ZipFixture, ListsLocatesAndReadsEveryEntry) {
  ZipArchive z = ZipArchive::Open(archive);
  auto entries = z.Entries();
  ASSERT_EQ(entries.size(), files.size() + 1);
  EXPECT_EQ(entries[0].name, "assets/folder/");
  EXPECT_TRUE(entries[0].isDirectory);
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const auto& e = entries[i];
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(files.count(e.name));
    EXPECT_FALSE(e.isDirectory);
    EXPECT_EQ(e.index, static_cast<std::int64_t>(i));
    EXPECT_EQ(e.size, static_cast<std::int64_t>(files[e.name].size()));
    auto bytes = z.ReadAll(e.index);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), files[e.name]);
    EXPECT_EQ(z.Locate(e.name), e.index);
  }
  EXPECT_EQ(z.Locate("ASSETS/KV2APP/MAIN/ENTRIES.JSON"), std::nullopt);
  EXPECT_EQ(z.Locate("ASSETS/KV2APP/MAIN/ENTRIES.JSON", true), z.Locate("assets/Kv2App/Main/entries.json"));
  EXPECT_THROW(z.Entry(99), ZipError);
  EXPECT_THROW(z.OpenStream(-1), ZipError);
}

TEST_F(ZipFixture, StreamsInSmallPiecesAndOutlivesItsHandle) {
  auto index = *ZipArchive::Open(archive).Locate("assets/Kv2App/main/deflated.txt");
  // The stream keeps the archive open after the last handle is gone.
  auto stream = ZipArchive::Open(archive).OpenStream(index);
  std::string got;
  char buf[777];
  while (std::size_t n = stream.Read(buf, sizeof buf)) got.append(buf, n);
  EXPECT_EQ(got, files["assets/Kv2App/main/deflated.txt"]);
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(ZipFixture, ConcurrentStreamsOfOneArchive) {
  ZipArchive z = ZipArchive::Open(archive);
  auto big = *z.Locate("assets/Kv2App/main/deflated.txt");
  auto small = *z.Locate("assets/Kv2App/Main/entries.json");
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 10; ++round) {
        auto idx = (t + round) % 2 ? big : small;
        auto s = z.OpenStream(idx);
        std::string got;
        char buf[1000];
        while (std::size_t n = s.Read(buf, sizeof buf)) got.append(buf, n);
        if (got != files[z.Entry(idx).name]) ++bad;
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST(ZipArchiveErrors, MissingTruncatedAndDamagedArchives) {
  TestSupport::TempDir dir;
  auto src = dir.Path() / "data.txt";
  std::string data(5000, 'x');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  TestSupport::WriteFile(src, data);
  auto zipped = dir.Path() / "tool.zip";
  // The zip tool stores with -0; the entry data then lies in the file as it is.
  ASSERT_EQ(RunCommand("cd " + dir.Str() + " && zip -q -0 tool.zip data.txt").exitCode, 0);
  auto bytes = TestSupport::ReadFile(zipped);
  EXPECT_EQ(ZipArchive::Open(zipped.string()).ReadAll(0).size(), data.size());

  EXPECT_THROW(ZipArchive::Open((dir.Path() / "missing.zip").string()), ZipError);
  TestSupport::WriteFile(dir.Path() / "text.zip", std::string("not an archive at all"));
  EXPECT_THROW(ZipArchive::Open((dir.Path() / "text.zip").string()), ZipError);
  TestSupport::WriteFile(dir.Path() / "cut.zip", bytes.data(), bytes.size() - 30);
  EXPECT_THROW(ZipArchive::Open((dir.Path() / "cut.zip").string()), ZipError);

  // One flipped byte inside the stored data: the archive opens, the read fails its CRC check.
  auto flipped = bytes;
  auto pos = std::string(flipped.begin(), flipped.end()).find("klmnop");
  ASSERT_NE(pos, std::string::npos);
  flipped[pos] ^= 0x20;
  TestSupport::WriteFile(dir.Path() / "crc.zip", flipped);
  ZipArchive z = ZipArchive::Open((dir.Path() / "crc.zip").string());
  EXPECT_THROW(z.ReadAll(0), ZipError);
}
