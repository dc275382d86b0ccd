// ZipArchive over archives made by Python's zipfile and by the zip tool, damaged archives, shared reads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <thread>

#include "Platform/Zip/ZipArchive.h"
#include "Platform/Zip/ZipError.h"
#include "tests/Platform/Crypto/TestCommand.h"

// The largest single allocation of the process, so a test can show that a claimed size was not taken
// at its word. Replaces the global operator new of this test program only.
namespace {
// Constant-initialised, so allocations made before main can already use it, and atomic because the
// threads of the concurrent test allocate through operator new at the same time.
std::atomic<std::size_t> gLargestAllocation{0};
}  // namespace
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // new is malloc here, so delete is free
#endif
// Raises the recorded maximum before it allocates, so a huge request is seen even when malloc
// refuses it. The default operator new[] forwards here, which counts array allocations too.
void* operator new(std::size_t n) {
  // A failed exchange reloads seen, so the loop ends once another thread has stored something at
  // least as large. With seen 100 and n 500, a thread that slips in 800 makes the exchange fail,
  // and 500 > 800 then stops the loop without lowering the maximum.
  for (std::size_t seen = gLargestAllocation.load(); n > seen && !gLargestAllocation.compare_exchange_weak(seen, n);) {
  }
  // malloc(0) may return null, which would be taken for running out of memory, so an empty request
  // asks for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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
  // Must stay declared before archive, whose initialiser uses its path.
  TestSupport::TempDir dir;
  std::string archive = (dir.Path() / "a.zip").string();
  // Expected contents by name. The map is walked in byte order of the names, and that order
  // decides both the entry numbers and the compression of each file in SetUp.
  std::map<std::string, std::string> files;

  void SetUp() override {
    // Stored and deflated entries, an empty one, a folder entry and a Chinese name.
    files = {{"assets/Kv2App/Main/entries.json", Payload(1, 300)},
             {"assets/Kv2App/main/deflated.txt", Payload(2, 200000)},
             {"assets/empty.bin", ""},
             {"assets/中文/名字.txt", "你好"}};
    std::string py = "import zipfile\nz = zipfile.ZipFile(r'" + archive + "', 'w')\n";
    // Written before the loop, so the folder is entry 0 and the files start at entry 1.
    py += "z.writestr('assets/folder/', b'')\n";
    int i = 0;
    // Even positions are stored and odd ones deflated. In byte order 'M' sorts before 'm' and 'K'
    // before 'e', so entries.json (0) and empty.bin (2) are stored, while deflated.txt (1) and the
    // Chinese name (3) are deflated.
    for (auto& [name, data] : files) {
      py += "z.writestr('" + name + "', open(r'" + (dir.Path() / std::to_string(i)).string() + "','rb').read(), " +
            (i % 2 ? "zipfile.ZIP_DEFLATED" : "zipfile.ZIP_STORED") + ")\n";
      // The data goes through numbered files so that the script needs no escaping of it. The
      // increment has to come here, after the script line has used the same i for the file name
      // and the method.
      TestSupport::WriteFile(dir.Path() / std::to_string(i++), data);
    }
    py += "z.close()\n";
    TestSupport::WriteFile(dir.Path() / "make.py", py);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // archive.
    ASSERT_EQ(RunCommand("python3 " + (dir.Path() / "make.py").string()).exitCode, 0);
  }
};

}  // namespace

TEST_F(ZipFixture, ListsLocatesAndReadsEveryEntry) {
  ZipArchive z = ZipArchive::Open(archive);
  auto entries = z.Entries();
  // One more than the files, for the folder entry.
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
  // An exact lookup must not fall back to ignoring case; the next line finds the same name only
  // because it asks for that.
  EXPECT_EQ(z.Locate("ASSETS/KV2APP/MAIN/ENTRIES.JSON"), std::nullopt);
  EXPECT_EQ(z.Locate("ASSETS/KV2APP/MAIN/ENTRIES.JSON", true), z.Locate("assets/Kv2App/Main/entries.json"));
  // The archive has five entries, so 99 lies past the end and -1 before the start.
  EXPECT_THROW(z.Entry(99), ZipError);
  EXPECT_THROW(z.OpenStream(-1), ZipError);
}

TEST_F(ZipFixture, StreamsInSmallPiecesAndOutlivesItsHandle) {
  // The handle used here is a temporary and is gone after this line. The index is a plain number
  // in directory order, so it still fits when the same file is opened again.
  auto index = *ZipArchive::Open(archive).Locate("assets/Kv2App/main/deflated.txt");
  // The stream keeps the archive open after the last handle is gone.
  auto stream = ZipArchive::Open(archive).OpenStream(index);
  std::string got;
  // 200000 is not a multiple of 777, so the stream cannot fill the buffer on every read and must
  // also return a shorter piece.
  char buf[777];
  while (std::size_t n = stream.Read(buf, sizeof buf)) got.append(buf, n);
  EXPECT_EQ(got, files["assets/Kv2App/main/deflated.txt"]);
  EXPECT_EQ(stream.Position(), stream.Size());
}

// Eight threads share one ZipArchive, but each opens streams of its own. Mixed-up file positions
// or shared decoder state would show as wrong bytes.
TEST_F(ZipFixture, ConcurrentStreamsOfOneArchive) {
  ZipArchive z = ZipArchive::Open(archive);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the thread runs. The other captures
    // are references to locals, which stay alive until the joins below.
    threads.emplace_back([&, t] {
      // The first lookups race to build the name indexes.
      auto big = z.Locate("assets/Kv2App/main/deflated.txt", t % 2);
      auto small = z.Locate("ASSETS/KV2APP/MAIN/ENTRIES.JSON", true);
      if (!big || !small) {
        ++bad;
        return;
      }
      for (int round = 0; round < 10; ++round) {
        // Alternates between the deflated and the stored entry. In round 0 thread 0 takes small
        // and thread 1 takes big; in round 1 they swap, so both kinds of read overlap.
        auto idx = (t + round) % 2 ? *big : *small;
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
  // A repeating alphabet, so that the text searched for below is certain to occur in the stored
  // data.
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
  // An end record without a comment is 22 bytes, so cutting 30 removes all of it and the last 8
  // bytes of the central directory.
  TestSupport::WriteFile(dir.Path() / "cut.zip", bytes.data(), bytes.size() - 30);
  EXPECT_THROW(ZipArchive::Open((dir.Path() / "cut.zip").string()), ZipError);

  // One flipped byte inside the stored data: the archive opens, the read fails its CRC check.
  auto flipped = bytes;
  auto pos = std::string(flipped.begin(), flipped.end()).find("klmnop");
  ASSERT_NE(pos, std::string::npos);
  // Turns 'k' (0x6B) into 'K' (0x4B). The length stays the same, so only the checksum can reveal
  // the change.
  flipped[pos] ^= 0x20;
  TestSupport::WriteFile(dir.Path() / "crc.zip", flipped);
  ZipArchive z = ZipArchive::Open((dir.Path() / "crc.zip").string());
  EXPECT_THROW(z.ReadAll(0), ZipError);
}

namespace {

using Bytes = std::vector<unsigned char>;
using Entries = std::vector<std::pair<std::string, std::string>>;

// Reads little-endian: 78 56 34 12 gives 0x12345678. The top byte is widened first because it
// would otherwise be shifted as a signed int, where values from 0x80 up do not fit. The caller
// must leave four bytes after at.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Get16(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
// Writes the low width bytes of v, lowest first, and drops the rest; width is at most 8. It
// overwrites in place and never grows b, so the other offsets in the archive stay valid.
void Put(Bytes& b, std::size_t at, std::uint64_t v, int width) {
  for (int i = 0; i < width; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Searches from the back, since the signature could also occur earlier in the data. Callers need
// an archive that has an end record; without one this returns npos.
std::size_t EndRecord(const Bytes& b) {
  std::string s(b.begin(), b.end());
  return s.rfind("PK\x05\x06");
}
// Offset of the i-th central directory header.
std::size_t Central(const Bytes& b, int i) {
  // Offset 16 of the end record holds where the directory starts. Each header is 46 fixed bytes
  // followed by name, extra field and comment, whose lengths are added to step to the next one.
  std::size_t at = Get32(b, EndRecord(b) + 16);
  while (i-- > 0) at += 46 + Get16(b, at + 28) + Get16(b, at + 30) + Get16(b, at + 32);
  return at;
}
// Takes the name and extra lengths from the local header, because its extra field may differ in
// length from the central one. For a.txt at offset 0 with no extra field the data starts at 30 + 5
// = 35.
std::size_t DataStart(const Bytes& b, int i) {
  std::size_t local = Get32(b, Central(b, i) + 42);
  return local + 30 + Get16(b, local + 26) + Get16(b, local + 28);
}

// Marks a command as a script body; MakeArchive strips it and puts the list E in front of the
// rest.
constexpr std::string_view kPython = "python:";

// A Python script that sees the entries as E, a list of (name, bytes); the archive goes to t.zip.
std::string Python(const std::string& body) { return std::string(kPython) + body; }

// Writes `entries` as files under their names in `dir`, then runs `command` (a shell line or a Python()
// script) there; it must make t.zip.
std::string MakeArchive(const TestSupport::TempDir& dir, const Entries& entries, std::string command) {
  std::string py = "import zipfile\nE = [";
  for (const auto& [name, data] : entries) {
    auto p = dir.Path() / name;
    std::filesystem::create_directories(p.parent_path());
    TestSupport::WriteFile(p, data);
    // Names go into the script between single quotes without escaping, so they must hold no quote
    // or backslash.
    py += "('" + name + "', open('" + name + "', 'rb').read()), ";
  }
  py += "]\n";
  if (command.starts_with(kPython)) {
    TestSupport::WriteFile(dir.Path() / "make.py", py + command.substr(kPython.size()));
    command = "python3 make.py";
  }
  auto r = RunCommand("cd " + dir.Str() + " && " + command + " 2>&1");
  // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
  // After a failure the caller still gets the path.
  EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.out;
  return (dir.Path() / "t.zip").string();
}

// Reads through the stream interface up to the first empty read, so tests can compare it with
// ReadAll. A ZipError from opening or from a later read passes through to the caller.
std::string ReadStream(ZipArchive& z, std::int64_t index) {
  auto s = z.OpenStream(index);
  std::string got;
  char buf[333];
  while (std::size_t n = s.Read(buf, sizeof buf)) got.append(buf, n);
  return got;
}

// Passes only if fn throws a ZipError whose message contains part. Another type of exception is
// not caught here and fails the test.
template <class Fn>
void ExpectZipError(Fn fn, const std::string& part) {
  try {
    fn();
    ADD_FAILURE() << "no ZipError, expected one naming: " << part;
  } catch (const ZipError& e) {
    EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
  }
}

const Entries kTwo = {{"a.txt", Payload(1, 3000)}, {"sub/b.txt", Payload(2, 50000)}};

}  // namespace

TEST(ZipArchiveFormats, ReadsArchivesOfEveryWriter) {
  const std::string big = Payload(3, 300000);
  const Entries mixed = {{"big.txt", big}, {"tiny.txt", "x"}, {"empty.txt", ""}, {"中文/名.txt", "你好"}};
  struct Case {
    const char* label;
    Entries entries;
    std::string command;
  };
  // The comment in the second case is 1000 + 4 + 18 + 64513 = 65535 bytes, the most its 16-bit
  // length can hold. The stray signature is followed by 18 zero bytes, which read as an end record
  // with no comment, yet the file goes on for another 64513 bytes.
  const Case cases[] = {
      {"stored and deflated", mixed,
       Python("with zipfile.ZipFile('t.zip', 'w') as z:\n"
              "  for n, d in E: z.writestr(n, d, zipfile.ZIP_DEFLATED if len(d) > 100 else zipfile.ZIP_STORED)\n")},
      // The real end record follows a full-size comment that holds a stray end signature.
      {"comment with a stray end signature", mixed,
       Python("with zipfile.ZipFile('t.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
              "  for n, d in E: z.writestr(n, d)\n"
              "  z.comment = b'c' * 1000 + b'PK\\x05\\x06' + bytes(18) + b'c' * 64513\n")},
      // ZIP64 extras only in the local headers, which are then longer than the central ones.
      {"force_zip64 local headers", mixed,
       Python("with zipfile.ZipFile('t.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
              "  for n, d in E:\n"
              "    with z.open(n, 'w', force_zip64=True) as f: f.write(d)\n")},
      // Every size and offset moved to the ZIP64 extra field, and the ZIP64 end record used.
      {"ZIP64 directory", mixed,
       Python("zipfile.ZIP64_LIMIT = -1\nzipfile.ZIP_FILECOUNT_LIMIT = 0\n"
              "with zipfile.ZipFile('t.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n"
              "  for n, d in E: z.writestr(n, d)\n")},
      // Only the uncompressed size sits in the extra field here.
      {"zip -fz", mixed, "zip -q -fz t.zip big.txt tiny.txt empty.txt 中文/名.txt"},
      // Streamed: the local header carries no sizes, a data descriptor follows the data.
      {"zip from a pipe", {{"-", big}}, "zip -q - - < ./- > t.zip"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A new directory for each case, because zip adds to a t.zip that already exists.
    TestSupport::TempDir dir;
    ZipArchive z = ZipArchive::Open(MakeArchive(dir, c.entries, c.command));
    ASSERT_EQ(z.EntryCount(), static_cast<std::int64_t>(c.entries.size()));
    for (const auto& [name, data] : c.entries) {
      SCOPED_TRACE(name);
      auto index = z.Locate(name);
      ASSERT_TRUE(index);
      EXPECT_EQ(z.Entry(*index).size, static_cast<std::int64_t>(data.size()));
      auto all = z.ReadAll(*index);
      EXPECT_EQ(std::string(all.begin(), all.end()), data);
      EXPECT_EQ(ReadStream(z, *index), data);
    }
  }
}

TEST(ZipArchiveFormats, DuplicateNamesLocateTheFirst) {
  TestSupport::TempDir dir;
  auto path = MakeArchive(dir, {}, Python("import warnings\nwarnings.simplefilter('ignore')\n"
                                          "with zipfile.ZipFile('t.zip', 'w') as z:\n"
                                          "  for n, d in [('a/Dup.txt', b'1'), ('a/dup.txt', b'2'), ('a/Dup.txt', b'3')]:"
                                          " z.writestr(n, d)\n"));
  ZipArchive z = ZipArchive::Open(path);
  EXPECT_EQ(z.Locate("a/Dup.txt"), 0);
  EXPECT_EQ(z.Locate("a/dup.txt"), 1);
  // All three names match when case is ignored, and the lowest index wins.
  EXPECT_EQ(z.Locate("A/DUP.TXT", true), 0);
  // One letter short: a prefix of a name is no match.
  EXPECT_EQ(z.Locate("a/dup.tx", true), std::nullopt);
}

TEST(ZipArchiveFormats, UnreadableEntriesFailAlone) {
  struct Case {
    const char* label;
    std::string command;
    const char* reason;
  };
  const Case cases[] = {
      {"bzip2", Python("with zipfile.ZipFile('t.zip', 'w') as z:\n"
                       "  z.writestr(E[0][0], E[0][1])\n  z.writestr(E[1][0], E[1][1], zipfile.ZIP_BZIP2)\n"),
       "unsupported compression method 12"},
      {"zip -P", "zip -q t.zip a.txt && zip -q -P secret t.zip sub/b.txt", "encrypted entry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    TestSupport::TempDir dir;
    ZipArchive z = ZipArchive::Open(MakeArchive(dir, kTwo, c.command));
    // One unreadable entry must not spoil the others, so a.txt is read first from the same
    // archive.
    EXPECT_EQ(ReadStream(z, *z.Locate("a.txt")), kTwo[0].second);
    auto bad = *z.Locate("sub/b.txt");
    ExpectZipError([&] { z.ReadAll(bad); }, "sub/b.txt of " + z.Path() + ": " + c.reason);
    // The error must come from opening the stream, before any Read.
    ExpectZipError([&] { z.OpenStream(bad); }, c.reason);
  }
}

TEST(ZipArchiveErrors, DamagedDirectoriesFailToOpen) {
  TestSupport::TempDir dir;
  const std::string deflate =
      "with zipfile.ZipFile('t.zip', 'w') as z:\n"
      "  z.writestr(E[0][0], E[0][1])\n  z.writestr(E[1][0], E[1][1], zipfile.ZIP_DEFLATED)\n";
  const Bytes plain = TestSupport::ReadFile(MakeArchive(dir, kTwo, Python(deflate)));
  // Overwrites t.zip in the same directory, which is fine because plain is already in memory. The
  // two limits precede the shared script and push sizes, offsets and the entry count into ZIP64
  // records.
  const Bytes zip64 = TestSupport::ReadFile(
      MakeArchive(dir, kTwo, Python("zipfile.ZIP64_LIMIT = -1\nzipfile.ZIP_FILECOUNT_LIMIT = 0\n" + deflate)));
  auto zip64End = [](const Bytes& b) {
    std::string s(b.begin(), b.end());
    return s.rfind("PK\x06\x06");
  };
  struct Case {
    const char* label;
    const Bytes& base;
    std::function<void(Bytes&)> damage;
    const char* reason;
  };
  // ~0ull - 8 is so close to the 64-bit limit that adding a size to it wraps around, so a plain
  // sum would look small. The ZIP64 locator is the 20 bytes before the end record. In the last
  // case 46 + 5 + 2 skips the fixed header, the name a.txt and the extra field's id; a length of
  // 16 leaves room for two 8-byte sizes but not for the offset.
  const Case cases[] = {
      {"cut inside the end record", plain, [](Bytes& b) { b.resize(b.size() - 5); }, "not a ZIP archive"},
      {"directory offset past the end", plain, [](Bytes& b) { Put(b, EndRecord(b) + 16, b.size() + 100, 4); },
       "central directory outside the file"},
      {"directory size past the end", plain, [](Bytes& b) { Put(b, EndRecord(b) + 12, 0xFFFFFFF0, 4); },
       "central directory outside the file"},
      {"more entries than the directory holds", plain,
       [](Bytes& b) {
         // The count is kept twice, and both copies are changed so that they agree. Three headers
         // need at least 3 * 46 = 138 bytes, but the directory has (46 + 5) + (46 + 9) = 106.
         Put(b, EndRecord(b) + 8, 3, 2);
         Put(b, EndRecord(b) + 10, 3, 2);
       },
       "too small for its entry count"},
      {"second disk", plain, [](Bytes& b) { Put(b, EndRecord(b) + 4, 1, 2); }, "multi-disk"},
      {"local header past the end", plain, [](Bytes& b) { Put(b, Central(b, 1) + 42, b.size() - 10, 4); },
       "data outside the file"},
      {"name runs past the directory", plain, [](Bytes& b) { Put(b, Central(b, 1) + 28, 0xFFFF, 2); },
       "truncated header"},
      {"ZIP64 locator pointing nowhere", zip64, [](Bytes& b) { Put(b, EndRecord(b) - 20 + 8, ~0ull - 8, 8); },
       "ZIP64 end of central directory outside the file"},
      {"ZIP64 directory offset that overflows", zip64, [&](Bytes& b) { Put(b, zip64End(b) + 48, ~0ull - 8, 8); },
       "central directory outside the file"},
      {"ZIP64 extra field missing its offset", zip64, [](Bytes& b) { Put(b, Central(b, 0) + 46 + 5 + 2, 16, 2); },
       "bad ZIP64 extra field"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Damage is done to a copy, since several cases share one base.
    Bytes b = c.base;
    c.damage(b);
    auto path = (dir.Path() / "damaged.zip").string();
    TestSupport::WriteFile(path, b);
    ExpectZipError([&] { ZipArchive::Open(path); }, "cannot open archive " + path + ": ");
    ExpectZipError([&] { ZipArchive::Open(path); }, c.reason);
  }
}

TEST(ZipArchiveErrors, DamagedEntriesFailToRead) {
  TestSupport::TempDir dir;
  const Bytes base = TestSupport::ReadFile(
      MakeArchive(dir, kTwo, Python("with zipfile.ZipFile('t.zip', 'w') as z:\n  z.writestr(E[0][0], E[0][1])\n"
                                    "  z.writestr(E[1][0], E[1][1], zipfile.ZIP_DEFLATED)\n")));
  struct Case {
    const char* label;
    int entry;
    std::function<void(Bytes&)> damage;
    const char* reason;
  };
  // Each change leaves the directory well formed, so the fault shows only when the entry is read.
  // In the central header, offset 16 is the CRC, 20 the compressed and 24 the uncompressed size.
  // The flipped byte expects only the entry's name, because it may surface as invalid deflate
  // data, a wrong length or a wrong CRC.
  const Case cases[] = {
      {"flipped deflated byte", 1, [](Bytes& b) { b[DataStart(b, 1) + 200] ^= 0x55; }, "sub/b.txt"},
      {"wrong CRC", 1, [](Bytes& b) { b[Central(b, 1) + 16] ^= 1; }, "CRC mismatch"},
      {"deflated size recorded too big", 1, [](Bytes& b) { Put(b, Central(b, 1) + 24, kTwo[1].second.size() + 1, 4); },
       "shorter than its recorded size"},
      {"deflated size recorded too small", 1,
       [](Bytes& b) { Put(b, Central(b, 1) + 24, kTwo[1].second.size() - 1, 4); }, "longer than its recorded size"},
      {"deflated data cut short", 1, [](Bytes& b) { Put(b, Central(b, 1) + 20, 100, 4); }, "deflate data ends early"},
      {"stored size unlike its data", 0, [](Bytes& b) { Put(b, Central(b, 0) + 24, 5000, 4); },
       "does not match its recorded size"},
      {"local extra runs past the end", 1, [](Bytes& b) { Put(b, Get32(b, Central(b, 1) + 42) + 28, 0xFFFF, 2); },
       "data runs past the end of the file"},
      {"local header overwritten", 0, [](Bytes& b) { b[0] = 'X'; }, "bad local header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes b = base;
    c.damage(b);
    auto path = (dir.Path() / "damaged.zip").string();
    TestSupport::WriteFile(path, b);
    // Outside ExpectZipError on purpose: opening must succeed, and a throw here fails the test.
    ZipArchive z = ZipArchive::Open(path);
    ExpectZipError([&] { z.ReadAll(c.entry); }, c.reason);
    ExpectZipError([&] { ReadStream(z, c.entry); }, c.reason);
    // The other entry stays readable.
    EXPECT_EQ(z.ReadAll(1 - c.entry).size(), kTwo[static_cast<std::size_t>(1 - c.entry)].second.size());
  }
}

// An entry may claim up to 1100 times its compressed size; the reader must not allocate the claim
// before the bytes are there: here 1 MB of data claims 1.1 GB.
TEST(ZipArchiveErrors, AClaimedSizeIsNotAllocatedBeforeTheDataArrives) {
  TestSupport::TempDir dir;
  Bytes b = TestSupport::ReadFile(MakeArchive(dir, {}, Python(
      "import os\nwith zipfile.ZipFile('t.zip', 'w') as z:\n"
      "  z.writestr('noise.bin', os.urandom(1000000), zipfile.ZIP_DEFLATED, 9)\n")));
  const std::uint64_t claimed = 1100000000;
  // Random bytes do not shrink, so the compressed size is at least about 1000000, and times 1100
  // that reaches the claim. The product still fits in 32 bits.
  ASSERT_GE(Get32(b, Central(b, 0) + 20) * 1100, claimed);  // within the ratio a deflate stream allows
  Put(b, Central(b, 0) + 24, claimed, 4);
  // The local header holds the uncompressed size at offset 22 and gets the same claim, so the two
  // headers agree.
  Put(b, Get32(b, Central(b, 0) + 42) + 22, claimed, 4);
  auto path = (dir.Path() / "claims.zip").string();
  TestSupport::WriteFile(path, b);
  ZipArchive z = ZipArchive::Open(path);
  EXPECT_EQ(z.Entry(0).size, static_cast<std::int64_t>(claimed));
  // Reset right before the read, so that building and loading the archive do not count.
  gLargestAllocation = 0;
  ExpectZipError([&] { z.ReadAll(0); }, "shorter than its recorded size");
  // 64 MB leaves ample room for buffers that grow with the 1 MB of real data, yet is about a
  // sixteenth of the claim.
  EXPECT_LT(gLargestAllocation.load(), std::size_t{64} << 20);
}
